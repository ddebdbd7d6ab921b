// Source calls of the sound layer.
#include <cmath>
#include <cstdint>

#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/AudioLayer.h"

namespace {

// Float parameters that `alSourcef` accepts, with their inclusive ranges
// (NaN is outside every range) and the field each one lands in.
struct FloatParam {
    ALenum param;
    float low;
    float high;
    // A pointer to the member that receives the value; null for the parameters handled by
    // `SetFloatParam`'s switch, which `GetFloatParam`'s table fallback then skips.
    float SourceEntry::*field;
};

// An upper bound of infinity lets every non-negative value through, so for these parameters only
// negatives and NaN fail the range check.
constexpr float kNoLimit = INFINITY;

// Looked up by `FindFloatParam`, so each parameter may appear only once. `GetIntParam` relies on
// the six fields it reads through here being non-null.
constexpr FloatParam kFloatParams[] = {
    {AL_CONE_INNER_ANGLE, 0.0f, 360.0f, &SourceEntry::coneInnerAngle},
    {AL_CONE_OUTER_ANGLE, 0.0f, 360.0f, &SourceEntry::coneOuterAngle},
    {AL_GAIN, 0.0f, kNoLimit, &SourceEntry::gain},
    {AL_MIN_GAIN, 0.0f, 1.0f, &SourceEntry::minGain},
    {AL_MAX_GAIN, 0.0f, 1.0f, &SourceEntry::maxGain},
    {AL_REFERENCE_DISTANCE, 0.0f, kNoLimit, &SourceEntry::referenceDistance},
    {AL_ROLLOFF_FACTOR, 0.0f, kNoLimit, &SourceEntry::rolloffFactor},
    {AL_CONE_OUTER_GAIN, 0.0f, 1.0f, &SourceEntry::coneOuterGain},
    {AL_MAX_DISTANCE, 0.0f, kNoLimit, &SourceEntry::maxDistance},
    {AL_SOURCE_DOPPLER_FACTOR, 0.0f, 1.0f, &SourceEntry::dopplerFactor},
    // Handled below: they do not simply store the value.
    {AL_PITCH, 0.0f, kNoLimit, nullptr},
    {AL_SEC_OFFSET, 0.0f, kNoLimit, nullptr},
    {AL_SAMPLE_OFFSET, 0.0f, kNoLimit, nullptr},
    {AL_BYTE_OFFSET, 0.0f, kNoLimit, nullptr},
};

const FloatParam* FindFloatParam(ALenum param)
{
    for (const FloatParam& entry : kFloatParams) {
        if (entry.param == param) return &entry;
    }
    return nullptr;
}

// Both bounds are inclusive: 360 passes for a cone angle, 360.5 does not.
bool InRange(float value, float low, float high)
{
    return value >= low && value <= high;  // false for NaN
}

// Float fields read through the integer getter are truncated towards zero;
// values beyond the integer range (the default maximum distance is the
// largest float) saturate instead of overflowing.
ALint TruncateToInt(double value)
{
    // NaN is the only value that differs from itself, so it answers 0. Example: the default
    // maximum distance of 3.4028235e38 saturates to INT32_MAX.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    // The cast truncates towards zero: -2.7 becomes -2.
    return static_cast<ALint>(value);
}

uint32_t TruncateToOffset(double value)
{
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// Only a playing or paused source has a play position; initial and stopped sources report their
// offsets as 0.
bool HasPlayPosition(const SourceEntry* source)
{
    return source->state == AL_PLAYING || source->state == AL_PAUSED;
}

// Example: an offset of 22050 frames at 44100 Hz gives 0.5 seconds. A frequency of 0 or less
// answers 0 instead of dividing by it.
double SecondsOffset(const SourceEntry* source)
{
    const BufferEntry* buffer = source->currentBuffer;
    if (!HasPlayPosition(source) || buffer == nullptr || buffer->frequency <= 0) return 0.0;
    return static_cast<double>(source->sampleOffset) / static_cast<double>(buffer->frequency);
}

// `next` is reset because a recycled source still carries its free-list link.
void AppendSource(ALCcontext* context, SourceEntry* source)
{
    source->next = nullptr;
    source->previous = context->sourceTail;
    if (context->sourceTail != nullptr)
        context->sourceTail->next = source;
    else
        context->sourceHead = source;
    context->sourceTail = source;
}

void UnlinkSource(ALCcontext* context, SourceEntry* source)
{
    if (source->previous != nullptr)
        source->previous->next = source->next;
    else
        context->sourceHead = source->next;
    if (source->next != nullptr)
        source->next->previous = source->previous;
    else
        context->sourceTail = source->previous;
    // Clears the source's own links so that the free list can reuse `next` from a clean start.
    source->next = source->previous = nullptr;
}

// The buffer can only be changed on an initial or stopped source. A name of 0 or an unknown one
// clears the current buffer without an error and resets the processed count and the offset; a
// found buffer starts at its `loopStart`.
void SetSourceBuffer(ALCcontext* context, SourceEntry* source, ALint value)
{
    if (source->state != AL_INITIAL && source->state != AL_STOPPED) {
        ALCcontext_SetError(context, AL_INVALID_VALUE);
        return;
    }
    BufferEntry* buffer = ALCcontext_FindBuffer(context, static_cast<ALuint>(value));
    // Going through `SourceEntry_SetCurrentBuffer` keeps both buffers' in-use counts right.
    SourceEntry_SetCurrentBuffer(source, buffer);
    if (buffer == nullptr) {
        source->buffersProcessed = 0;
        source->sampleOffset = 0;
    } else {
        source->sampleOffset = buffer->loopStart;
    }
}

// The value has already passed the table's range check in `alSourcef`.
void SetFloatParam(SourceEntry* source, const FloatParam& entry, float value)
{
    if (entry.field != nullptr) {
        source->*entry.field = value;
        return;
    }
    switch (entry.param) {
    case AL_PITCH:
        // The range allows 0, but pitch is held at no less than 0.001, so 0 is stored as 0.001.
        source->pitch = value > 0.001f ? value : 0.001f;
        break;
    case AL_SEC_OFFSET:
        if (source->currentBuffer != nullptr)
            source->sampleOffset = TruncateToOffset(static_cast<double>(value * static_cast<float>(source->currentBuffer->frequency)));
        break;
    case AL_SAMPLE_OFFSET:
        // The fraction of the current frame is left as it was.
        source->sampleOffset = TruncateToOffset(value);
        break;
    default:  // AL_BYTE_OFFSET is accepted and ignored
        break;
    }
}

// Answers false when the parameter is not one the float getter knows.
bool GetFloatParam(const SourceEntry* source, ALenum param, ALfloat* value)
{
    switch (param) {
    case AL_PITCH: *value = source->pitch; return true;
    // Answers `gainInEffect`, not the `gain` last set through `alSourcef`.
    case AL_GAIN: *value = source->gainInEffect; return true;
    case AL_SEC_OFFSET: *value = static_cast<float>(SecondsOffset(source)); return true;
    case AL_SAMPLE_OFFSET:
        *value = HasPlayPosition(source) ? static_cast<float>(source->sampleOffset) : 0.0f;
        return true;
    // The byte offset always reads 0, matching the setter that ignores it.
    case AL_BYTE_OFFSET: *value = 0.0f; return true;
    default: break;
    }
    // The remaining parameters are read straight from the table's field; those with a null field
    // count as unknown.
    const FloatParam* entry = FindFloatParam(param);
    if (entry == nullptr || entry->field == nullptr) return false;
    *value = source->*entry->field;
    return true;
}

// Answers false when the parameter is not one the integer getter knows.
bool GetIntParam(const SourceEntry* source, ALenum param, ALint* value)
{
    switch (param) {
    case AL_SOURCE_RELATIVE: *value = source->relative ? 1 : 0; return true;
    case AL_LOOPING: *value = source->looping ? 1 : 0; return true;
    // Reports only whether a buffer is current, as 1 or 0, not its name.
    case AL_BUFFER: *value = source->currentBuffer != nullptr ? 1 : 0; return true;
    case AL_SOURCE_STATE: *value = source->state; return true;
    case AL_BUFFERS_QUEUED: *value = source->buffersQueued; return true;
    case AL_BUFFERS_PROCESSED: *value = source->buffersProcessed; return true;
    case AL_SEC_OFFSET: *value = TruncateToInt(SecondsOffset(source)); return true;
    case AL_SAMPLE_OFFSET:
        *value = HasPlayPosition(source) ? static_cast<ALint>(source->sampleOffset) : 0;
        return true;
    case AL_BYTE_OFFSET: *value = 0; return true;
    case AL_SOURCE_TYPE: *value = source->sourceType; return true;
    case AL_DISTANCE_MODEL: *value = source->distanceModel; return true;
    case AL_CONE_INNER_ANGLE:
    case AL_CONE_OUTER_ANGLE:
    case AL_REFERENCE_DISTANCE:
    case AL_ROLLOFF_FACTOR:
    case AL_MAX_DISTANCE:
    case AL_SOURCE_DOPPLER_FACTOR:
        *value = TruncateToInt(source->*FindFloatParam(param)->field);
        return true;
    default: return false;
    }
}

// The getters' shared checks: no destination is an invalid value, no such
// source an invalid name, a parameter the getter does not know an invalid enum.
template <class T>
void GetSourceParam(ALuint name, ALenum param, T* value, bool (*get)(const SourceEntry*, ALenum, T*))
{
    // The checks run in this order: destination, then name, then parameter; the lock is held while
    // the getter reads the fields.
    ALContextLock lock;
    if (value == nullptr) {
        ALCcontext_SetError(lock.context, AL_INVALID_VALUE);
        return;
    }
    SourceEntry* source = ALCcontext_FindSource(lock.context, name);
    if (source == nullptr) {
        ALCcontext_SetError(lock.context, AL_INVALID_NAME);
        return;
    }
    if (!get(source, param, value)) ALCcontext_SetError(lock.context, AL_INVALID_ENUM);
}

}  // namespace

// Recycled sources are taken first, last deleted first: after deleting 3 and then 5, the next call
// with n = 2 answers 5 and then 3. New names come from a counter starting at 1. Without a current
// context or with a null array nothing happens.
void alGenSources(ALsizei n, ALuint* names)
{
    ALContextLock lock;
    ALCcontext* context = lock.context;
    if (context == nullptr || names == nullptr) return;
    for (ALsizei i = 0; i < n; ++i) {
        SourceEntry* source = context->freeSources;
        if (source != nullptr) {
            // A recycled source keeps its name and every setting.
            context->freeSources = source->next;
        } else {
            source = new SourceEntry;
            source->name = context->nextSourceName++;
        }
        AppendSource(context, source);
        names[i] = source->name;
    }
}

// A deleted source goes onto the free list instead of being freed, and nothing about it is reset:
// its queue, current buffer and state stay as they are. Unknown names are skipped without an
// error.
void alDeleteSources(ALsizei n, const ALuint* names)
{
    ALContextLock lock;
    ALCcontext* context = lock.context;
    if (context == nullptr || names == nullptr) return;
    for (ALsizei i = 0; i < n; ++i) {
        SourceEntry* source = ALCcontext_FindSource(context, names[i]);
        if (source == nullptr) continue;
        UnlinkSource(context, source);
        source->next = context->freeSources;
        context->freeSources = source;
    }
}

// An unknown name is ignored without an error. The listener mask is replaced by the context's play
// mask and the start time by the current tick time. Resuming from pause keeps the offset; any
// other previous state, including playing, restarts at frame 0.
void alSourcePlay(ALuint name)
{
    ALContextLock lock;
    SourceEntry* source = ALCcontext_FindSource(lock.context, name);
    if (source == nullptr) return;
    const ALint oldState = source->state;
    source->state = AL_PLAYING;
    source->listenerMask = lock.context->playMask;
    source->startTime = AudioLayer_GetTickTime();
    source->justStarted = true;
    if (oldState != AL_PAUSED) {
        source->sampleOffset = 0;
        source->fraction = 0;
    }
    source->delayedStartFrames = 0;
}

void alSourcePause(ALuint name)
{
    ALContextLock lock;
    SourceEntry* source = ALCcontext_FindSource(lock.context, name);
    if (source != nullptr) source->state = AL_PAUSED;
}

void alSourceStop(ALuint name)
{
    ALContextLock lock;
    SourceEntry* source = ALCcontext_FindSource(lock.context, name);
    if (source == nullptr) return;
    source->state = AL_STOPPED;
    // Every queued buffer now counts as processed, so all of them can be unqueued.
    source->buffersProcessed = source->buffersQueued;
}

// Unknown names and buffers already in a queue are skipped without an error; each buffer queued
// gains one in-use reference.
void alSourceQueueBuffers(ALuint name, ALsizei n, const ALuint* buffers)
{
    ALContextLock lock;
    SourceEntry* source = ALCcontext_FindSource(lock.context, name);
    if (source == nullptr || buffers == nullptr) return;
    for (ALsizei i = 0; i < n; ++i) {
        BufferEntry* buffer = ALCcontext_FindBuffer(lock.context, buffers[i]);
        // A buffer has links for one queue position only; queuing it a second
        // time would tie two queues (or one queue into a ring) together.
        if (buffer == nullptr || buffer->queueOwner != nullptr) continue;
        buffer->queueOwner = source;
        buffer->queueNext = nullptr;
        buffer->queuePrevious = source->queueTail;
        if (source->queueTail != nullptr)
            source->queueTail->queueNext = buffer;
        else
            source->queueHead = buffer;
        source->queueTail = buffer;
        ++buffer->inUseCount;
        ++source->buffersQueued;
    }
    // A source with no current buffer takes the queue head, which then holds a second reference.
    // Example: queuing two buffers on an empty source leaves the head at 2 and the second at 1.
    if (source->currentBuffer == nullptr) SourceEntry_SetCurrentBuffer(source, source->queueHead);
}

void alSourceUnqueueBuffers(ALuint name, ALsizei n, ALuint* buffers)
{
    ALContextLock lock;
    SourceEntry* source = ALCcontext_FindSource(lock.context, name);
    if (source == nullptr) return;
    // Only processed buffers can be taken off; asking for more is refused before anything changes.
    if (n > source->buffersProcessed) {
        ALCcontext_SetError(lock.context, AL_INVALID_VALUE);
        return;
    }
    // Buffers leave from the head of the queue; the loop ends early if the queue runs out.
    for (ALsizei i = 0; i < n && source->queueHead != nullptr; ++i) {
        BufferEntry* buffer = source->queueHead;
        // With a null array the names are simply not reported.
        if (buffers != nullptr) buffers[i] = buffer->name;
        source->queueHead = buffer->queueNext;
        if (source->queueHead != nullptr)
            source->queueHead->queuePrevious = nullptr;
        else
            source->queueTail = nullptr;
        buffer->queueNext = buffer->queuePrevious = nullptr;
        buffer->queueOwner = nullptr;
        // This drops the queue's reference; the current-buffer reference is dropped next if the
        // buffer was current.
        --buffer->inUseCount;
        if (source->currentBuffer == buffer) SourceEntry_SetCurrentBuffer(source, nullptr);
        --source->buffersQueued;
        --source->buffersProcessed;
    }
}

// An unknown source is ignored without an error, unlike the getters, which report AL_INVALID_NAME.
void alSourcef(ALuint name, ALenum param, ALfloat value)
{
    ALContextLock lock;
    SourceEntry* source = ALCcontext_FindSource(lock.context, name);
    if (source == nullptr) return;
    const FloatParam* entry = FindFloatParam(param);
    if (entry == nullptr) {
        ALCcontext_SetError(lock.context, AL_INVALID_ENUM);
        return;
    }
    // The range is checked before anything is written, so a refused value leaves the source
    // unchanged.
    if (!InRange(value, entry->low, entry->high)) {
        ALCcontext_SetError(lock.context, AL_INVALID_VALUE);
        return;
    }
    SetFloatParam(source, *entry, value);
}

void alSource3f(ALuint name, ALenum param, ALfloat x, ALfloat y, ALfloat z)
{
    ALContextLock lock;
    SourceEntry* source = ALCcontext_FindSource(lock.context, name);
    if (source == nullptr) return;
    // Vectors are stored as given, without any range check.
    const ALvector vector{x, y, z};
    switch (param) {
    case AL_POSITION: source->position = vector; break;
    case AL_DIRECTION: source->direction = vector; break;
    case AL_VELOCITY: source->velocity = vector; break;
    default: ALCcontext_SetError(lock.context, AL_INVALID_ENUM); break;
    }
}

void alSourcei(ALuint name, ALenum param, ALint value)
{
    ALContextLock lock;
    SourceEntry* source = ALCcontext_FindSource(lock.context, name);
    if (source == nullptr) return;
    switch (param) {
    case AL_SOURCE_RELATIVE:
    case AL_LOOPING:
        // Only exactly 0 or 1 is accepted; 2 is refused and leaves the flag as it was.
        if (value != 0 && value != 1) {
            ALCcontext_SetError(lock.context, AL_INVALID_VALUE);
            return;
        }
        (param == AL_LOOPING ? source->looping : source->relative) = value == 1;
        break;
    case AL_BUFFER: SetSourceBuffer(lock.context, source, value); break;
    // Stored without a range check, unlike the context-wide `alDistanceModel`.
    case AL_DISTANCE_MODEL: source->distanceModel = value; break;
    case AL_SOURCE_DIRECT: source->direct = value != 0; break;
    default: ALCcontext_SetError(lock.context, AL_INVALID_ENUM); break;
    }
}

void alGetSourcef(ALuint name, ALenum param, ALfloat* value) { GetSourceParam(name, param, value, GetFloatParam); }

void alGetSourcei(ALuint name, ALenum param, ALint* value) { GetSourceParam(name, param, value, GetIntParam); }

// `alSourcePlay` overwrites this mask with the context's play mask, so it lasts only until the
// source is next played.
void alSourceListenerMask(ALuint name, ALuint mask)
{
    ALContextLock lock;
    SourceEntry* source = ALCcontext_FindSource(lock.context, name);
    if (source != nullptr) source->listenerMask = mask;
}

// Only sources started afterwards take the new mask, since `alSourcePlay` copies it when it starts
// a source.
void alContextPlayMask(ALuint mask)
{
    ALContextLock lock;
    if (lock.context != nullptr) lock.context->playMask = mask;
}

void alDistanceModel(ALenum model)
{
    ALContextLock lock;
    if (lock.context == nullptr) return;
    // Example: AL_NONE and AL_LINEAR_DISTANCE are accepted, while AL_DISTANCE_MODEL, just below
    // the range, is refused with AL_INVALID_VALUE.
    if (model != AL_NONE && (model < AL_INVERSE_DISTANCE || model > AL_EXPONENT_DISTANCE_CLAMPED)) {
        ALCcontext_SetError(lock.context, AL_INVALID_VALUE);
        return;
    }
    lock.context->distanceModel = model;
}
