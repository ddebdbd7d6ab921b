#pragma once
// The records of the sound layer: one context with its listener, its sources
// and its buffers, and the process-wide pending error.
//
// Every call that touches a context's lists, its listener or one of its
// sources or buffers holds the context's lock ("ALC") for its whole duration;
// the mixing thread holds the same lock for a whole block, so a block never
// sees a half-made change. The lock is re-entrant.

#include <cstdint>

#include "runner/core/Mutex.h"
#include "runner/sound/ALConstants.h"

class ALCdevice_struct;
struct SourceEntry;

struct BufferEntry {
    BufferEntry* next = nullptr;  // buffer list
    BufferEntry* previous = nullptr;
    BufferEntry* queueNext = nullptr;  // position in its source's queue
    BufferEntry* queuePrevious = nullptr;
    const uint8_t* data = nullptr;  // sample bytes; the caller's memory unless owned
    int32_t size = 0;               // bytes
    ALenum format = 0;
    int32_t frequency = 0;
    int32_t frameSize = 0;  // bytes per sample × channels
    uint32_t loopStart = 0;
    uint32_t length = 0;  // frames
    // Places that refer to this buffer: one for each queue it sits in and one
    // for each source that has it current. While it is above 0 the buffer's
    // data cannot be replaced and the buffer cannot be deleted, because the
    // mixing thread may read it at any moment.
    int32_t inUseCount = 0;
    uint32_t flags = 0;
    ALuint name = 0;
    char* debugName = nullptr;  // null stands for the default name
    SourceEntry* queueOwner = nullptr;  // the source whose queue holds it
};

// The buffer owns its data and frees it when deleted.
constexpr uint32_t BufferFlag_OwnsData = 1u;
// The debug name of a buffer that was never given one.
extern const char* const BufferEntry_DefaultDebugName;

inline const char* BufferEntry_DebugName(const BufferEntry* buffer)
{
    return buffer->debugName != nullptr ? buffer->debugName : BufferEntry_DefaultDebugName;
}

struct ALvector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct SourceEntry {
    SourceEntry* next = nullptr;
    SourceEntry* previous = nullptr;
    BufferEntry* queueHead = nullptr;
    BufferEntry* queueTail = nullptr;
    int32_t buffersQueued = 0;
    int32_t buffersProcessed = 0;
    uint32_t listenerMask = 1;
    ALuint name = 0;
    ALint state = AL_INITIAL;
    bool justStarted = false;
    bool direct = false;
    float currentGains[10] = {};  // nine output slots and the doppler ratio
    int64_t startTime = 0;        // microseconds of the engine clock
    int32_t delayedStartFrames = 0;
    float pitch = 1.0f;
    float gainInEffect = 1.0f;
    float gain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = 3.4028235e38f;
    float rolloffFactor = 1.0f;
    ALvector position;
    ALvector velocity;
    ALvector direction;
    bool relative = false;
    bool looping = false;
    ALint distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t sampleOffset = 0;  // whole frames into the current buffer
    uint32_t fraction = 0;      // 14-bit fraction of a frame
    float dopplerFactor = 1.0f;
    BufferEntry* currentBuffer = nullptr;
    ALint sourceType = AL_UNDETERMINED;
    float dopplerRatio = 1.0f;
};

struct ALCcontext {
    explicit ALCcontext(ALCdevice_struct* owner) : lock("ALC"), device(owner) {}
    ALCcontext(const ALCcontext&) = delete;
    ALCcontext& operator=(const ALCcontext&) = delete;

    ALenum lastError = AL_NO_ERROR;
    ALint distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    ALvector listenerPosition;
    ALvector listenerVelocity;
    ALvector listenerUp{0.0f, 1.0f, 0.0f};
    ALvector listenerAt{0.0f, 0.0f, -1.0f};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    uint32_t playMask = 1;
    CMutex lock;
    SourceEntry* sourceHead = nullptr;
    SourceEntry* sourceTail = nullptr;
    ALuint nextSourceName = 1;
    SourceEntry* freeSources = nullptr;  // linked through `next`
    BufferEntry* bufferHead = nullptr;
    BufferEntry* bufferTail = nullptr;
    ALuint nextBufferName = 1;
    ALCdevice_struct* device;
};

// A new context with the initial values above.
ALCcontext* ALCcontext_Create(ALCdevice_struct* device);
// Frees the context with every source and buffer it still holds (and the
// data of buffers that own theirs). Nothing may use its names afterwards;
// freeing them here is what keeps a layer that is closed and opened again
// (a second run in one process) from leaking every record of the first.
void ALCcontext_Destroy(ALCcontext* context);
// Always true. The mixing thread reads the current context at every block.
bool ALCcontext_MakeCurrent(ALCcontext* context);
ALCcontext* ALCcontext_GetCurrent();
ALCdevice_struct* ALCcontext_GetDevice(ALCcontext* context);

// Records a failing call's code in the context (when there is one) and in
// the pending-error slot that `alGetError` reads.
void ALCcontext_SetError(ALCcontext* context, ALenum error);

// Holds the current context's lock for a scope; `context` is null when there
// is no current context, and then nothing is locked.
class ALContextLock {
public:
    ALContextLock();
    ~ALContextLock();
    ALContextLock(const ALContextLock&) = delete;
    ALContextLock& operator=(const ALContextLock&) = delete;

    ALCcontext* const context;
};

// Lookups by name; null for 0 or a name no record of the context has.
SourceEntry* ALCcontext_FindSource(ALCcontext* context, ALuint name);
BufferEntry* ALCcontext_FindBuffer(ALCcontext* context, ALuint name);

// The one place that changes which buffer a source plays, so that the
// buffers' in-use counts stay right.
void SourceEntry_SetCurrentBuffer(SourceEntry* source, BufferEntry* buffer);
