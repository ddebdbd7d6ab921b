#pragma once
// The engine's one allocator.
//
// Every allocation names its size, the source file and line that ask, and
// whether the block is to be zeroed. Sizes up to 512 bytes (and exactly
// 16,384) come from fixed-size pools whose cells carry no header; everything
// else is a tracked block: a process-heap allocation with a 32-byte header in
// front of the pointer handed out, counted in the running totals. A failed
// allocation is fatal through the out-of-memory handler.
//
// The manager also owns the value lock (`MemoryManager_Lock`), which guards
// string and array holders and the variable storage of script objects. It is
// independent of the allocator's own lock.

#include <cstddef>
#include <cstdint>

class CBucketBase;

// Size 0 gives null. A request that cannot be served raises the error
// "Memory allocation failed: ..." and gives null.
void* MemoryManager_Alloc(uint32_t size, const char* file, int line, bool clear);
// `alignment` is a power of two. Size 0 gives null. The block is released by
// `MemoryManager_Free` like any other.
void* MemoryManager_AllocAligned(uint32_t size, uint32_t alignment, const char* file, int line,
                                 bool clear);
// Accepts pool cells, tracked blocks, aligned blocks and, as the last resort,
// memory of the process heap. Null is ignored.
void MemoryManager_Free(void* p);
// Only ever grows: a block at least `size` large comes back unchanged. A null
// pointer gives a new zeroed block. A pointer this manager did not hand out
// is reported on the main console and gives null (the block is untouched).
// On a failed grow the result is null and the old block stays valid.
void* MemoryManager_Realloc(void* p, uint32_t size, const char* file, int line);
// As `MemoryManager_Realloc`, for storage grown a little at a time: a block
// that has to move is given room in proportion to its size, so that growing
// by one record n times moves it O(log n) times instead of n. A first block
// (null `p`) is exactly `size`.
void* MemoryManager_Grow(void* p, uint32_t size, const char* file, int line);
// Reallocates the pointer held in `variable` and stores the result back. A
// failed grow leaves the variable holding the old, still valid block.
template <typename T>
T* MemoryManager_ReallocPtr(T*& variable, uint32_t size, const char* file, int line)
{
    void* grown = MemoryManager_Realloc(static_cast<void*>(variable), size, file, line);
    if (grown != nullptr || size == 0)
        variable = static_cast<T*>(grown);
    return static_cast<T*>(grown);
}

// True for a tracked block, directly or through the aligned-block marker.
bool MemoryManager_IsTracked(const void* p);
// Requested size of a tracked block (0 for anything else).
uint32_t MemoryManager_TrackedSize(const void* p);
// Bytes the block at `p` holds: its pool cell's size or its tracked size;
// 0 for anything else.
uint32_t MemoryManager_Capacity(void* p);

// The inner allocation under the allocator lock: a pool cell or a tracked
// block; null on failure, without calling the handler.
void* MemoryManager_AllocBlock(uint32_t size, const char* file, int line, bool clear);
// The pool choice; null when pools are off or no pool serves the size.
void* MemoryManager_BucketAlloc(uint32_t size, bool clear);
// The registered pool that owns the cell at `p`, or null.
CBucketBase* MemoryManager_FindBucket(const void* p);
// Enters a registered pool block [first, last] (byte addresses) in the block
// table.
void MemoryManager_RegisterBlock(uintptr_t first, uintptr_t last);

// The value lock: re-entrant; taken around changes of shared value storage.
void MemoryManager_Lock();
void MemoryManager_Unlock();
void MemoryManager_InitMutex();

// Turns the pools on.
void MemoryManager_EnableBuckets();

// Writes the tracked-byte total to the output console.
void MemoryManager_ReportTotal();
// Bytes held in tracked blocks and their number (pool cells are not counted).
uint32_t MemoryManager_TotalBytes();
uint32_t MemoryManager_TrackedBlocks();

// Hooks kept for their callers; they do nothing in this runner.
void MemoryManager_BeginLabel(const char* label);
void MemoryManager_EndLabel();
void MemoryManager_BlockHook();
void MemoryManager_MainLoopHook();
void MemoryManager_FrameTick();
void MemoryManager_LogEvent(const char* format, ...);

// Records that a pool's free list is corrupt (the first report wins).
void MemoryManager_FlagCorruption(void* cell, int blockSize, int cellSize);
bool MemoryManager_CorruptionFlagged();

// Runs before the entry point: installs `MemoryManager_OutOfMemory` for
// failed heap allocations and turns the pools on.
void MemoryManager_StaticInit();
// The process heap is exhausted: shows "Out of Memory!" (unless headless),
// prints the size to standard output and ends the process with code -1.
[[noreturn]] void MemoryManager_OutOfMemory(size_t size);
