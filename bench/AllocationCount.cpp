/*
 * Replaces malloc, calloc and realloc for the whole program; each call bumps the calling thread's
 * count while that thread's flag is set, then passes the request to the C library's own entry
 * points.
 */
#include "AllocationCount.h"

#include <cstddef>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

// Thread-local, so allocations on other threads never reach a bench's count.
thread_local bool AllocationCount_On = false;
thread_local long AllocationCount_Seen = 0;

extern "C" void* malloc(size_t size)
{
    if (AllocationCount_On)
        ++AllocationCount_Seen;
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    if (AllocationCount_On)
        ++AllocationCount_Seen;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size)
{
    if (AllocationCount_On)
        ++AllocationCount_Seen;
    return __libc_realloc(block, size);
}
