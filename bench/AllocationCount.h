#pragma once
// Counts the allocations of the calling thread while `AllocationCount_On`
// is set: the benches that promise no allocation in a steady state read it
// around the measured work. AllocationCount.cpp replaces malloc, calloc and
// realloc for the whole program, so it is linked only into those benches.

extern thread_local bool AllocationCount_On;
extern thread_local long AllocationCount_Seen;
