/*
 * Builds each audio event as a map of two key/value entries and posts it to the game's
 * asynchronous event queue under its kind number, through one shared posting helper.
 */
#include "runner/sound/AudioEvents.h"

#include "runner/support/AsyncRequest.h"
#include "runner/support/DSMap.h"

namespace {

constexpr int32_t kEventAudioGroupLoad = 72;
constexpr int32_t kEventSystem = 75;

void PostEvent(int32_t map, int32_t kind)
{
    Async_PostEvent(map, kind);
}

}  // namespace

void Audio_PostSystemStatus()
{
    PostEvent(DsMap_CreateWithEntries(2, "event_type", 0.0, "audio_system_status", "status", 0.0, "available"),
              kEventSystem);
}

void Audio_PostGroupLoaded(int32_t group)
{
    PostEvent(DsMap_CreateWithEntries(2, "type", 0.0, "audiogroup_load", "group_id", double(group), nullptr),
              kEventAudioGroupLoad);
}
