/*
 * Plays Ogg Vorbis sounds by streaming them through per-voice channels. Each channel belongs to
 * one of a set of decoder threads, which refill two alternating 16384-byte buffers queued on the
 * voice's OpenAL source. Main-thread calls only write a command, a pending sound and a start
 * position into the channel under its thread's lock, and Play and Stop start that thread on first
 * use. Each pass of a thread, about every 16 ms, snapshots and clears those commands, then opens,
 * seeks, refills or closes its channels. A channel stays marked in use from the play request until
 * the thread closes it; the main thread's tick then frees the voice and prints the error text the
 * threads gathered. The same opening code and memory reader also serve header reads and
 * whole-sound decompression on the main thread.
 */
#include "runner/sound/OggAudio.h"

#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Mutex.h"
#include "runner/core/Thread.h"
#include "runner/core/Timing.h"
#include "runner/sound/AL.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/SyncGroup.h"
#include "runner/support/FileSystem.h"
#include "runner/support/SaveSandbox.h"

namespace {

// Size of one decode half, and so of each of the two queued buffers. At 16-bit stereo that is 4096
// frames, about 93 ms at 44100 Hz.
constexpr int kHalfBytes = 16384;
// Target length of one decoder-thread pass; the thread sleeps for whatever part of the 16 ms its
// work left over.
constexpr int64_t kPassMicroseconds = 16000;
// Command bits the main thread sets in a channel for the next pass. kStop is only ever stored
// alone, kSeek can stand alone as a position change, and kPlay can carry kLoop, kSeek and
// kPauseOnStart.
constexpr uint8_t kPlay = 1, kLoop = 2, kPauseOnStart = 4, kStop = 8, kSeek = 16;
// Decoder-thread state of a channel. kOnce and kLooped mean a stream is open, kEnded means the
// decoder ran dry while the last queued buffers drain, and kIdle means closed.
enum ChannelState : int32_t { kIdle = 0, kOnce = 1, kLooped = 2, kEnded = 3 };

// Read callback over the in-memory image. It copies at most what is left, advances the position
// and returns the count in items of `size`, so 0 at the end tells the decoder the data is
// exhausted.
size_t MemoryRead(void* out, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    size_t wanted = size * count;
    size_t left = memory->size - memory->position;
    size_t n = wanted < left ? wanted : left;
    std::memcpy(out, memory->data + memory->position, n);
    memory->position += n;
    return size != 0 ? n / size : 0;
}

// A target before the start fails without moving. A target past the end fails but leaves the
// position at the end, while exactly the end succeeds. Example: size 100, position 40, SEEK_CUR
// +70 gives 110, so the position becomes 100 and -1 is returned.
int MemorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(memory->position) : int64_t(memory->size);
    int64_t target = base + offset;
    if (target < 0)
        return -1;
    if (uint64_t(target) > memory->size) {
        memory->position = memory->size;
        return -1;
    }
    memory->position = size_t(target);
    return 0;
}

// The image belongs to the sound, so closing the decoder frees nothing here.
int MemoryClose(void*) { return 0; }

long MemoryTell(void* source)
{
    return long(static_cast<OggMemorySource*>(source)->position);
}

// Reader set used by every in-memory open, both for streaming channels and for decompression.
const ov_callbacks kMemoryCallbacks = {MemoryRead, MemorySeek, MemoryClose, MemoryTell};

// One voice's streaming state. The decoder, the two buffers and the source are set up once when
// the thread starts and are reused for every sound the channel plays.
struct SOggChannel {
    OggVorbis_File decoder{};
    vorbis_info* info = nullptr;
    bool open = false;
    OggMemorySource memory;
    uint8_t* decodeMemory = nullptr;  // two halves of kHalfBytes
    // Which half of decodeMemory the next Fill writes; it is flipped after every Fill, including a
    // failed one.
    int half = 0;
    ALuint buffers[2] = {0, 0};
    ALuint source = 0;
    // Global voice index; the channel's source comes from it, and Tick compares it with the voice
    // count.
    int32_t voiceIndex = -1;
    // The sound the thread is playing, taken from `pending` when the thread reads a play command.
    CAudioSound* current = nullptr;
    int32_t state = kIdle;
    // Shared with the main thread under the thread's lock.
    bool inUse = false;
    uint8_t command = 0;
    bool pauseWanted = false;
    CAudioSound* pending = nullptr;
    // Listener mask for the next play, copied into listenerMask together with `pending`.
    uint32_t pendingMask = 1;
    // Requested start or seek position in seconds. Every pass converts it into seekMs, whether or
    // not a seek was asked.
    float startPosition = 0.0f;
    // Written by the decoder thread, read by position queries.
    std::atomic<int32_t> consumed{0};
    // Seconds at which the stream was started or last sought, added to the position derived from
    // the buffers.
    std::atomic<float> channelStart{0.0f};
    // The decoder thread's copies for this pass.
    uint32_t listenerMask = 1;
    int32_t seekMs = 0;
};

// One decoder thread and the channels it serves. errorText and errorPending cross to the main
// thread under `lock`. The thread runs only once `started` is set, which StartThread does after
// the channels exist.
struct OggThread {
    std::string errorText;
    bool errorPending = false;
    bool started = false;
    std::vector<SOggChannel> channels;
    // Thread number, which is also the voice index of its slot 0.
    int32_t first = 0;
    // Per-pass copy of each channel's command, taken under the lock so the rest of the pass runs
    // without holding it.
    std::vector<uint8_t> snapshot;
    CMutex lock{"OggMutex"};
    CThread thread;
};

// channelTotal is a multiple of the thread count, so each thread serves channelTotal / threads
// channels.
struct OggPlayer {
    std::vector<OggThread*> threads;
    int32_t channelTotal = 0;
};

OggPlayer g_Ogg;

// Formats into 256 characters, then appends under the lock while the total stays within 2047
// characters. A message that would go past that is dropped, yet the pending flag is still set, so
// Tick prints what was kept.
[[gnu::format(printf, 2, 3)]] void Report(OggThread* thread, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    thread->lock.Lock();
    if (thread->errorText.size() + std::strlen(text) <= 2047)
        thread->errorText += text;
    thread->errorPending = true;
    thread->lock.Unlock();
}

// Sounds the player refuses: more than two channels, or no positive length.
bool Playable(OggVorbis_File* decoder, vorbis_info* info)
{
    return info != nullptr && info->channels >= 1 && info->channels <= 2 && info->rate > 0 &&
           ov_pcm_total(decoder, -1) > 0;
}

// Opens the sound's data into `decoder`: its file when streamed, else its
// bytes in memory through `memory`. 0 on success, else the decoder's code
// (or -1 for a file that does not open).
int OpenSound(CAudioSound* sound, OggVorbis_File* decoder, OggMemorySource* memory)
{
    if (sound->streamed) {
        // Opened beneath the game's folder without waiting (a pipe put at
        // the name is refused), then read through that one descriptor. The
        // anchor was found on the main thread; this may be the sound's.
        const int fd = File_OpenRegularIn(sound->resolvedAnchor, sound->resolvedPath);
        FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
        if (file == nullptr) {
            if (fd >= 0)
                close(fd);
            return -1;
        }
        // On success the decoder owns the FILE and ov_clear later closes it; on failure the FILE
        // stays with the caller, hence the fclose.
        int result = ov_open(file, decoder, nullptr, 0);
        if (result != 0)
            std::fclose(file);
        return result;
    }
    // An in-memory sound with no bytes fails like a file that does not open, with -1.
    if (sound->oggData == nullptr || sound->oggSize == 0)
        return -1;
    memory->data = sound->oggData;
    memory->size = sound->oggSize;
    // Each open starts the reader at the front, because a channel reuses the same memory source
    // for every sound.
    memory->position = 0;
    return ov_open_callbacks(memory, decoder, nullptr, 0, kMemoryCallbacks);
}

// Stops the source and unqueues all its buffers, up to two at a time, so the source holds nothing
// when the next sound queues onto it. It leaves inUse alone; callers that free the channel call
// ClearInUse afterwards.
void Close(SOggChannel* channel)
{
    alSourceStop(channel->source);
    ALint queued = 0;
    alGetSourcei(channel->source, AL_BUFFERS_QUEUED, &queued);
    ALuint unqueued[2];
    while (queued > 0) {
        ALsizei n = queued > 2 ? 2 : queued;
        alSourceUnqueueBuffers(channel->source, n, unqueued);
        queued -= n;
    }
    // Clears whatever AL error state the stop and unqueue calls left behind.
    alGetError();
    if (channel->open)
        ov_clear(&channel->decoder);
    channel->open = false;
    channel->info = nullptr;
    channel->state = kIdle;
    channel->consumed = 0;
}

void ClearInUse(OggThread* thread, SOggChannel* channel)
{
    thread->lock.Lock();
    channel->inUse = false;
    thread->lock.Unlock();
}

// Decodes one block into the current half and loads it into `buffer` as 16-bit mono or stereo at
// the stream's rate. A decode failure counts as the end: 0 is returned and the buffer keeps its
// old data. A block of 0 bytes loads nothing, so callers treat 0 as end of stream.
int32_t Fill(SOggChannel* channel, OggThread* thread, ALuint buffer, bool looping)
{
    char* out = reinterpret_cast<char*>(channel->decodeMemory + channel->half * kHalfBytes);
    char failure[64] = {};
    const int32_t bytes = OggAudio_DecodeBlock(&channel->decoder, out, kHalfBytes, looping, failure);
    if (failure[0] != '\0')
        Report(thread, "%s", failure);
    if (bytes < 0) {
        channel->half ^= 1;
        return 0;
    }
    if (bytes > 0)
        alBufferData(buffer, channel->info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, out, bytes,
                     ALsizei(channel->info->rate));
    channel->half ^= 1;
    return bytes;
}

// Fills both buffers from the decoder's position and queues what got data;
// false (the channel closed and free) when the first got none.
bool Prime(SOggChannel* channel, OggThread* thread, bool looping)
{
    // Each prime starts at half 0, so buffer 0 is filled from half 0 and buffer 1 from half 1.
    channel->half = 0;
    if (Fill(channel, thread, channel->buffers[0], looping) == 0) {
        Close(channel);
        ClearInUse(thread, channel);
        return false;
    }
    // A sound shorter than one block leaves the second buffer empty; in that case only the first
    // buffer is queued.
    int32_t second = Fill(channel, thread, channel->buffers[1], looping);
    alSourceQueueBuffers(channel->source, second > 0 ? 2 : 1, channel->buffers);
    return true;
}

// Opens the channel's current sound; a stream that does not open, or that Playable refuses, is
// reported and its channel freed. The source's static buffer is detached first because AL will not
// queue buffers onto a source that has one attached. Looping is turned off because the decoder
// wraps the stream itself.
void Start(SOggChannel* channel, OggThread* thread, bool looping, int32_t seekMs, bool pauseOnStart)
{
    int result = OpenSound(channel->current, &channel->decoder, &channel->memory);
    if (result != 0) {
        // -1 for a streamed sound means the file did not open; any other code comes from the
        // decoder.
        if (channel->current->streamed && result == -1)
            Report(thread, "Could not open Ogg file %s\n", channel->current->resolvedPath.c_str());
        else if (channel->current->streamed)
            Report(thread, "ov_open error %d\n", result);
        else
            Report(thread, "ov_open_callbacks error %d\n", result);
        ClearInUse(thread, channel);
        return;
    }
    channel->open = true;
    channel->info = ov_info(&channel->decoder, -1);
    if (!Playable(&channel->decoder, channel->info)) {
        Report(thread, "Ogg file %s refused: more than 2 channels or no positive length\n",
               channel->current->fileName.c_str());
        Close(channel);
        ClearInUse(thread, channel);
        return;
    }
    channel->state = looping ? kLooped : kOnce;
    channel->consumed = 0;
    alSourcei(channel->source, AL_BUFFER, 0);
    if (ALenum error = alGetError())
        Report(thread, "AL Error %x detaching buffer", unsigned(error));
    alSourcei(channel->source, AL_LOOPING, 0);
    if (ALenum error = alGetError())
        Report(thread, "AL Error %x set looping to false", unsigned(error));
    // seekMs is in milliseconds; a start at 0 needs no seek.
    if (seekMs > 0)
        ov_time_seek(&channel->decoder, seekMs);
    // For example, seekMs 2500 gives a channelStart of 2.5, the base that ChannelPosition adds to.
    channel->channelStart = seekMs > 0 ? float(seekMs) / 1000.0f : 0.0f;
    // A stream that yields no data has already been closed and freed by Prime.
    if (!Prime(channel, thread, looping))
        return;
    alContextPlayMask(channel->listenerMask);
    alSourcePlay(channel->source);
    // pauseWanted is read under the lock because Pause can set it from the main thread while the
    // stream is still starting.
    thread->lock.Lock();
    bool pause = pauseOnStart || channel->pauseWanted;
    channel->pauseWanted = false;
    thread->lock.Unlock();
    // A pause asked before the stream started is carried out once it has.
    if (pause)
        alSourcePause(channel->source);
}

// Restarts a running channel from seekMs: drains the source, seeks the decoder, primes again and
// plays, then pauses again if the source was paused before, so a seek keeps the pause. An ended
// one-shot becomes kOnce again and plays on from the new position; an idle channel ignores the
// seek.
void Seek(SOggChannel* channel, OggThread* thread, int32_t seekMs)
{
    if (channel->state == kIdle)
        return;
    ALint before = AL_INITIAL;
    alGetSourcei(channel->source, AL_SOURCE_STATE, &before);
    alSourceStop(channel->source);
    ALint queued = 0;
    alGetSourcei(channel->source, AL_BUFFERS_QUEUED, &queued);
    ALuint unqueued[2];
    // Both buffers must leave the queue before Prime queues them afresh.
    if (queued > 0)
        alSourceUnqueueBuffers(channel->source, queued > 2 ? 2 : queued, unqueued);
    channel->consumed = 0;
    ov_time_seek(&channel->decoder, seekMs);
    channel->channelStart = float(seekMs) / 1000.0f;
    channel->state = channel->state == kEnded ? kOnce : channel->state;
    if (!Prime(channel, thread, channel->state == kLooped))
        return;
    alSourcePlay(channel->source);
    alSourcei(channel->source, AL_SAMPLE_OFFSET, 0);
    if (before == AL_PAUSED)
        alSourcePause(channel->source);
}

// Refills and requeues each buffer the source has finished, counting it in consumed. Once Fill
// yields nothing the channel is kEnded and finished buffers stay off the queue; when the source
// then stops, the channel is closed and freed. A stop while the channel is not ended means the
// source ran out before a refill, so it is simply played again.
void Service(SOggChannel* channel, OggThread* thread, bool looping)
{
    ALint processed = 0;
    alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(channel->source, 1, &buffer);
        // 0 means nothing came off the queue; the loop stops instead of filling an invalid buffer.
        if (buffer == 0)
            break;
        ++channel->consumed;
        if (channel->state == kEnded || Fill(channel, thread, buffer, looping) == 0)
            channel->state = kEnded;
        else
            alSourceQueueBuffers(channel->source, 1, &buffer);
    }
    ALint state = AL_INITIAL;
    alGetSourcei(channel->source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
        if (channel->state == kEnded) {
            Close(channel);
            ClearInUse(thread, channel);
        } else {
            alSourcePlay(channel->source);
        }
    }
}

// Each pass takes all the commands under the lock in one go, then works on the channels without
// the lock, so requests that arrive meanwhile wait for the next pass.
void ThreadBody(CThread* self)
{
    auto* thread = static_cast<OggThread*>(self->argument);
    size_t count = thread->channels.size();
    for (;;) {
        int64_t begin = Timing_GetTime();
        thread->lock.Lock();
        bool quit = self->QuitRequested();
        for (size_t i = 0; i < count; ++i) {
            SOggChannel& channel = thread->channels[i];
            thread->snapshot[i] = channel.command;
            if (channel.command & kPlay) {
                channel.current = channel.pending;
                channel.listenerMask = channel.pendingMask;
            }
            // Clearing the command marks it as taken; a request made during the pass starts again
            // from 0.
            channel.command = 0;
            // For example, 2.5 s becomes 2500 ms. The value is used only when the command has
            // kSeek.
            channel.seekMs = int32_t(channel.startPosition * 1000.0f);
        }
        thread->lock.Unlock();
        // Quit closes every open stream and clears every inUse flag, so Tick can free the voices.
        if (quit) {
            for (SOggChannel& channel : thread->channels) {
                if (channel.state != kIdle)
                    Close(&channel);
                ClearInUse(thread, &channel);
            }
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            SOggChannel& channel = thread->channels[i];
            uint8_t command = thread->snapshot[i];
            if (command == 0 && channel.state == kIdle)
                continue;
            // A play replaces whatever was playing, and a stop also frees the channel, even one
            // that is already idle.
            if ((command & kPlay) || command == kStop) {
                if (channel.state != kIdle)
                    Close(&channel);
                if (command == kStop)
                    ClearInUse(thread, &channel);
            }
            // A play that carries kSeek starts at the requested position. A seek alone repositions
            // the current stream, and a channel with no request is just kept fed.
            if (command & kPlay)
                Start(&channel, thread, (command & kLoop) != 0, (command & kSeek) ? channel.seekMs : 0,
                      (command & kPauseOnStart) != 0);
            else if ((command & kSeek) && command != kStop)
                Seek(&channel, thread, channel.seekMs);
            else if (channel.state != kIdle)
                Service(&channel, thread, channel.state == kLooped);
        }
        // For example, a pass of 4 ms waits 12 ms, and a pass longer than 16 ms starts the next
        // one at once.
        int64_t left = kPassMicroseconds - (Timing_GetTime() - begin);
        if (left > 0 && self->WaitForQuit(left))
            continue;  // the next pass sees the quit flag and closes up
    }
}

// Maps a source index to thread index % threads and slot index / threads; for example, with 4
// threads, source 9 is slot 2 of thread 1. Indexes at or past channelTotal have no channel.
OggThread* ThreadFor(int32_t sourceIndex, int32_t* slot)
{
    int32_t threads = int32_t(g_Ogg.threads.size());
    if (threads == 0 || sourceIndex < 0 || sourceIndex >= g_Ogg.channelTotal)
        return nullptr;
    *slot = sourceIndex / threads;
    return g_Ogg.threads[size_t(sourceIndex % threads)];
}

// Used only on a thread that is not running: after Join, or when its start failed.
void DestroyChannels(OggThread* thread)
{
    for (SOggChannel& channel : thread->channels) {
        if (channel.open)
            ov_clear(&channel.decoder);
        MemoryManager_Free(channel.decodeMemory);
        alDeleteBuffers(2, channel.buffers);
    }
    thread->channels.clear();
    thread->snapshot.clear();
}

// Builds the thread's channels on voices index, index + stride and so on, then starts the thread.
// It refuses when the thread's highest voice is beyond the source count; for example, 16 channels
// on 4 threads give thread 3 the voices 3, 7, 11 and 15, which needs 16 sources.
bool StartThread(int32_t index)
{
    OggThread* thread = g_Ogg.threads[size_t(index)];
    int32_t stride = int32_t(g_Ogg.threads.size());
    int32_t count = g_Ogg.channelTotal / stride;
    if (count <= 0 || index + stride * (count - 1) >= Audio_GetSourceCount())
        return false;
    thread->channels = std::vector<SOggChannel>(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        SOggChannel& channel = thread->channels[size_t(i)];
        channel.voiceIndex = index + i * stride;
        channel.source = Audio_SourceOf(channel.voiceIndex);
        Audio_CheckError("SOggChannel before alGenBuffers");
        alGenBuffers(2, channel.buffers);
        Audio_CheckError("SOggChannel alGenBuffers");
        // Two halves of kHalfBytes each, one per queued buffer.
        channel.decodeMemory = static_cast<uint8_t*>(MemoryManager_Alloc(2 * kHalfBytes, __FILE__, __LINE__, true));
    }
    thread->snapshot.assign(size_t(count), 0);
    thread->first = index;
    if (!thread->thread.Start(ThreadBody, thread, "OggThread", ThreadPriority_TimeCritical)) {
        MainConsole->Output("Error %d creating ogg thread\n", thread->thread.lastError);
        // started stays false, so a later play tries to start this thread again.
        DestroyChannels(thread);
        return false;
    }
    thread->started = true;
    return true;
}

// Play and Stop pass `start` to create the thread on first use. The other calls get null while the
// thread has not started, since no stream can be playing on it.
SOggChannel* ChannelFor(int32_t sourceIndex, OggThread** owner, bool start)
{
    int32_t slot = 0;
    OggThread* thread = ThreadFor(sourceIndex, &slot);
    if (thread == nullptr)
        return nullptr;
    if (!thread->started && (!start || !StartThread(int32_t(sourceIndex % int32_t(g_Ogg.threads.size())))))
        return nullptr;
    *owner = thread;
    return &thread->channels[size_t(slot)];
}

}  // namespace

// Tears down any previous threads first, so it can be called again. The channel count is rounded
// down to a multiple of the thread count, for example 18 channels on 4 threads give 16. The
// threads are only created here and start on first play; non-positive arguments leave no threads,
// so every later call finds no channel.
void OggAudio_InitChannels(int32_t threads, int32_t channels)
{
    OggAudio_Shutdown();
    if (threads <= 0 || channels <= 0)
        return;
    g_Ogg.channelTotal = channels - channels % threads;
    for (int32_t i = 0; i < threads; ++i)
        g_Ogg.threads.push_back(new OggThread());
}

int32_t OggAudio_PlaySound(int32_t sourceIndex, CAudioSound* sound, bool loop, float start, uint32_t mask,
                           int32_t syncGroup)
{
    // A streamed sound whose file was never found fails here, before any channel is touched.
    if (sound->streamed && sound->resolvedPath.empty()) {
        MainConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n",
                            sound->fileName.c_str());
        return -1;
    }
    if (syncGroup != -1)
        return SyncGroup_AddSound(syncGroup, sound, loop, start);
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelFor(sourceIndex, &thread, true);
    // A channel whose thread cannot run would hold its voice for good: the
    // play fails instead and the voice stays free.
    if (channel == nullptr)
        return -1;
    // The new command replaces any request not yet taken, including a pending stop or seek.
    thread->lock.Lock();
    channel->command = uint8_t(loop ? (kPlay | kLoop) : kPlay);
    if (start > 0.0f) {
        channel->command |= kSeek;
        channel->startPosition = start;
    } else {
        channel->startPosition = 0.0f;
    }
    channel->pendingMask = mask;
    channel->pending = sound;
    // inUse is set here rather than by the thread, so Tick cannot release the voice in the gap
    // before the next pass takes the play.
    channel->inUse = true;
    channel->pauseWanted = false;
    channel->consumed = 0;
    thread->lock.Unlock();
    alBufferDebugName(channel->buffers[0], sound->fileName.c_str());
    alBufferDebugName(channel->buffers[1], sound->fileName.c_str());
    // The slot; for example, 2 for source 9 with 4 threads.
    return sourceIndex / int32_t(g_Ogg.threads.size());
}

// Overwrites any pending command with a lone kStop; on its next pass the thread closes the stream
// and frees the channel.
void OggAudio_Stop(int32_t sourceIndex)
{
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelFor(sourceIndex, &thread, true);
    if (channel == nullptr)
        return;
    thread->lock.Lock();
    channel->command = kStop;
    thread->lock.Unlock();
}

// A source that is already playing is paused straight away from the main thread. For one not yet
// playing, the pause is carried to the thread: as kPauseOnStart while the play is still pending,
// or as pauseWanted once the thread has taken the play, which Start reads after starting the
// source.
void OggAudio_Pause(int32_t sourceIndex)
{
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelFor(sourceIndex, &thread, false);
    if (channel == nullptr)
        return;
    ALint state = AL_INITIAL;
    alGetSourcei(channel->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        alSourcePause(channel->source);
        return;
    }
    if (state == AL_PAUSED)
        return;
    thread->lock.Lock();
    if (channel->command & kPlay)
        channel->command |= kPauseOnStart;
    else if (channel->inUse)
        channel->pauseWanted = true;
    thread->lock.Unlock();
}

// Mirrors Pause: a paused source plays at once, and for one not yet started the pending pause
// requests are withdrawn.
void OggAudio_Resume(int32_t sourceIndex)
{
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelFor(sourceIndex, &thread, false);
    if (channel == nullptr)
        return;
    ALint state = AL_INITIAL;
    alGetSourcei(channel->source, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) {
        alSourcePlay(channel->source);
        return;
    }
    if (state == AL_PLAYING)
        return;
    thread->lock.Lock();
    channel->command &= uint8_t(~kPauseOnStart);
    channel->pauseWanted = false;
    thread->lock.Unlock();
}

// Adds kSeek unless a stop is pending. With a pending play, the stream then starts at `seconds`;
// otherwise the thread seeks the running stream.
void OggAudio_SetPosition(int32_t sourceIndex, float seconds)
{
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelFor(sourceIndex, &thread, false);
    if (channel == nullptr)
        return;
    thread->lock.Lock();
    if (channel->command != kStop) {
        channel->command |= kSeek;
        channel->startPosition = seconds;
    }
    thread->lock.Unlock();
}

// Counts each finished buffer as a full block of frames. Example: stereo at 44100 Hz has 16384 / 4
// = 4096 frames per block, so 3 consumed, 1 processed and a sample offset of 1000 give 17384
// frames, about 0.394 s, plus channelStart.
float OggAudio_ChannelPosition(int32_t sourceIndex, const CAudioSound* sound, int32_t sampleOffset)
{
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelFor(sourceIndex, &thread, false);
    if (channel == nullptr || sound->sampleRate <= 0 || sound->channels <= 0)
        return 0.0f;
    ALint processed = 0;
    alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
    int64_t frames = int64_t(channel->consumed + processed) * (kHalfBytes / (sound->channels * 2)) + sampleOffset;
    return float(double(frames) / double(sound->sampleRate)) + channel->channelStart;
}

// Keeps the path only when it resolves and File_CanOpen accepts it, together with the sandbox
// anchor that OpenSound later opens beneath.
void OggAudio_ResolvePath(CAudioSound* sound)
{
    char path[1024];
    if (!sound->fileName.empty() && ResolveReadPath(path, sizeof path, sound->fileName.c_str()) &&
        File_CanOpen(path)) {
        sound->resolvedPath = path;
        sound->resolvedAnchor = SaveSandbox_AnchorOf(path);
    }
}

// A streamed sound is resolved first if needed; when that fails, the tried path is logged and the
// sound is left unchanged. An open failure returns quietly, and an unplayable stream is logged
// with its fields left as they were.
void OggAudio_ReadInfo(CAudioSound* sound)
{
    if (sound->streamed && sound->resolvedPath.empty()) {
        OggAudio_ResolvePath(sound);
        if (sound->resolvedPath.empty()) {
            char path[1024] = "";
            ResolveReadPath(path, sizeof path, sound->fileName.c_str());
            MainConsole->Output("can't find file for %s at %s\n", sound->fileName.c_str(), path);
            return;
        }
    }
    OggVorbis_File decoder{};
    OggMemorySource memory;
    if (OpenSound(sound, &decoder, &memory) != 0)
        return;
    vorbis_info* info = ov_info(&decoder, -1);
    if (Playable(&decoder, info)) {
        sound->sampleRate = int32_t(info->rate);
        sound->channels = info->channels;
        // Length in seconds from frames and rate; for example, 88200 frames at 44100 Hz give 2.0.
        sound->sampleCount = ov_pcm_total(&decoder, -1);
        sound->length = float(sound->sampleCount) / float(sound->sampleRate);
    } else {
        MainConsole->Output("Ogg file %s refused: more than 2 channels or no positive length\n",
                            sound->fileName.c_str());
    }
    ov_clear(&decoder);
}

// Prints each started thread's gathered errors, prefixed by its number, then releases every active
// Ogg voice whose channel the thread has freed. Voices are released only here, on the main thread;
// the decoder threads only clear inUse.
void OggAudio_Tick()
{
    for (size_t t = 0; t < g_Ogg.threads.size(); ++t) {
        OggThread* thread = g_Ogg.threads[t];
        if (!thread->started)
            continue;
        thread->lock.Lock();
        if (thread->errorPending) {
            MainConsole->Output("(%d): %s", int(t), thread->errorText.c_str());
            thread->errorText.clear();
            thread->errorPending = false;
        }
        thread->lock.Unlock();
        for (SOggChannel& channel : thread->channels) {
            // voiceIndex grows with the slot, so once one is out of range the rest are too.
            if (channel.voiceIndex >= Audio_GetVoiceCount())
                break;
            CAudioVoice* voice = Audio_GetVoice(channel.voiceIndex);
            if (!voice->active || !voice->ogg)
                continue;
            thread->lock.Lock();
            bool inUse = channel.inUse;
            thread->lock.Unlock();
            if (!inUse)
                Audio_ReleaseVoice(voice);
        }
    }
}

// Each running thread is asked to quit and is joined before its channels are freed, so no pass can
// touch a freed channel. Threads that never started are just deleted.
void OggAudio_Shutdown()
{
    for (OggThread* thread : g_Ogg.threads) {
        if (thread->started) {
            thread->thread.RequestQuit();
            thread->thread.Join();
            DestroyChannels(thread);
            thread->started = false;
        }
        delete thread;
    }
    g_Ogg.threads.clear();
    g_Ogg.channelTotal = 0;
}

// Handles only sounds held in memory. It decodes the whole stream into one block sized from the
// frame count, at 2 bytes a frame for mono and 4 for stereo; for example, 44100 stereo frames need
// 176400 bytes. Whatever was read is then loaded into a new AL buffer.
uint32_t OggAudio_Decompress(CAudioSound* sound)
{
    if (sound->oggData == nullptr || sound->oggSize == 0)
        return 0;
    MainConsole->Output("Decoding ogg %s ...\n", sound->fileName.c_str());
    OggVorbis_File decoder{};
    OggMemorySource memory;
    memory.data = sound->oggData;
    memory.size = sound->oggSize;
    int result = ov_open_callbacks(&memory, &decoder, nullptr, 0, kMemoryCallbacks);
    if (result != 0) {
        MainConsole->Output("Error %d opening ogg stream for %s\n", result, sound->fileName.c_str());
        return 0;
    }
    vorbis_info* info = ov_info(&decoder, -1);
    if (!Playable(&decoder, info)) {
        MainConsole->Output("Ogg file %s refused: more than 2 channels or no positive length\n",
                            sound->fileName.c_str());
        ov_clear(&decoder);
        return 0;
    }
    int64_t size = ov_pcm_total(&decoder, -1) * (info->channels == 1 ? 2 : 4);
    // The size must fit the 32-bit allocation size and the AL buffer size.
    if (size > INT32_MAX) {
        MainConsole->Output("ERROR: failed to allocate buffer of %lld bytes for sound %s\n", (long long)size,
                            sound->fileName.c_str());
        ov_clear(&decoder);
        return 0;
    }
    auto* block = static_cast<char*>(MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, true));
    int64_t read = 0;
    // Reading stops early at end of stream or on an error, and the buffer then gets only the bytes
    // read.
    while (read < size) {
        int bitstream = 0;
        long got = ov_read(&decoder, block + read, int(size - read), &bitstream);
        if (got == 0)
            break;
        if (got < 0) {
            MainConsole->Output("ov_read error: %ld\n", got);
            break;
        }
        read += got;
    }
    if (read != size)
        MainConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", int(read), int(size));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, block, ALsizei(read),
                 ALsizei(info->rate));
    Audio_CheckError("DecompressOgg: alBufferData");
    ov_clear(&decoder);
    return buffer;
}

int OggAudio_OpenSound(CAudioSound* sound, OggVorbis_File* decoder, OggMemorySource* memory)
{
    return OpenSound(sound, decoder, memory);
}

bool OggAudio_Playable(OggVorbis_File* decoder)
{
    return Playable(decoder, ov_info(decoder, -1));
}

int32_t OggAudio_ThreadOf(int32_t sourceIndex)
{
    int32_t slot = 0;
    OggThread* thread = ThreadFor(sourceIndex, &slot);
    if (thread == nullptr || !thread->started)
        return -1;
    return sourceIndex % int32_t(g_Ogg.threads.size());
}

// Reads until the block is full. At end of stream a non-looping read returns the partial block,
// while a looping one rewinds with ov_raw_seek to 0 and keeps filling, so a looped block runs
// straight across the seam. A read error returns -1 regardless of the bytes already decoded.
int32_t OggAudio_DecodeBlock(OggVorbis_File* decoder, char* out, int32_t capacity, bool looping, char (&failure)[64])
{
    int32_t bytes = 0;
    while (bytes < capacity) {
        int bitstream = 0;
        const long got = ov_read(decoder, out + bytes, capacity - bytes, &bitstream);
        if (got < 0) {
            std::snprintf(failure, sizeof failure, "ov_read error: %ld\n", got);
            return -1;
        }
        if (got == 0) {
            if (!looping)
                break;
            const int result = ov_raw_seek(decoder, 0);
            if (result != 0) {
                std::snprintf(failure, sizeof failure, "ov_raw_seek error %d\n", result);
                break;
            }
            continue;
        }
        bytes += int32_t(got);
    }
    return bytes;
}
