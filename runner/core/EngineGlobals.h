#pragma once
// The process-wide tables that exist before the program's entry point.
//
// They are constructed during static initialisation in one fixed order, so
// that every subsystem starts from the same state, and destroyed at exit in
// the reverse order (the shut-down sequence has emptied them by then). Each
// row of the list in EngineGlobals.cpp names one global and the calls that
// construct and destroy it; a subsystem adds its row when it is built.
// Memory for these tables comes from the memory manager, which is usable
// before the entry point.

#include <cstdint>

// True once the list has been constructed. The entry point asks it, which
// also keeps the construction in the linked program.
bool EngineGlobals_Constructed();

// The number of globals constructed, and the name of the i-th in
// construction order (null outside the list).
int32_t EngineGlobals_Count();
const char* EngineGlobals_Name(int32_t index);
