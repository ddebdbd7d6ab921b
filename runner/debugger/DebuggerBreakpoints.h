#pragma once
// Breakpoints and stepping for the debugger: the breakpoint command, the
// arming of the table around the link's service, the step command and the
// interpreter's step check.
//
// A breakpoint address is a code handle plus a byte offset (see
// DebuggerHandles.h); it is accepted only when the entry's byte code passes
// the verifier and the offset is the start of one of its instructions.
// Lines: an entry with a line table from the debug file steps by source
// line (by table entry when the file has no source text for it); an entry
// without one steps by instructions, each its own line.

#include <cstdint>

#include "runner/vm/VMDebug.h"

class DebugReader;
class DebugWriter;
struct VMFrame;

// Arming writes the break word over every set address (unless a restart
// suspended it); disarming writes the saved words back.
void Debug_ArmLinkBreakpoints();
void Debug_DisarmLinkBreakpoints();
bool Debug_LinkBreakpointsArmed();
// The restart command suspends arming until the restarted game begins
// (`Run_BreakpointsSuspended`, core/MainState.h).
void Debug_SuspendBreakpoints();
// The main loop, right before a restarted game begins.
void Debug_ResumeBreakpoints();

// Command 9: uint32 n, then n entries {uint64 address, uint32 set flag,
// and in the new data format uint32 size and the condition's bytes}. False
// when the request ends early; entries whose address is refused are
// skipped with a line on the main console. The table is disarmed while it
// changes, so no break word is ever left behind.
bool Debug_SetBreakpoints(DebugReader& request);

// The step in progress is `Debug_StepMode` (vm/VMDebug.h), which the
// interpreter reads before each instruction of its stepping loop.

// Command 6: step into (0), over (1) or out (2) from where the byte code
// stands, and let the game go on.
void Debug_Step(int32_t mode);
// Forgets the step's reference place (pause, resume).
void Debug_ClearStepReference();
// Ends any step in progress (the debugger went).
void Debug_EndStepping();

// The interpreter's step check before the instruction at byte offset `at`:
// true when the step stops there (the step then ends).
bool Debug_StepStops(const VMFrame* frame, int32_t at);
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
