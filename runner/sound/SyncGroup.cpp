/*
 * Plays sync groups: sets of Ogg sounds mixed into one 16-bit stream on a thread per group, so
 * that all members stay aligned to the same sample. The main thread creates a group, which starts
 * its thread, then adds members and sets start, stop, pause and resume flags under the group's
 * lock. About every 16 ms the thread takes those requests and decodes each member at the group's
 * shared frame position. It sums them with per-channel gain ramps into one of two blocks and keeps
 * two OpenAL buffers queued on one source. SyncGroup_Tick on the main thread prints the thread's
 * errors, copies members' gains into their channels, and shuts down any group its thread marked
 * finished.
 */
#include "runner/sound/SyncGroup.h"

#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Mutex.h"
#include "runner/core/Thread.h"
#include "runner/core/Timing.h"
#include "runner/core/CommandLineOptions.h"
#include "runner/graphics/OverlayText.h"
#include "runner/sound/AL.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioGroups.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/OggAudio.h"

namespace {

// One mix block holds 16384 bytes of 16-bit samples, which is 8192 samples: 8192 frames in mono or
// 4096 in stereo.
constexpr int32_t kSyncBlockBytes = 16384;
constexpr int32_t kSyncBlockSamples = kSyncBlockBytes / 2;
// The thread's pass length: it sleeps whatever part of 16 ms the pass did not use.
constexpr int64_t kSyncPassMicroseconds = 16000;
// Error text beyond this many characters is dropped until the main thread prints and clears it.
constexpr size_t kSyncErrorRoom = 2047;
constexpr int32_t kSyncTableGrowth = 8;
// A channel whose gain is below this value is not decoded.
constexpr float kSyncAudible = 0.01f;
// These bits of SyncChannel::command are set by SyncGroup_AddSound.
constexpr uint8_t kSyncPlay = 1, kSyncLoop = 2, kSyncSeek = 16;
enum SyncChannelState : int32_t { kSyncIdle = 0, kSyncLooping = 2, kSyncEnded = 3 };

// One member slot of a group. Its fields are grouped by which thread may touch them.
struct SyncChannel {
    // The thread's own.
    OggVorbis_File decoder{};
    vorbis_info* info = nullptr;
    bool open = false;
    OggMemorySource memory;
    int16_t decoded[kSyncBlockSamples] = {};
    CAudioSound* current = nullptr;
    int32_t state = kSyncIdle;
    // Each mixed block ramps from lastGain to gain, so a gain change fades over one block instead
    // of clicking.
    float lastGain = 0.0f;
    float gain = 1.0f;
    // The member's length in samples per channel. The group's position wraps modulo this value.
    int64_t totalLength = 0;
    // Shared with the main thread under the group's lock.
    bool inUse = false;
    uint8_t command = 0;
    CAudioSound* pending = nullptr;
    float startPosition = 0.0f;
    float wantedGain = 1.0f;
    // The main thread's own: the sound the channel was given.
    CAudioSound* member = nullptr;
};

struct SyncGroup {
    std::string errorText;
    bool errorPending = false;
    bool finished = false;
    bool quit = false;
    bool started = false;
    std::vector<SyncChannel> channels;
    int32_t count = 0;  // main thread only
    int32_t id = 0;
    // Audio_SyncGroupTrackPos adds this to the source's sample offset.
    std::atomic<int64_t> positionBase{0};
    // The number of frames mixed since the last start. Every member also reads at this position,
    // modulo its own length.
    std::atomic<int64_t> samplesMixed{0};
    // Counts the times the source ran dry and had to be played again.
    std::atomic<int32_t> fails{0};
    CMutex lock{"OggMutex"};
    CThread thread;
    // The main thread sets these flags and SyncTakeCommands clears them, both under the lock.
    bool stopWanted = false, startWanted = false, pauseWanted = false, resumeWanted = false;
    bool loop = false;
    // The main thread's own view. It changes as soon as a start or stop is asked for, not when the
    // thread acts on it.
    bool playing = false;
    // blockIndex selects the block filled next.
    int16_t blocks[2][kSyncBlockSamples] = {};
    int32_t blockIndex = 0;
    int32_t activeCount = 0;  // the thread's own
    // Atomic because the thread sets these in SyncBegin while the main thread reads them in the
    // debug view.
    std::atomic<int32_t> outChannels{1};
    std::atomic<int32_t> outRate{44100};
    ALuint buffers[2] = {0, 0};
    ALuint source = 0;
};

struct SyncTable {
    std::vector<SyncGroup*> groups;
    // One past the highest slot handed out since SyncGroup_FreeAll. groups may be longer, because
    // it grows in steps of 8.
    int32_t highWater = 0;
    int32_t debugIndex = -1;
};

SyncTable g_Sync;

bool SyncEngineOff() { return Audio_NoAudio() || !Audio_IsAvailable(); }

SyncGroup* SyncGroupAt(int32_t index)
{
    if (index < 0 || index >= int32_t(g_Sync.groups.size()))
        return nullptr;
    return g_Sync.groups[size_t(index)];
}

[[gnu::format(printf, 2, 3)]] void SyncReport(SyncGroup* group, const char* format, ...)
{
    // Text longer than 256 bytes is cut off. Once the error text would exceed the limit, further
    // messages are dropped, but errorPending still goes true.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    group->lock.Lock();
    if (group->errorText.size() + std::strlen(text) <= kSyncErrorRoom)
        group->errorText += text;
    group->errorPending = true;
    group->lock.Unlock();
}

void SyncClearInUse(SyncGroup* group, SyncChannel* channel)
{
    group->lock.Lock();
    channel->inUse = false;
    group->lock.Unlock();
}

void SyncCloseDecoder(SyncChannel* channel)
{
    // state goes back to idle even when no decoder was open, which SyncLeave relies on.
    if (channel->open)
        ov_clear(&channel->decoder);
    channel->open = false;
    channel->info = nullptr;
    channel->state = kSyncIdle;
}

// Decodes up to one block of the channel and adds it into the block being
// filled, the gain running from the channel's last gain to its gain: the
// bytes decoded.
int32_t SyncReadMix(SyncGroup* group, SyncChannel* channel, bool looping)
{
    char* out = reinterpret_cast<char*>(channel->decoded);
    char failure[64] = {};
    // looping tells the decoder whether to wrap at the end. A failure message is reported even
    // when some bytes came back.
    const int32_t bytes = OggAudio_DecodeBlock(&channel->decoder, out, kSyncBlockBytes, looping, failure);
    if (failure[0] != '\0')
        SyncReport(group, "%s", failure);
    // A decode error counts as zero bytes, which callers treat as the member's end.
    if (bytes < 0)
        return 0;
    if (bytes > 0) {
        int16_t* block = group->blocks[group->blockIndex];
        const int32_t n = bytes / 2;
        const float g0 = channel->lastGain;
        const float g1 = channel->gain;
        for (int32_t i = 0; i < n; ++i) {
            // The gain ramps linearly over the decoded samples. With lastGain 0, gain 1 and 8192
            // samples, sample 4096 is scaled by 0.5. The block already holds the sum of the
            // channels mixed before this one.
            const float g = float(i) / float(n) * (g1 - g0) + g0;
            float mixed = g * float(channel->decoded[i]) + float(block[i]);
            // The sum is clamped to plus or minus 32767 so that overlapping members saturate
            // instead of wrapping. Only the first n samples of the block change.
            mixed = mixed > 32767.0f ? 32767.0f : mixed < -32767.0f ? -32767.0f : mixed;
            block[i] = int16_t(mixed);
        }
        channel->lastGain = channel->gain;
    }
    return bytes;
}

// Opens the active channels and decodes their first portion into the block
// being filled; false when a member's data does not open.
bool SyncOpen(SyncGroup* group)
{
    // Only channels below activeCount are opened, and empty slots among them are skipped.
    for (int32_t i = 0; i < group->activeCount; ++i) {
        SyncChannel& channel = group->channels[size_t(i)];
        if (channel.current == nullptr)
            continue;
        // This closes a decoder left over from an earlier start before the member is opened again.
        SyncCloseDecoder(&channel);
        // The first block is not ramped.
        channel.lastGain = channel.gain;
        if (OggAudio_OpenSound(channel.current, &channel.decoder, &channel.memory) != 0) {
            SyncReport(group, "failed to open stream file!");
            return false;
        }
        channel.open = true;
        if (!OggAudio_Playable(&channel.decoder)) {
            SyncCloseDecoder(&channel);
            SyncReport(group, "failed to open stream file!");
            return false;
        }
        channel.state = kSyncLooping;
        channel.info = ov_info(&channel.decoder, -1);
        channel.totalLength = ov_pcm_total(&channel.decoder, -1);
        // A channel that is almost silent is opened but not decoded here, so its first block is
        // left out.
        if (channel.gain < kSyncAudible)
            continue;
        if (SyncReadMix(group, &channel, true) == 0) {
            SyncCloseDecoder(&channel);
            SyncClearInUse(group, &channel);
        }
    }
    return true;
}

// Mixes every active channel's next block at the group's position into the
// block being filled.
void SyncMixAll(SyncGroup* group)
{
    for (int32_t i = 0; i < group->activeCount; ++i) {
        SyncChannel& channel = group->channels[size_t(i)];
        if (!channel.open || channel.totalLength <= 0)
            continue;
        // Each member reads at the group's frame count modulo its own length, so shorter members
        // wrap around. With samplesMixed at 10000 and a 4096-sample member, the target is 1808.
        const int64_t target = group->samplesMixed.load() % channel.totalLength;
        // The channel is skipped only when both ends of its ramp are near silence, so a fade-out
        // still gets its last block.
        if (channel.gain < kSyncAudible && channel.lastGain < kSyncAudible)
            continue;
        group->lock.Lock();
        const bool inUse = channel.inUse;
        group->lock.Unlock();
        if (inUse) {
            // The decoder seeks only when it is out of step, so a member that keeps pace never
            // seeks.
            if (ov_pcm_tell(&channel.decoder) != target)
                ov_pcm_seek(&channel.decoder, target);
            if (SyncReadMix(group, &channel, group->loop) == 0)
                channel.state = kSyncEnded;
        }
        // An ended channel is closed and released in the same pass, which frees it for a later
        // play command.
        if (channel.state == kSyncEnded) {
            SyncCloseDecoder(&channel);
            SyncClearInUse(group, &channel);
        }
    }
}

ALint SyncSourceState(const SyncGroup* group)
{
    ALint state = AL_INITIAL;
    alGetSourcei(group->source, AL_SOURCE_STATE, &state);
    return state;
}

void SyncUnqueueAll(SyncGroup* group)
{
    ALint queued = 0;
    alGetSourcei(group->source, AL_BUFFERS_QUEUED, &queued);
    ALuint names[2];
    // Buffers are unqueued at most two at a time, because the name array holds two.
    while (queued > 0) {
        const ALsizei n = queued > 2 ? 2 : queued;
        alSourceUnqueueBuffers(group->source, n, names);
        queued -= n;
    }
    // This clears the OpenAL error state that the unqueue calls may have left.
    alGetError();
}

int64_t SyncBlockFrames(const SyncGroup* group)
{
    // Stereo gives 16384 / (2 * 2) = 4096 frames per block and mono gives 8192.
    return kSyncBlockBytes / (group->outChannels * 2);
}

ALenum SyncFormat(const SyncGroup* group)
{
    // Every output that is not mono is queued as stereo.
    return group->outChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

void SyncFillBuffer(SyncGroup* group, ALuint buffer)
{
    alBufferData(buffer, SyncFormat(group), group->blocks[group->blockIndex], kSyncBlockBytes, group->outRate);
}

// A start: both blocks mixed from the members' beginning, queued and played.
void SyncBegin(SyncGroup* group)
{
    std::memset(group->blocks, 0, sizeof group->blocks);
    group->samplesMixed = 0;
    group->activeCount = 0;
    // activeCount is one past the last channel that has a current sound. A member in slot 2 alone
    // gives 3.
    for (int32_t i = 0; i < int32_t(group->channels.size()); ++i)
        if (group->channels[size_t(i)].current != nullptr)
            group->activeCount = i + 1;
    group->blockIndex = 0;
    // If a member fails to open, finished is set. The thread then leaves at its next pass, and
    // SyncGroup_Tick shuts the group down.
    if (!SyncOpen(group)) {
        group->lock.Lock();
        group->finished = true;
        group->lock.Unlock();
        return;
    }
    // The output format comes from the first channel's stream. Mono is chosen only when that
    // stream is mono, and 44100 Hz is used when it has no info.
    const vorbis_info* info = group->channels[0].info;
    group->outChannels = info != nullptr && info->channels == 1 ? 1 : 2;
    group->outRate = info != nullptr ? int32_t(info->rate) : 44100;
    // The first block already holds what SyncOpen decoded.
    SyncFillBuffer(group, group->buffers[0]);
    group->blockIndex = 1;
    group->samplesMixed += SyncBlockFrames(group);
    group->positionBase = group->samplesMixed.load();
    SyncMixAll(group);
    SyncFillBuffer(group, group->buffers[1]);
    group->samplesMixed += SyncBlockFrames(group);
    // Both buffers are queued before play, and the gain is raised from the 0 that SyncStart set.
    alSourceQueueBuffers(group->source, 2, group->buffers);
    group->positionBase = group->samplesMixed.load();
    alSourcePlay(group->source);
    alSourcef(group->source, AL_GAIN, 1.0f);
    // The refills start again at block 0, so each block is reused in the order its buffer is
    // returned.
    group->blockIndex = 0;
}

// Refills every block the source has played and queues it again.
void SyncRefill(SyncGroup* group, bool restart)
{
    ALint processed = 0;
    alGetSourcei(group->source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(group->source, 1, &buffer);
        // This stops if the source hands back no buffer.
        if (buffer == 0)
            break;
        // The block is mixed at the current samplesMixed, then samplesMixed moves on by one
        // block's frames by way of positionBase.
        group->positionBase = group->samplesMixed.load() + SyncBlockFrames(group);
        std::memset(group->blocks[group->blockIndex], 0, sizeof group->blocks[0]);
        SyncMixAll(group);
        SyncFillBuffer(group, buffer);
        group->blockIndex ^= 1;
        group->samplesMixed = group->positionBase.load();
        alSourceQueueBuffers(group->source, 1, &buffer);
    }
    // A source that stopped while members were active has run dry. It is refilled, played again
    // and counted in fails.
    if (restart) {
        alSourcePlay(group->source);
        ++group->fails;
    }
}

void SyncLeave(SyncGroup* group)
{
    alSourceStop(group->source);
    SyncUnqueueAll(group);
    // Every channel is closed and released, including those beyond activeCount.
    for (SyncChannel& channel : group->channels) {
        if (channel.state != kSyncIdle || channel.open)
            SyncCloseDecoder(&channel);
        SyncClearInUse(group, &channel);
    }
}

struct SyncCommands {
    bool quit, start, stop, pause, resume, finished;
};

SyncCommands SyncTakeCommands(SyncGroup* group, CThread* self)
{
    group->lock.Lock();
    // Requests are read and cleared in one locked step, so a request set during a pass is kept for
    // the next. finished is not cleared.
    SyncCommands taken{self->QuitRequested() || group->quit, group->startWanted, group->stopWanted,
                       group->pauseWanted, group->resumeWanted, group->finished};
    group->startWanted = group->stopWanted = group->pauseWanted = group->resumeWanted = false;
    for (size_t i = 0; i < group->channels.size(); ++i) {
        SyncChannel& channel = group->channels[i];
        // A play command moves the pending sound into current, which SyncBegin opens. Every
        // channel takes its wanted gain on every pass.
        if (channel.command & kSyncPlay)
            channel.current = channel.pending;
        channel.command = 0;
        channel.gain = channel.wantedGain;
    }
    group->lock.Unlock();
    return taken;
}

void SyncThreadBody(CThread* self)
{
    auto* group = static_cast<SyncGroup*>(self->argument);
    for (;;) {
        const int64_t begin = Timing_GetTime();
        const SyncCommands commands = SyncTakeCommands(group, self);
        // finished stays set once reached, so a group that failed to start never runs another
        // pass.
        if (commands.finished || commands.quit)
            break;
        const ALint state = SyncSourceState(group);
        // A start while the source plays is refused. Any stop, pause or resume taken in the same
        // pass is dropped, and the next pass begins without waiting.
        if (commands.start) {
            if (state == AL_PLAYING) {
                SyncReport(group, "OggSyncThread already playing, ignoring new play request\n");
                continue;
            }
            SyncBegin(group);
            continue;
        }
        bool restart = false;
        if (commands.stop) {
            alSourceStop(group->source);
            SyncUnqueueAll(group);
            // With activeCount at 0, no member is mixed until the next start. A stopped source
            // with no active members is not restarted.
            group->activeCount = 0;
        } else if (group->activeCount > 0 && state == AL_STOPPED) {
            restart = true;
        }
        if (!commands.stop && (state == AL_PLAYING || restart))
            SyncRefill(group, restart);
        // The state is read again because the refill may have restarted the source.
        const ALint now = SyncSourceState(group);
        if (commands.pause && now == AL_PLAYING)
            alSourcePause(group->source);
        if (commands.resume && now == AL_PAUSED)
            alSourcePlay(group->source);
        const int64_t left = kSyncPassMicroseconds - (Timing_GetTime() - begin);
        // WaitForQuit returns early when a quit is requested, so shutdown does not wait out the
        // pass.
        if (left > 0)
            self->WaitForQuit(left);
    }
    SyncLeave(group);
}

// Makes the group's channels, mix blocks, source and buffers and starts its
// thread; false (what was made destroyed again) when the thread does not
// start.
bool SyncStart(SyncGroup* group, int32_t capacity)
{
    // The capacity fixes the group's member limit for its whole life.
    group->channels = std::vector<SyncChannel>(size_t(capacity));
    alGenSources(1, &group->source);
    // The source stays silent until SyncBegin raises the gain. It is not positioned, and it plays
    // direct.
    alSourcef(group->source, AL_GAIN, 0.0f);
    alSourcei(group->source, AL_DISTANCE_MODEL, AL_NONE);
    alSourcei(group->source, AL_SOURCE_DIRECT, 1);
    alGenBuffers(2, group->buffers);
    group->blockIndex = 0;
    // On failure the source, buffers and channels are removed again. started stays false, so
    // SyncShutdown frees only the group itself.
    if (!group->thread.Start(SyncThreadBody, group, "Ogg Sync Thread", ThreadPriority_BelowNormal)) {
        MainConsole->Output("Error %d creating ogg thread\n", group->thread.lastError);
        alDeleteSources(1, &group->source);
        alDeleteBuffers(2, group->buffers);
        group->source = 0;
        group->buffers[0] = group->buffers[1] = 0;
        group->channels.clear();
        return false;
    }
    group->started = true;
    return true;
}

void SyncPrintErrors(SyncGroup* group, bool prefixed)
{
    group->lock.Lock();
    // Pending text is printed once, with the group id when the print comes from SyncGroup_Tick.
    if (group->errorPending && !group->errorText.empty()) {
        if (prefixed)
            MainConsole->Output("(%d): %s", group->id, group->errorText.c_str());
        else
            MainConsole->Output("%s", group->errorText.c_str());
    }
    group->errorText.clear();
    group->errorPending = false;
    group->lock.Unlock();
}

void SyncShutdown(int32_t index)
{
    SyncGroup* group = g_Sync.groups[size_t(index)];
    if (group->started) {
        // quit is set under the lock and RequestQuit wakes the thread's wait. The thread is joined
        // before the OpenAL objects are deleted, because it uses them.
        group->lock.Lock();
        group->quit = true;
        group->lock.Unlock();
        group->thread.RequestQuit();
        group->thread.Join();
        SyncPrintErrors(group, false);
        alSourceStop(group->source);
        SyncUnqueueAll(group);
        alDeleteSources(1, &group->source);
        alDeleteBuffers(2, group->buffers);
    }
    delete group;
    // The slot becomes free for reuse, but highWater is not lowered.
    g_Sync.groups[size_t(index)] = nullptr;
}

// The rate of the group's first member, read from its header when still
// unknown; 44100 without a member.
int32_t SyncFirstRate(SyncGroup* group)
{
    CAudioSound* first = group->channels.empty() ? nullptr : group->channels[0].member;
    if (first == nullptr)
        return 44100;
    // The rate is read from the header the first time it is needed.
    if (first->sampleRate == 0)
        OggAudio_ReadInfo(first);
    return first->sampleRate > 0 ? first->sampleRate : 44100;
}

void SyncCommand(int32_t index, bool SyncGroup::*flag)
{
    SyncGroup* group = SyncGroupAt(index);
    if (group == nullptr)
        return;
    group->lock.Lock();
    // flag points to one of the group's request fields, so pause and resume share this locked
    // setter.
    group->*flag = true;
    group->lock.Unlock();
}

}  // namespace

int32_t Audio_CreateSyncGroup(bool looping)
{
    if (SyncEngineOff())
        return -1;
    // The lowest free slot below highWater is reused, else highWater is taken. With 8 slots all
    // full, slot 8 is taken, the table grows to 16 and highWater becomes 9.
    int32_t slot = g_Sync.highWater;
    for (int32_t i = 0; i < g_Sync.highWater; ++i) {
        if (g_Sync.groups[size_t(i)] == nullptr) {
            slot = i;
            break;
        }
    }
    if (slot >= int32_t(g_Sync.groups.size()))
        g_Sync.groups.resize(g_Sync.groups.size() + kSyncTableGrowth, nullptr);
    if (slot == g_Sync.highWater)
        ++g_Sync.highWater;
    auto* group = new SyncGroup();
    group->id = slot;
    group->loop = looping;
    g_Sync.groups[size_t(slot)] = group;
    const int32_t sources = Audio_GetSourceCount();
    // A group holds a quarter of the engine's sources, at least 1: 32 sources give 8 members. If
    // the thread does not start, the group keeps its slot with no channels, so SyncGroup_AddSound
    // refuses every sound.
    SyncStart(group, sources >= 4 ? sources / 4 : 1);
    Audio_CheckError("Audio_CreateSyncGroup");
    return slot;
}

int32_t SyncGroup_AddSound(int32_t index, CAudioSound* sound, bool loop, float start)
{
    SyncGroup* group = SyncGroupAt(index);
    if (group == nullptr)
        return 0;
    // The returned position is the member's channel index. When the group is full, the count is
    // returned and nothing is added.
    const int32_t position = group->count;
    if (position >= int32_t(group->channels.size())) {
        MainConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return position;
    }
    ++group->count;
    SyncChannel& channel = group->channels[size_t(position)];
    channel.member = sound;
    // The fields the thread reads are written under the lock. inUse is set before the thread sees
    // the play command.
    group->lock.Lock();
    channel.command = kSyncPlay;
    if (loop)
        channel.command |= kSyncLoop;
    if (start > 0.0f) {
        channel.command |= kSyncSeek;
        channel.startPosition = start;
    }
    channel.pending = sound;
    channel.wantedGain = sound->gain;
    channel.inUse = true;
    group->lock.Unlock();
    return position;
}

int32_t Audio_PlaySoundInSyncGroup(int32_t group, int32_t soundId)
{
    if (SyncEngineOff())
        return -1;
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr) {
        MainConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    // Only Ogg sounds can be added, because the thread decodes every member with the Vorbis
    // decoder.
    if (!sound->IsOgg()) {
        MainConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        MainConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        return -1;
    }
    // A streamed sound's path is resolved here, before the thread opens it.
    if (sound->streamed && sound->resolvedPath.empty())
        OggAudio_ResolvePath(sound);
    return SyncGroup_AddSound(group, sound, false, 0.0f);
}

void Audio_DestroySyncGroup(int32_t index)
{
    if (SyncGroupAt(index) != nullptr)
        SyncShutdown(index);
}

void Audio_StartSyncGroup(int32_t index)
{
    SyncGroup* group = SyncGroupAt(index);
    // A group with no members cannot be started.
    if (group == nullptr || group->count == 0)
        return;
    group->lock.Lock();
    group->startWanted = true;
    group->playing = true;
    group->lock.Unlock();
}

void Audio_StopSyncGroup(int32_t index)
{
    SyncGroup* group = SyncGroupAt(index);
    if (group == nullptr)
        return;
    group->lock.Lock();
    group->stopWanted = true;
    group->playing = false;
    group->lock.Unlock();
}

void Audio_PauseSyncGroup(int32_t index) { SyncCommand(index, &SyncGroup::pauseWanted); }
void Audio_ResumeSyncGroup(int32_t index) { SyncCommand(index, &SyncGroup::resumeWanted); }

bool Audio_SyncGroupIsPlaying(int32_t index)
{
    SyncGroup* group = SyncGroupAt(index);
    if (group == nullptr)
        return false;
    group->lock.Lock();
    const bool playing = group->playing;
    group->lock.Unlock();
    return playing;
}

double Audio_SyncGroupTrackPos(int32_t index)
{
    SyncGroup* group = SyncGroupAt(index);
    if (group == nullptr)
        return -1.0;
    ALint offset = 0;
    alGetSourcei(group->source, AL_SAMPLE_OFFSET, &offset);
    // The position in seconds is the source's sample offset plus positionBase, divided by the
    // first member's rate. An offset of 2048 plus a positionBase of 42052 at 44100 Hz gives 1.0.
    return double(int64_t(offset) + group->positionBase.load()) / double(SyncFirstRate(group));
}

void Audio_SetSyncGroupDebug(int32_t index)
{
    g_Sync.debugIndex = index;
    // The overlay flags are replaced outright, and -1 switches the overlay off.
    CommandLine_Options.debugOverlayFlags = index == -1 ? 0 : DEBUG_OVERLAY_AUDIO_SYNC;
}

void SyncGroup_Tick()
{
    for (int32_t i = 0; i < int32_t(g_Sync.groups.size()); ++i) {
        SyncGroup* group = g_Sync.groups[size_t(i)];
        if (group == nullptr)
            continue;
        SyncPrintErrors(group, true);
        group->lock.Lock();
        const bool finished = group->finished;
        // Members' gains are copied every tick, so gain changes on the main thread reach the mixer
        // within one pass.
        for (SyncChannel& channel : group->channels)
            if (channel.member != nullptr)
                channel.wantedGain = channel.member->gain;
        if (finished)
            group->playing = false;
        group->lock.Unlock();
        // The shutdown runs after the unlock, because SyncShutdown takes the lock itself.
        if (finished)
            SyncShutdown(i);
    }
}

bool SyncGroup_UsesSound(const CAudioSound* sound)
{
    // Every channel's member is checked, whether or not it is still playing.
    for (const SyncGroup* group : g_Sync.groups)
        if (group != nullptr)
            for (const SyncChannel& channel : group->channels)
                if (channel.member == sound)
                    return true;
    return false;
}

bool SyncGroup_UsesAudioGroup(int32_t audioGroup)
{
    for (const SyncGroup* group : g_Sync.groups)
        if (group != nullptr)
            for (const SyncChannel& channel : group->channels)
                if (channel.member != nullptr && channel.member->group == audioGroup)
                    return true;
    return false;
}

void SyncGroup_FreeAll()
{
    for (int32_t i = 0; i < int32_t(g_Sync.groups.size()); ++i)
        if (g_Sync.groups[size_t(i)] != nullptr)
            SyncShutdown(i);
    // The table is emptied and slot numbering starts again from 0.
    g_Sync.groups.clear();
    g_Sync.highWater = 0;
    g_Sync.debugIndex = -1;
}

int64_t SyncGroup_SamplesMixed(int32_t index)
{
    SyncGroup* group = SyncGroupAt(index);
    // -1 means the group does not exist.
    return group != nullptr ? group->samplesMixed.load() : -1;
}

int32_t SyncGroup_Fails(int32_t index)
{
    SyncGroup* group = SyncGroupAt(index);
    return group != nullptr ? group->fails.load() : -1;
}

int32_t SyncGroup_HighWater() { return g_Sync.highWater; }

void Audio_DrawSyncDebug()
{
    constexpr float kSyncLine = 14.0f;
    SyncGroup* group = SyncGroupAt(g_Sync.debugIndex);
    if (group == nullptr) {
        DebugOverlay_Printf(10, 100, 0, 0xFFFFFFFFu, "Audio Sync Count %d", g_Sync.highWater);
        return;
    }
    DebugOverlay_Printf(10, 100, 0, 0xFFFFFFFFu, "Audio Sync Count %d Debug %d, %d channels, %d fails",
                        g_Sync.highWater, g_Sync.debugIndex, group->count, group->fails.load());
    float y = 100 + 2 * kSyncLine;
    ALint queued = 0, offset = 0;
    const ALint state = SyncSourceState(group);
    alGetSourcei(group->source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(group->source, AL_SAMPLE_OFFSET, &offset);
    float x = 10;
    // One box is drawn per queued buffer, at most 2. A line marks the playback offset in the first
    // box: a stereo offset of 4096 gives 4096 * 200 * 2 / 16384 = 100, the box's right edge.
    for (ALint i = 0; i < queued && i < 2; ++i, x += 105) {
        DebugOverlay_DrawRect(x, y, 100, kSyncLine, 0xFFFFFFFFu);
        if (i == 0)
            DebugOverlay_DrawRect(10 + float(offset) * 200.0f * float(group->outChannels) / kSyncBlockBytes, y, 1,
                                  kSyncLine, 0xFFFF0000u);
    }
    DebugOverlay_Printf(x, y, 0, 0xFFFFFFFFu, "%d buffers queued", queued);
    y += 2 * kSyncLine;
    const int64_t mixed = group->samplesMixed.load();
    for (int32_t i = 0; i < group->count && i < int32_t(group->channels.size()); ++i, y += kSyncLine) {
        CAudioSound* sound = group->channels[size_t(i)].member;
        // A member's colour shows whether it is audible. A source that has not started, is paused
        // or has stopped overrides that with its own colour.
        uint32_t colour = sound != nullptr && sound->gain > kSyncAudible ? 0xFF00FF00u : 0xFFFF0000u;
        if (state == AL_INITIAL)
            colour = 0xFFFFFF00u;
        else if (state == AL_PAUSED)
            colour = 0xFF0000FFu;
        else if (state == AL_STOPPED)
            colour = 0xFFFF00FFu;
        const int64_t length = sound != nullptr ? sound->sampleCount : 0;
        // Before the first play the byte column shows 0. The last value is the member's own
        // position, the frames mixed modulo its length.
        DebugOverlay_Printf(10, y, 0, colour, "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", i,
                            sound != nullptr ? sound->fileName.c_str() : "NULL",
                            (long long)(state == AL_INITIAL ? 0 : length), sound != nullptr ? sound->channels : 0,
                            sound != nullptr && sound->sampleRate > 0 ? sound->sampleRate : 44100, (long long)length,
                            (long long)(length > 0 ? mixed % length : 0));
    }
}
