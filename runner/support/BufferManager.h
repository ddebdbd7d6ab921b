#pragma once
// The buffer table: scripts hold buffer indexes, small integers into one
// engine-wide table of buffer objects. Freed slots are reused lowest first;
// the table grows to twice its length (32 slots the first time) and never
// shrinks. Only slot allocation is locked ("Buffer_Alloc"), so buffers may
// be created from another thread; everything else is main-thread only.

#include <cstdint>

#include "runner/support/IBuffer.h"

// A new fixed, grow, wrap, fast or vbuffer buffer's index. Another kind
// raises the fatal "Unknown buffer type, ..." and gives -1.
int32_t Buffer_Create(int64_t size, int32_t kind, int32_t alignment);
// Takes over an existing block as a fixed buffer of that size, all of it
// counted as written.
int32_t Buffer_CreateFromMemory(void* memory, int64_t size, bool owns);
// Puts an existing buffer object into a new slot (the table owns it then).
int32_t Buffer_Adopt(IBuffer* buffer);
// The buffer at an index, or null.
IBuffer* Buffer_GetByIndex(int32_t index);
// Destroys the buffer at the index (if any) and empties the slot.
void Buffer_Free(int32_t index);
// Frees every buffer (shut-down).
void Buffer_FreeAll();
// `IBuffer::WriteArray` / `IBuffer::Write` by index; a bad index raises
// "Illegal Buffer Index %d" and gives -1.
int32_t Buffer_WriteBytes(int32_t index, const void* data, int64_t count);
int32_t Buffer_WriteValue(int32_t index, int32_t type, const RValue& value);
int32_t Buffer_CountInUse();
// The bytes of a buffer and its used size; null (and 0) for an index that
// names no buffer.
const uint8_t* Buffer_Bytes(int32_t index, uint32_t* usedSize);

