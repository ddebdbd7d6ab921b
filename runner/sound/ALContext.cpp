/*
 * Keeps the process-wide current context and pending error, creates and tears down contexts, and
 * supplies the lock guard, the name lookups and the in-use bookkeeping that the buffer and source
 * calls build on. Each public call constructs an `ALContextLock`, which reads the current context
 * once and holds its lock for the scope, then finds records by walking that context's lists. A
 * failure is recorded both in the context and in one global slot that `alGetError` empties.
 */
#include "runner/sound/ALContext.h"

#include <atomic>

#include "runner/core/MemoryManager.h"
#include "runner/sound/AL.h"

// `BufferEntry_DebugName` answers this for any buffer whose own name is null.
const char* const BufferEntry_DefaultDebugName = "test";

namespace {

// The mixing thread reads it at every block while the main thread may swap
// it, hence atomic; it is still one plain process-wide slot.
std::atomic<ALCcontext*> g_CurrentContext{nullptr};

// Written by whichever thread made the failing call and read by the engine
// after its own calls; atomic only so that concurrent writers are defined.
std::atomic<ALenum> g_PendingError{AL_NO_ERROR};

// The same freeing steps as `alDeleteBuffers`, but without its in-use check, because the whole
// context goes at once.
void FreeBuffer(BufferEntry* buffer)
{
    if (buffer->flags & BufferFlag_OwnsData)
        MemoryManager_Free(const_cast<uint8_t*>(buffer->data));
    MemoryManager_Free(buffer->debugName);
    delete buffer;
}

}  // namespace

ALCcontext* ALCcontext_Create(ALCdevice_struct* device)
{
    return new ALCcontext(device);
}

// Active sources, recycled sources and buffers are freed in that order; a null context is a no-op.
void ALCcontext_Destroy(ALCcontext* context)
{
    if (context == nullptr) return;
    for (SourceEntry* source = context->sourceHead; source != nullptr;) {
        SourceEntry* next = source->next;
        delete source;
        source = next;
    }
    // Recycled sources are chained only through `next`, so this walk reaches each of them exactly
    // once.
    for (SourceEntry* source = context->freeSources; source != nullptr;) {
        SourceEntry* next = source->next;
        delete source;
        source = next;
    }
    for (BufferEntry* buffer = context->bufferHead; buffer != nullptr;) {
        BufferEntry* next = buffer->next;
        FreeBuffer(buffer);
        buffer = next;
    }
    delete context;
}

bool ALCcontext_MakeCurrent(ALCcontext* context)
{
    // The release store pairs with the acquire load in `ALCcontext_GetCurrent`: a thread that sees
    // the new pointer also sees every field written into the context before the switch. Null is
    // accepted and leaves no context current.
    g_CurrentContext.store(context, std::memory_order_release);
    return true;
}

ALCcontext* ALCcontext_GetCurrent()
{
    return g_CurrentContext.load(std::memory_order_acquire);
}

ALCdevice_struct* ALCcontext_GetDevice(ALCcontext* context)
{
    return context ? context->device : nullptr;
}

// With a null context only the global slot changes, so a failure in a call made without a current
// context still reaches `alGetError`.
void ALCcontext_SetError(ALCcontext* context, ALenum error)
{
    if (context != nullptr) context->lastError = error;
    g_PendingError.store(error, std::memory_order_relaxed);
}

ALenum alGetError()
{
    // Reads and clears in one atomic step, so a second call right after answers AL_NO_ERROR. Only
    // the latest code survives: two failures in a row leave just the second.
    return g_PendingError.exchange(AL_NO_ERROR, std::memory_order_relaxed);
}

// The context is read once and kept, so the destructor unlocks the same context even if another
// thread switches the current one in between.
ALContextLock::ALContextLock() : context(ALCcontext_GetCurrent())
{
    if (context != nullptr) context->lock.Lock();
}

ALContextLock::~ALContextLock()
{
    if (context != nullptr) context->lock.Unlock();
}

SourceEntry* ALCcontext_FindSource(ALCcontext* context, ALuint name)
{
    // Name 0 never matches, because both name counters start at 1; each lookup walks the list from
    // its head, so its cost grows with the list.
    if (context == nullptr || name == 0) return nullptr;
    for (SourceEntry* source = context->sourceHead; source != nullptr; source = source->next) {
        if (source->name == name) return source;
    }
    return nullptr;
}

BufferEntry* ALCcontext_FindBuffer(ALCcontext* context, ALuint name)
{
    if (context == nullptr || name == 0) return nullptr;
    for (BufferEntry* buffer = context->bufferHead; buffer != nullptr; buffer = buffer->next) {
        if (buffer->name == name) return buffer;
    }
    return nullptr;
}

// Setting the buffer a source already has changes nothing, so repeated sets cannot inflate the
// count. Example: switching from A to B takes A from 1 to 0 and B from 0 to 1.
void SourceEntry_SetCurrentBuffer(SourceEntry* source, BufferEntry* buffer)
{
    if (source->currentBuffer == buffer) return;
    if (source->currentBuffer != nullptr) --source->currentBuffer->inUseCount;
    source->currentBuffer = buffer;
    if (buffer != nullptr) ++buffer->inUseCount;
}
