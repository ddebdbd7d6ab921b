/*
 * Keeps the table that maps script-visible integer indexes to heap-allocated buffer objects.
 * Creation builds a buffer of the requested kind and stores it in the lowest empty slot. Lookups,
 * frees and by-index writes then reach it by that index. A slot is null once its buffer is freed
 * and can be reused by the next creation. The table owns every buffer in it, and Buffer_FreeAll
 * deletes them all.
 */
#include "runner/support/BufferManager.h"

#include <vector>

#include "runner/core/Error.h"
#include "runner/core/Mutex.h"
#include "runner/core/NoDestructor.h"

namespace {

// Emptied by Buffer_FreeAll in the shut-down, never at exit.
NoDestructor<std::vector<IBuffer*>> g_bufferStorage;
// The vector lives inside NoDestructor and is reached through this reference, so it is not
// destroyed when the program exits.
std::vector<IBuffer*>& g_buffers = *g_bufferStorage;
CMutex g_tableLock;

int32_t AllocSlot(IBuffer* buffer)
{
    g_tableLock.Init("Buffer_Alloc");
    g_tableLock.Lock();
    size_t slot = 0;
    // Finds the lowest null slot. For example, with slots 0 to 31 all filled, no null is found,
    // the table grows to 64 slots, and the new buffer goes into slot 32.
    while (slot < g_buffers.size() && g_buffers[slot] != nullptr)
        ++slot;
    if (slot == g_buffers.size())
        g_buffers.resize(g_buffers.empty() ? 32 : g_buffers.size() * 2, nullptr);
    g_buffers[slot] = buffer;
    g_tableLock.Unlock();
    return int32_t(slot);
}

}  // namespace

int32_t Buffer_Create(int64_t size, int32_t kind, int32_t alignment)
{
    switch (kind) {
    // Fast buffers get their own class. The four other accepted kinds share Buffer_Standard and
    // differ only in the kind value passed in.
    case BUFFER_KIND_FAST: return AllocSlot(new Buffer_Fast(size, kind, alignment));
    case BUFFER_KIND_FIXED:
    case BUFFER_KIND_GROW:
    case BUFFER_KIND_WRAP:
    case BUFFER_KIND_VBUFFER: return AllocSlot(new Buffer_Standard(size, kind, alignment));
    default:
        Error_Raise("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                    "buffer_vbuffer");
        return -1;
    }
}

int32_t Buffer_CreateFromMemory(void* memory, int64_t size, bool owns)
{
    auto* buffer = new Buffer_Standard();
    buffer->WrapMemory(memory, size, BUFFER_KIND_FIXED, 1, owns);
    buffer->usedSize = buffer->size;
    return AllocSlot(buffer);
}

int32_t Buffer_Adopt(IBuffer* buffer) { return buffer != nullptr ? AllocSlot(buffer) : -1; }

IBuffer* Buffer_GetByIndex(int32_t index)
{
    // Negative and too-large indexes give null, and so does a freed slot.
    return index >= 0 && size_t(index) < g_buffers.size() ? g_buffers[size_t(index)] : nullptr;
}

void Buffer_Free(int32_t index)
{
    if (index < 0 || size_t(index) >= g_buffers.size())
        return;
    // The slot is left null rather than removed, so the indexes of other buffers never shift.
    // Unlike allocation, this runs without the lock.
    delete g_buffers[size_t(index)];
    g_buffers[size_t(index)] = nullptr;
}

void Buffer_FreeAll()
{
    for (IBuffer*& buffer : g_buffers) {
        delete buffer;
        buffer = nullptr;
    }
    g_buffers.clear();
    // Clearing alone would keep the storage, so shrink_to_fit is also called to release it.
    g_buffers.shrink_to_fit();
}

int32_t Buffer_WriteBytes(int32_t index, const void* data, int64_t count)
{
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Error_Raise("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteArray(BUFFER_U8, data, count);
}

int32_t Buffer_WriteValue(int32_t index, int32_t type, const RValue& value)
{
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Error_Raise("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(type, value);
}

int32_t Buffer_CountInUse()
{
    int32_t count = 0;
    for (const IBuffer* buffer : g_buffers)
        count += buffer != nullptr ? 1 : 0;
    return count;
}

const uint8_t* Buffer_Bytes(int32_t index, uint32_t* usedSize)
{
    const IBuffer* buffer = Buffer_GetByIndex(index);
    *usedSize = buffer != nullptr ? uint32_t(buffer->usedSize) : 0;
    return buffer != nullptr ? buffer->data : nullptr;
}
