/*
 * Keeps the audio group table and moves each group through unloaded, loading, loaded and
 * unloading. `AudioGroup_Load` builds the records from the AGRP chunk, and
 * `AudioGroup_CountMembers` fills their sound counts once the sound records exist.
 * `AudioGroup_StartLoad` reads the group's file, points the group's sounds into it through
 * `Audio_WAVs`, and prepares them on a loader thread. `AudioGroup_Tick`, on the main thread,
 * finishes loads when that thread ends and finishes unloads once nothing plays from the group.
 * Group 0 always counts as loaded and is never loaded or unloaded here; `progress` is the only
 * field both threads write, under `progressLock`.
 */
#include "runner/sound/AudioGroups.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Mutex.h"
#include "runner/core/Thread.h"
#include "runner/sound/AL.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioEvents.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/SyncGroup.h"
#include "runner/sound/ImageRead.h"
#include "runner/support/LoadSave.h"

namespace {

// The values index `kStateNames` in `LogState`, so the two must stay in the same order.
enum GroupState : int32_t { kUnloaded = 0, kLoading = 1, kLoaded = 2, kUnloading = 3 };
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

struct CAudioGroup {
    int32_t state = kUnloaded;
    int32_t index = 0;
    int32_t soundCount = 0;
    std::vector<int32_t> members;  // sound indexes, filled once at preparation
    int32_t loadedCount = 0;
    int32_t progress = 0;  // percent; under `progressLock`
    // Owns the group file's bytes; the sounds' `data` pointers set by `Audio_WAVs` point into it,
    // so it is freed only after `ReleaseGroupSounds` has cleared them.
    std::vector<uint8_t> fileData;
    std::string name;
    // Made on the first load and reused by later loads of the group; joined when the load
    // completes, deleted only in `AudioGroup_Free`.
    CThread* loader = nullptr;
    CMutex progressLock{"AudioGroupProgress"};
};

// Indexed by group number; a slot stays null when its record offset is 0 or lies outside the
// image.
std::vector<CAudioGroup*> g_Groups;

// Null for an index outside the table as well as for an empty slot, so callers check only one
// result.
CAudioGroup* Group(int32_t index)
{
    if (index < 0 || index >= int32_t(g_Groups.size()))
        return nullptr;
    return g_Groups[size_t(index)];
}

void LogState(const CAudioGroup* group)
{
    MainConsole->Output("Audio group %d -> %s\n", group->index, kStateNames[group->state]);
}

// The loader thread: prepares the group's sounds one by one.
void LoadGroupSounds(CThread* thread)
{
    // The group record is the thread's argument; the loop reads the shared sound table but writes
    // only this group's sounds and counters.
    auto* group = static_cast<CAudioGroup*>(thread->argument);
    for (int32_t i = 0; i < Audio_GetSoundCount(); ++i) {
        CAudioSound* sound = Audio_GetSound(i);
        if (sound == nullptr || sound->group != group->index)
            continue;
        Audio_PrepareSound(sound, group->index);
        group->progressLock.Lock();
        ++group->loadedCount;
        // Example: with 4 member sounds, the third prepared sound gives 3 * 100 / 4 = 75; a group
        // with no counted sounds reports 100. Sounds without data still count, so the value
        // reaches 100 when the walk ends.
        group->progress = group->soundCount > 0 ? group->loadedCount * 100 / group->soundCount : 100;
        group->progressLock.Unlock();
    }
}

// The group's file, read whole through the game's read path.
bool GroupFileOf(int32_t index, std::vector<uint8_t>* bytes, char* name, size_t nameSize)
{
    // The name is written before the read so that the caller can log it when the read fails.
    std::snprintf(name, nameSize, "audiogroup%d.dat", index);
    uint32_t size = 0;
    char* block = LoadSave_ReadFile(name, &size);
    if (block == nullptr)
        return false;
    // The block is copied into the vector and then freed, so the group owns its own copy.
    bytes->assign(reinterpret_cast<uint8_t*>(block), reinterpret_cast<uint8_t*>(block) + size);
    MemoryManager_Free(block);
    return true;
}

bool VoicePlaysGroup(int32_t group)
{
    for (int32_t i = 0; i < Audio_GetVoiceCount(); ++i) {
        CAudioVoice* voice = Audio_GetVoice(i);
        if (!voice->active)
            continue;
        CAudioSound* sound = Audio_GetSound(voice->soundId);
        if (sound != nullptr && sound->group == group)
            return true;
    }
    return false;
}

// Deletes each member's layer buffer and clears every pointer into the group's file bytes, so that
// `AudioGroup_Tick` can free those bytes next. `alBuffer` goes back to -1, which `alIsBuffer`
// never sees again.
void ReleaseGroupSounds(CAudioGroup* group)
{
    for (int32_t index : group->members) {
        CAudioSound* sound = Audio_GetSound(index);
        if (sound == nullptr)
            continue;
        if (sound->alBuffer > 0 && alIsBuffer(ALuint(sound->alBuffer))) {
            ALuint buffer = ALuint(sound->alBuffer);
            alDeleteBuffers(1, &buffer);
        }
        sound->alBuffer = -1;
        sound->data = nullptr;
        sound->dataSize = 0;
        sound->oggData = nullptr;
        sound->oggSize = 0;
    }
}

}  // namespace

bool AudioGroup_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize)
{
    DebugConsole->Output("AudioGroup_Load()\n");
    // Any earlier table is freed first, joining loader threads, so a reload starts empty. A chunk
    // under 4 bytes gives an empty table and still succeeds.
    AudioGroup_Free();
    if (size < 4)
        return true;
    uint32_t count = SoundImage_U32(chunk);
    // The count is clamped to the offsets that fit, e.g. a 12-byte chunk holds at most (12 - 4) /
    // 4 = 2.
    if (count > (size - 4) / 4) {
        MainConsole->Output("AudioGroup_Load: %u groups do not fit the chunk's %u bytes: no data\n", count, size);
        count = (size - 4) / 4;
    }
    g_Groups.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = SoundImage_U32(chunk + 4 + 4 * i);
        if (offset == 0)
            continue;
        // Testing `offset > imageSize` first keeps `imageSize - offset` from wrapping; the record
        // needs 4 bytes for its name offset.
        if (offset > imageSize || imageSize - offset < 4) {
            MainConsole->Output("AudioGroup_Load: group %u lies outside the file: no data\n", i);
            continue;
        }
        uint32_t nameOffset = SoundImage_U32(image + offset);
        const char* name = nullptr;
        // A name is taken only when a terminating zero lies before the image's end; otherwise the
        // group gets an empty name.
        if (nameOffset != 0 && nameOffset < imageSize &&
            std::memchr(image + nameOffset, 0, imageSize - nameOffset) != nullptr)
            name = reinterpret_cast<const char*>(image + nameOffset);
        auto* group = new CAudioGroup();
        group->index = int32_t(i);
        group->name = name != nullptr ? name : "";
        g_Groups[i] = group;
    }
    return true;
}

int32_t AudioGroup_Count()
{
    return int32_t(g_Groups.size());
}

// Two passes over the sounds: the first counts each group's members, the second records their
// indexes up to that count. Sounds whose group has no record are skipped. It runs after
// `Audio_Load` and `AudioGroup_Load`, from `Audio_PrepareSounds`.
void AudioGroup_CountMembers()
{
    if (g_Groups.empty())
        return;
    for (int32_t i = 0; i < Audio_GetSoundCount(); ++i)
        if (CAudioSound* sound = Audio_GetSound(i))
            if (CAudioGroup* group = Group(sound->group))
                ++group->soundCount;
    for (int32_t i = 0; i < Audio_GetSoundCount(); ++i) {
        CAudioSound* sound = Audio_GetSound(i);
        CAudioGroup* group = sound != nullptr ? Group(sound->group) : nullptr;
        if (group != nullptr && int32_t(group->members.size()) < group->soundCount)
            group->members.push_back(i);
    }
}

bool AudioGroup_IsLoaded(int32_t group)
{
    // Group 0's sounds come with the main data file, so it is loaded without any record.
    if (group == 0)
        return true;
    CAudioGroup* record = Group(group);
    return record != nullptr && record->state == kLoaded;
}

bool AudioGroup_IsLoading(int32_t group)
{
    CAudioGroup* record = Group(group);
    return group != 0 && record != nullptr && record->state == kLoading;
}

bool AudioGroup_StartLoad(int32_t index)
{
    CAudioGroup* group = Group(index);
    // Only an unloaded group other than 0 that has at least one counted sound can start a load; a
    // second call while it loads answers false.
    if (index == 0 || group == nullptr || group->soundCount == 0 || group->state != kUnloaded)
        return false;
    if (Audio_NoAudio() || !Audio_IsAvailable())
        return false;
    char name[128];
    std::vector<uint8_t> image;
    if (!GroupFileOf(index, &image, name, sizeof name)) {
        MainConsole->Output("Failed to load %s\n", name);
        return false;
    }
    // The AUDO chunk at 8: tag, size, then its body; the body must lie in
    // the file (its entries are checked one by one as they are pointed at).
    if (image.size() < 20 || std::memcmp(image.data() + 8, "AUDO", 4) != 0 || SoundImage_U32(image.data() + 12) == 0 ||
        SoundImage_U32(image.data() + 12) > image.size() - 16) {
        MainConsole->Output("Format error loading %s\n", name);
        return false;
    }
    // The image moves into the group before `Audio_WAVs` runs, so the sounds' data pointers refer
    // to memory the group owns.
    group->fileData = std::move(image);
    group->state = kLoading;
    LogState(group);
    group->loadedCount = 0;
    group->progress = 0;
    const uint8_t* file = group->fileData.data();
    uint32_t fileSize = uint32_t(group->fileData.size());
    // The sounds must have their data pointers before the loader thread reads them, so this runs
    // before the thread starts.
    Audio_WAVs(file + 16, SoundImage_U32(file + 12), file, fileSize, index);
    if (group->loader == nullptr)
        group->loader = new CThread();
    if (!group->loader->Start(LoadGroupSounds, group, "Audio group load thread", ThreadPriority_Normal)) {
        // Without a loader the group is prepared here, so the load still
        // completes on the next tick.
        group->loader->argument = group;
        LoadGroupSounds(group->loader);
    }
    return true;
}

// Only a loaded group can unload. Its voices are asked to stop, not stopped at once; the buffers
// are released later by `AudioGroup_Tick`.
bool AudioGroup_Unload(int32_t index)
{
    CAudioGroup* group = Group(index);
    if (index == 0 || group == nullptr || group->state != kLoaded)
        return false;
    group->state = kUnloading;
    LogState(group);
    AudioGroup_StopAll(index);
    return true;
}

// Answers 100 for group 0 and loaded groups, and 0 for unknown, unloaded or unloading ones. Only a
// loading group reads `progress`, under the lock because the loader writes it.
int32_t AudioGroup_GetProgress(int32_t index)
{
    if (index == 0)
        return 100;
    CAudioGroup* group = Group(index);
    if (group == nullptr)
        return 0;
    if (group->state == kLoaded)
        return 100;
    if (group->state != kLoading)
        return 0;
    group->progressLock.Lock();
    int32_t progress = group->progress;
    group->progressLock.Unlock();
    return progress;
}

const char* AudioGroup_GetName(int32_t index)
{
    CAudioGroup* group = Group(index);
    // Unknown indexes answer "<undefined>"; an empty name stays empty.
    return group != nullptr ? group->name.c_str() : "<undefined>";
}

// The group is matched on each sound's group number, so the gain is set whether or not the group
// is loaded; the sound index serves as the id.
void AudioGroup_SetGain(int32_t index, float gain, int32_t milliseconds)
{
    for (int32_t i = 0; i < Audio_GetSoundCount(); ++i) {
        CAudioSound* sound = Audio_GetSound(i);
        if (sound != nullptr && sound->group == index)
            Audio_SetGain(i, gain, milliseconds);
    }
}

void AudioGroup_StopAll(int32_t index)
{
    if (Audio_NoAudio() || !Audio_IsAvailable())
        return;
    // Only active voices are looked at, and each is stopped with `atOnce` false.
    for (int32_t i = 0; i < Audio_GetVoiceCount(); ++i) {
        CAudioVoice* voice = Audio_GetVoice(i);
        CAudioSound* sound = voice->active ? Audio_GetSound(voice->soundId) : nullptr;
        if (sound != nullptr && sound->group == index)
            Audio_StopVoice(voice, false);
    }
}

void AudioGroup_Tick()
{
    // Starts at 1 because group 0 never changes state.
    for (size_t i = 1; i < g_Groups.size(); ++i) {
        CAudioGroup* group = g_Groups[i];
        if (group == nullptr)
            continue;
        // An unloading group waits, one tick after another, until no active voice and no sync
        // group uses it; only then are its buffers and file bytes freed.
        if (group->state == kUnloading) {
            // A sync group's thread may still decode a member's data.
            if (VoicePlaysGroup(group->index) || SyncGroup_UsesAudioGroup(group->index))
                continue;
            ReleaseGroupSounds(group);
            group->fileData.clear();
            group->fileData.shrink_to_fit();
            group->state = kUnloaded;
            LogState(group);
        } else if (group->state == kLoading && (group->loader == nullptr || !group->loader->IsRunning())) {
            group->state = kLoaded;
            LogState(group);
            if (group->loader != nullptr)
                group->loader->Join();
            Audio_PostGroupLoaded(group->index);
        }
    }
}

void AudioGroup_Free()
{
    // Each loader is joined before its group is deleted, because the thread reads the group
    // record.
    for (CAudioGroup* group : g_Groups) {
        if (group == nullptr)
            continue;
        if (group->loader != nullptr) {
            group->loader->Join();
            delete group->loader;
        }
        delete group;
    }
    g_Groups.clear();
}
