#pragma once
// Breakpoints for the debugger: the breakpoint command, the interpreter's
// stop and the breakpoints' conditions, and the watches. The arming of the
// table and the step state are the interpreter's (vm/VMDebug.h), which
// reads them before instructions; the link writes them.
//
// A breakpoint address is a code handle plus a byte offset (see
// DebuggerHandles.h); it is accepted only when the entry's byte code passes
// the verifier and the offset is the start of one of its instructions.

#include <cstdint>

#include "runner/vm/VMDebug.h"

class DebugReader;
class DebugWriter;

// Command 9: uint32 n, then n entries {uint64 address, uint32 set flag,
// and in the new data format uint32 size and the condition's bytes}. False
// when the request ends early; entries whose address is refused are
// skipped with a line on the main console. The table is disarmed while it
// changes, so no break word is ever left behind.
bool Debug_SetBreakpoints(DebugReader& request);

// The interpreter stopped at a breakpoint or a step: holds the game while
// a debugger is connected; the table is disarmed meanwhile.
void Debug_StopInInterpreter();
// Whether the breakpoint at `address` stops the game: always without a
// condition (and in the old data format), else as its condition says.
bool Debug_BreakpointStops(const uint32_t* address);

// Command 10: per watch its id and the value its fragment left; a fragment
// that is refused or raises an error answers "Unable to evaluate". False
// when the request ends early.
bool Debug_ReadWatches(DebugReader& request, DebugWriter& reply);
