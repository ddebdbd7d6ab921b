/*
 * Keeps the play queues in g_Audio.queues, a slot table where a queue's id is AUDIO_QUEUE_BASE
 * plus its slot index. Audio_QueueSound turns a script buffer into a buffer sound and appends its
 * layer buffer to the source of the queue's single voice, which is made when the first buffer is
 * queued. PlayQueue_Tick later unqueues each buffer that source has finished, frees its buffer
 * sound and posts an audio playback event naming the script buffer. Audio_FreePlayQueue hands back
 * every remaining buffer the same way, with the shutdown flag set, before it stops the voice and
 * empties the slot.
 */
#include "runner/sound/PlayQueue.h"

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/support/AsyncRequest.h"
#include "runner/sound/AL.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/AudioState.h"
#include "runner/sound/BufferSound.h"
#include "runner/support/DSMap.h"

namespace {

constexpr int32_t kEventAudioPlayback = 74;
constexpr float kQueueMaxDistance = 100000.0f;

// When this is true, queueing refuses every buffer and reports -1 before the queue id is even
// looked up.
bool QueueEngineOff() { return Audio_NoAudio() || !Audio_IsAvailable(); }

// The map carries the queue id, the script buffer (-1 when no buffer sound owned the layer buffer)
// and the shutdown flag as 1.0 or 0.0, all as doubles.
void PostPlayback(int32_t queue, int32_t buffer, bool shutdown)
{
    Async_PostEvent(DsMap_CreateWithEntries(3, "queue_id", double(queue), nullptr, "buffer_id", double(buffer),
                                            nullptr, "queue_shutdown", shutdown ? 1.0 : 0.0, nullptr),
                    kEventAudioPlayback);
}

// Unqueues one played buffer from the source and frees its buffer sound:
// the script buffer it came from, or -1 when no buffer sound owns it.
int32_t ReturnOneBuffer(ALuint source)
{
    ALuint layerBuffer = 0;
    // Callers call this only as many times as AL_BUFFERS_PROCESSED reports, so the buffer taken
    // from the front of the source's queue has already been played.
    alSourceUnqueueBuffers(source, 1, &layerBuffer);
    const int32_t id = BufferSound_IdOfLayerBuffer(layerBuffer);
    if (id < 0)
        return -1;
    // The script buffer index is read before Audio_FreeBufferSound releases the sound.
    const int32_t scriptBuffer = BufferSound_Get(id)->bufferIndex;
    Audio_FreeBufferSound(id);
    return scriptBuffer;
}

// The queue's voice: one made for it on the first queued buffer, set up to
// play unpositioned at the queue's gain and pitch.
CAudioVoice* QueueVoice(CAudioSound* queue, int32_t queueId)
{
    // Reusing the voice already bound to this queue id keeps all of a queue's buffers on one
    // source, in the order they were queued.
    if (CAudioVoice* voice = Audio_FindVoiceOfSound(queueId))
        return voice;
    // The voice gets priority 10. The result is null when no source can be taken for it.
    CAudioVoice* voice = Audio_AllocateVoice(queueId, 10.0f);
    if (voice == nullptr)
        return nullptr;
    voice->voiceId = Audio_NextVoiceId();
    voice->soundId = queueId;
    voice->gain = 1.0f;
    voice->fade = AudioFade{};
    voice->listenerMask = Audio_GetListenerMask();
    voice->loop = false;
    voice->priority = 10.0f;
    voice->pitch = 1.0f;
    // A source-relative position at the origin, no velocity and no distance model make the queue
    // play unpositioned. Gain and pitch are copied from the queue record only here, when the voice
    // is made, and not on later calls that find the voice.
    const ALuint source = Audio_SourceOf(voice->sourceIndex);
    alSourcef(source, AL_MAX_DISTANCE, kQueueMaxDistance);
    alSourcef(source, AL_GAIN, queue->gain);
    alSourcef(source, AL_PITCH, queue->pitch);
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSourcei(source, AL_DISTANCE_MODEL, AL_NONE);
    return voice;
}

}  // namespace

int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels)
{
    // Both checks run before a slot is taken, so a rejected call leaves the table unchanged.
    if (channels != AUDIO_CHANNELS_MONO && channels != AUDIO_CHANNELS_STEREO && channels != AUDIO_CHANNELS_3D) {
        Error_ShowMessage("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (format != AUDIO_FORMAT_U8 && format != AUDIO_FORMAT_S16) {
        Error_ShowMessage("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    const size_t slot = AudioState_TakeSlot(g_Audio.queues);
    auto* queue = new CAudioSound();
    // The record holds no sample data of its own. The caller's channel kind is kept in
    // queueChannelKind and the format in queueFormat, and both are handed to every buffer sound
    // made for the queue.
    queue->alBuffer = -1;
    queue->channels = 1;
    queue->length = 0.0f;
    queue->sampleRate = BufferSound_ClampRate(rate);
    queue->queueFormat = format;
    queue->queueChannelKind = channels;
    queue->isQueue = true;
    g_Audio.queues[slot] = queue;
    // The slot decides the id: slot 3 gives AUDIO_QUEUE_BASE + 3.
    const int32_t id = AUDIO_QUEUE_BASE + int32_t(slot);
    MainConsole->Output("create queue %d\n", id);
    return id;
}

CAudioSound* PlayQueue_Get(int32_t id)
{
    // The subtraction is done in 64 bits. An id below the base gives a negative slot and null. A
    // slot inside the table can still hold null after its queue has been freed.
    const int64_t slot = int64_t(id) - AUDIO_QUEUE_BASE;
    if (slot < 0 || slot >= int64_t(g_Audio.queues.size()))
        return nullptr;
    return g_Audio.queues[size_t(slot)];
}

int32_t Audio_QueueSound(int32_t queueId, int32_t buffer, int32_t offset, int32_t length)
{
    if (QueueEngineOff())
        return -1;
    CAudioSound* queue = PlayQueue_Get(queueId);
    if (queue == nullptr) {
        MainConsole->Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    // Each queued buffer gets its own buffer sound in the queue's format, rate and channel kind. A
    // negative result means it could not be made.
    const int32_t sound =
        Audio_CreateBufferSound(buffer, queue->queueFormat, queue->sampleRate, offset, length, queue->queueChannelKind);
    if (sound < 0) {
        MainConsole->Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", sound);
        return -1;
    }
    CAudioVoice* voice = QueueVoice(queue, queueId);
    // Every source busy with sounds of higher priority: the buffer cannot be
    // heard, so it is not kept either.
    if (voice == nullptr) {
        Audio_FreeBufferSound(sound);
        MainConsole->Output("audio_queue_buffer_sound : no voice free for queue %d\n", queueId);
        return -1;
    }
    const ALuint source = Audio_SourceOf(voice->sourceIndex);
    const ALuint layerBuffer = ALuint(BufferSound_Get(sound)->alBuffer);
    // The buffer is only appended here; nothing starts the source. OpenAL errors are reported to
    // the console, but the voice id is still returned.
    alSourceQueueBuffers(source, 1, &layerBuffer);
    if (alGetError() != AL_NO_ERROR)
        MainConsole->Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
    alSourcei(source, AL_LOOPING, 0);
    if (alGetError() != AL_NO_ERROR)
        MainConsole->Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return voice->voiceId;
}

void Audio_ReleaseQueueBuffers(CAudioVoice* voice, int32_t queue, bool shutdown)
{
    if (voice == nullptr)
        return;
    const ALuint source = Audio_SourceOf(voice->sourceIndex);
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Voices of other sounds also pass through here. Only sound ids from AUDIO_QUEUE_BASE up to,
    // but not including, AUDIO_STREAM_BASE post events; the others just free their buffer sounds.
    const bool isQueue = voice->soundId >= AUDIO_QUEUE_BASE && voice->soundId < AUDIO_STREAM_BASE;
    // The processed count is read once, so any buffer that finishes during the loop waits for the
    // next call.
    for (ALint i = 0; i < processed; ++i) {
        const int32_t scriptBuffer = ReturnOneBuffer(source);
        if (isQueue)
            PostPlayback(queue, scriptBuffer, shutdown);
    }
}

int32_t Audio_FreePlayQueue(int32_t queueId)
{
    CAudioSound* queue = PlayQueue_Get(queueId);
    if (queue == nullptr)
        return 0;
    // Without a voice, no buffer of this queue sits on a source, because Audio_QueueSound frees
    // the buffer sound whenever no voice can be had.
    if (CAudioVoice* voice = Audio_FindVoiceOfSound(queueId)) {
        const ALuint source = Audio_SourceOf(voice->sourceIndex);
        // A play then a stop marks every queued buffer played.
        alSourcePlay(source);
        alSourceStop(source);
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i)
            PostPlayback(queueId, ReturnOneBuffer(source), true);
        // The voice is stopped only after every buffer has been handed back, so each event still
        // names its script buffer.
        Audio_StopVoice(voice, true);
    }
    delete queue;
    // The slot stays in the table as null, so this id now yields null from PlayQueue_Get while the
    // ids of the other queues are unchanged.
    g_Audio.queues[size_t(queueId - AUDIO_QUEUE_BASE)] = nullptr;
    return 1;
}

void PlayQueue_Tick()
{
    for (size_t i = 0; i < g_Audio.queues.size(); ++i) {
        if (g_Audio.queues[i] == nullptr)
            continue;
        const int32_t id = AUDIO_QUEUE_BASE + int32_t(i);
        // This runs with shutdown false, so only buffers finished since the last call are
        // returned.
        Audio_ReleaseQueueBuffers(Audio_FindVoiceOfSound(id), id, false);
    }
}

void PlayQueue_AdvanceFades(int64_t now)
{
    for (CAudioSound* queue : g_Audio.queues)
        if (queue != nullptr)
            queue->gain = AudioFade_Advance(&queue->fade, queue->gain, now);
}

void PlayQueue_FreeAll()
{
    // Only the records are deleted: no voice is stopped and no event is posted.
    for (CAudioSound*& queue : g_Audio.queues) {
        delete queue;
        queue = nullptr;
    }
    g_Audio.queues.clear();
}
