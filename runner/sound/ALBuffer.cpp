// Buffer calls of the sound layer.
#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/ALFormat.h"

namespace {

// The formats a buffer may hold; the multichannel ones exist only as device
// formats.
constexpr ALenum kBufferFormats[] = {
    AL_FORMAT_MONO8,          AL_FORMAT_MONO16,          AL_FORMAT_STEREO8,
    AL_FORMAT_STEREO16,       AL_FORMAT_MONO_FLOAT32,    AL_FORMAT_STEREO_FLOAT32,
    AL_FORMAT_MONO_DOUBLE_EXT, AL_FORMAT_STEREO_DOUBLE_EXT,
};

// A linear scan of the eight formats above. Any other value, including the multichannel formats
// that ALFormat still has layouts for, makes `alBufferData` answer AL_INVALID_ENUM.
bool IsBufferFormat(ALenum format)
{
    for (ALenum known : kBufferFormats) {
        if (known == format) return true;
    }
    return false;
}

// Adds the buffer at the tail of the context's doubly linked list. The buffer's own `next` is not
// reset, so it must already be null, as it is for a freshly constructed entry.
void AppendBuffer(ALCcontext* context, BufferEntry* buffer)
{
    buffer->previous = context->bufferTail;
    if (context->bufferTail != nullptr)
        context->bufferTail->next = buffer;
    else
        context->bufferHead = buffer;
    context->bufferTail = buffer;
}

// Patches the neighbours, or the head and tail when the buffer sits at an end. The buffer's own
// links are left as they were; its only caller deletes it right afterwards.
void UnlinkBuffer(ALCcontext* context, BufferEntry* buffer)
{
    if (buffer->previous != nullptr)
        buffer->previous->next = buffer->next;
    else
        context->bufferHead = buffer->next;
    if (buffer->next != nullptr)
        buffer->next->previous = buffer->previous;
    else
        context->bufferTail = buffer->previous;
}

}  // namespace

// Names come from a counter that only grows, starting at 1, so a deleted buffer's name is not
// handed out again in the same context. Without a current context or with a null array nothing is
// written and no error is set; an `n` of zero or less makes nothing.
void alGenBuffers(ALsizei n, ALuint* names)
{
    ALContextLock lock;
    ALCcontext* context = lock.context;
    if (context == nullptr || names == nullptr) return;
    for (ALsizei i = 0; i < n; ++i) {
        BufferEntry* buffer = new BufferEntry;
        // Example: the first call with n = 2 on a new context answers 1 and 2 and leaves the
        // counter at 3.
        buffer->name = context->nextBufferName++;
        AppendBuffer(context, buffer);
        names[i] = buffer->name;
    }
}

// Unknown names and busy buffers are skipped without an error, and the rest of the names are still
// processed.
void alDeleteBuffers(ALsizei n, const ALuint* names)
{
    ALContextLock lock;
    ALCcontext* context = lock.context;
    if (context == nullptr || names == nullptr) return;
    for (ALsizei i = 0; i < n; ++i) {
        BufferEntry* buffer = ALCcontext_FindBuffer(context, names[i]);
        // A buffer that a source still plays or holds in its queue stays,
        // since the mixing thread may read it at any moment.
        if (buffer == nullptr || buffer->inUseCount != 0) continue;
        UnlinkBuffer(context, buffer);
        // The sample bytes are freed only after `alBufferOwnData` has marked them; otherwise they
        // remain the caller's memory.
        if (buffer->flags & BufferFlag_OwnsData) MemoryManager_Free(const_cast<uint8_t*>(buffer->data));
        MemoryManager_Free(buffer->debugName);
        delete buffer;
    }
}

// Answers 1 only for a non-zero name in the current context's buffer list, and 0 without a current
// context; it never sets an error.
ALboolean alIsBuffer(ALuint name)
{
    ALContextLock lock;
    return ALCcontext_FindBuffer(lock.context, name) != nullptr ? 1 : 0;
}

// The checks run in a fixed order and the first failure wins: unknown name, then a bad size, busy
// buffer or null data, then an unknown format, then a size that is not whole frames. On any
// failure the buffer keeps its previous contents.
void alBufferData(ALuint name, ALenum format, const void* data, ALsizei size, ALsizei frequency)
{
    ALContextLock lock;
    BufferEntry* buffer = ALCcontext_FindBuffer(lock.context, name);
    if (buffer == nullptr) {
        ALCcontext_SetError(lock.context, AL_INVALID_NAME);
        return;
    }
    // Missing bytes are refused too: the mixer would read through the null
    // pointer as soon as the buffer played.
    if (size <= 0 || buffer->inUseCount != 0 || data == nullptr) {
        ALCcontext_SetError(lock.context, AL_INVALID_VALUE);
        return;
    }
    if (!IsBufferFormat(format)) {
        ALCcontext_SetError(lock.context, AL_INVALID_ENUM);
        return;
    }
    // Every format that passed `IsBufferFormat` has a row in ALFormat, so this is never 0 and the
    // division below is defined. Example: AL_FORMAT_STEREO16 gives 2 × 2 = 4 bytes a frame, and a
    // size of 4410 is refused because it leaves 2 bytes over.
    const int frameSize = ALformat_BytesPerSample(format) * ALformat_Channels(format);
    if (size % frameSize != 0) {
        ALCcontext_SetError(lock.context, AL_INVALID_VALUE);
        return;
    }
    // Only the pointer is kept, no bytes are copied: the caller's memory has to outlive the buffer
    // unless ownership is passed with `alBufferOwnData`. The frequency is stored as given, even
    // when it is 0 or negative.
    buffer->data = static_cast<const uint8_t*>(data);
    buffer->format = format;
    buffer->size = size;
    buffer->frequency = frequency;
    buffer->frameSize = frameSize;
    // Example: 44100 bytes of MONO16 give 22050 frames.
    buffer->length = static_cast<uint32_t>(size / frameSize);
    // `SetSourceBuffer` starts a source at this frame, so it goes back to 0; an old value could
    // lie past the new length.
    buffer->loopStart = 0;
}

// The destination is checked before the name, so a null destination with an unknown name reports
// AL_INVALID_VALUE.
void alGetBufferi(ALuint name, ALenum param, ALint* value)
{
    ALContextLock lock;
    if (value == nullptr) {
        ALCcontext_SetError(lock.context, AL_INVALID_VALUE);
        return;
    }
    BufferEntry* buffer = ALCcontext_FindBuffer(lock.context, name);
    if (buffer == nullptr) {
        ALCcontext_SetError(lock.context, AL_INVALID_NAME);
        return;
    }
    switch (param) {
    case AL_FREQUENCY: *value = buffer->frequency; break;
    // Derived from the format rather than stored, e.g. 16 for MONO16 and 64 for the double
    // formats.
    case AL_BITS: *value = ALformat_BytesPerSample(buffer->format) * 8; break;
    case AL_CHANNELS: *value = ALformat_Channels(buffer->format); break;
    case AL_SIZE: *value = buffer->size; break;
    default: ALCcontext_SetError(lock.context, AL_INVALID_ENUM); break;
    }
}

// The data will then be freed with `MemoryManager_Free`, so it has to come from that allocator.
// The flag is never cleared, so bytes handed over by a later `alBufferData` count as owned too. An
// unknown name is ignored without an error.
void alBufferOwnData(ALuint name)
{
    ALContextLock lock;
    BufferEntry* buffer = ALCcontext_FindBuffer(lock.context, name);
    if (buffer != nullptr) buffer->flags |= BufferFlag_OwnsData;
}

// The old copy is freed before the new one is made with `VM_CopyString`; an unknown name is
// ignored without an error.
void alBufferDebugName(ALuint name, const char* text)
{
    ALContextLock lock;
    BufferEntry* buffer = ALCcontext_FindBuffer(lock.context, name);
    if (buffer == nullptr) return;
    MemoryManager_Free(buffer->debugName);
    buffer->debugName = VM_CopyString(text);
}
