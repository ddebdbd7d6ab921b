#pragma once
// The asynchronous events the audio engine posts to the game.

#include <cstdint>

// Kind 75, once per start-up: "event_type" = "audio_system_status",
// "status" = "available".
void Audio_PostSystemStatus();
// Kind 72 when a group has loaded: "type" = "audiogroup_load",
// "group_id" = the group.
void Audio_PostGroupLoaded(int32_t group);
