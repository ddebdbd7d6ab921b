#pragma once
// What the interpreter offers the debugger link and error reports: the
// listing of byte code, breakpoints, the mapping from a code offset to its
// source line, and the script call stack.

#include <cstdint>

class VMBuffer;
struct tagIConsole;
struct RValue;
class CInstance;

// "-trace": each run and in-frame call writes the entry's name.
extern bool VM_TraceEnabled;
// The debug command's "BadRefsIgnore": a call of a value that holds no
// function is passed over instead of raising an error.
extern bool Debug_IgnoreBadRefs;

// The debugger's step in progress: -1 none, 0 into, 1 over, 2 out. The
// debugger sets it; the stepping loop reads it before each instruction.
extern int32_t Debug_StepMode;
inline bool Debug_StepRequested() { return Debug_StepMode >= 0; }

// ---- the debugger link ----------------------------------------------------------
// The link stands above the interpreter and reads its frames. What the
// interpreter must know of the link is data the link writes here; what it
// must tell the link goes through `VMDebuggerCalls`, on rare paths only (a
// breakpoint or step reached, long-running byte code), never per
// instruction of the decoded loop.

// The link's debug server is open / a debugger has passed its handshake.
extern bool VM_DebugServerOpen;
extern bool VM_DebuggerConnected;

// What the interpreter tells the link. The start-up gives all of them once
// (`VM_SetDebuggerCalls`) and refuses to start a game without them.
struct VMDebuggerCalls {
    // Keeps the open server served from long-running byte code.
    void (*service)();
    // Whether the breakpoint at `address` stops the game (its condition).
    bool (*breakpointStops)(const uint32_t* address);
    // Byte code stopped at a breakpoint or a step: holds the game while a
    // debugger is connected.
    void (*stop)();
};
void VM_SetDebuggerCalls(const VMDebuggerCalls& calls);
// True when every call has been given.
bool VM_DebuggerCallsGiven();
// The interpreter's side of those calls: the service only while the
// server is open; the other two only where the link armed a breakpoint or
// asked for a step.
void VM_ServiceDebugger();
bool VM_DebuggerBreakpointStops(const uint32_t* address);
void VM_StopForDebugger();

// True while a connected debugger has a breakpoint set or a step under
// way: byte code then runs in the stepping loop, which sees breakpoints and
// steps. An idle debugger leaves the decoded loop running, which services
// the link from its branch count.
bool VM_DebuggerRunning();
// The stepping loop counts its instructions: every 20,000 the link is
// serviced when it has waited long enough.
constexpr int32_t VM_DEBUGGER_SERVICE_INSTRUCTIONS = 20000;
void VM_CountForDebugger();

// Writes the listing of a whole buffer to the console; `name` is the
// entry's name, which local variable names are looked up by.
void VM_Disassemble(const char* name, const VMBuffer* buffer, tagIConsole* console);

// The text of string constant `index` of the data file's string table, or
// null when the index or its entry lies outside the file.
const char* VM_StringConstant(int32_t index, int32_t* length = nullptr);

// ---- breakpoints ---------------------------------------------------------------

constexpr int32_t VM_BREAKPOINT_SLOTS = 256;
struct VMBreakpoint {
    void* data;          // a record that may carry a condition; null when none
    uint32_t* address;   // the instruction word; null: a free slot
    uint32_t savedWord;  // the word the break word replaces while armed
};
extern VMBreakpoint VM_Breakpoints[VM_BREAKPOINT_SLOTS];

// Frees every slot and resets the stepping loop's instruction counter.
void Debug_ClearBreakpoints();
// Frees the slot set at `address`; nothing when none is.
void Debug_RemoveBreakpoint(const uint32_t* address);
// Sets a breakpoint in a free slot; false when all are taken.
bool Debug_AddBreakpoint(uint32_t* address);
// Writes the break word over every set address, or the saved words back.
void Debug_ArmBreakpoints();
void Debug_DisarmBreakpoints();

// The link's arming: as above, unless a restart suspended it; disarming
// writes the saved words back. Byte code that stops at a breakpoint runs
// its own instruction disarmed.
void Debug_ArmLinkBreakpoints();
void Debug_DisarmLinkBreakpoints();
bool Debug_LinkBreakpointsArmed();
// The restart command suspends arming until the restarted game begins
// (`Run_BreakpointsSuspended`, core/MainState.h).
void Debug_SuspendBreakpoints();
// The main loop, right before a restarted game begins: arms again while
// the server is open.
void Debug_ResumeBreakpoints();

// ---- stepping -------------------------------------------------------------------

struct VMFrame;

// Step into (0), over (1) or out (2) from where the byte code stands, and
// let the game go on.
void Debug_Step(int32_t mode);
// Forgets the step's reference place (pause, resume).
void Debug_ClearStepReference();
// Ends any step in progress (the debugger went).
void Debug_EndStepping();
// The stepping loop's check before the instruction at byte offset `at`:
// true when the step stops there (the step then ends). Lines: an entry with
// a line table from the debug file steps by source line (by table entry
// when the file has no source text for it); an entry without one steps by
// instructions, each its own line.
bool Debug_StepStops(const VMFrame* frame, int32_t at);

// ---- source lines ---------------------------------------------------------------

// A line table entry: a byte offset in the code and a character position in
// the source text.
struct VMLineEntry {
    uint32_t offset;
    uint32_t position;
};

// The last entry whose offset is not above `offset`; null without a table,
// with an empty one or when the first entry lies above it.
const VMLineEntry* VM_FindLineEntry(const VMBuffer* lineTable, int32_t offset);
// The 1-based line of an entry in the text ("#line" directives honoured),
// or -1. With `outName`, the directive's name in a new memory-manager block
// (the caller frees it) when a directive decided the line.
int32_t VM_GetSourceLineNumber(const VMLineEntry* entry, const char* text, char** outName);
// The entry's line of text, in a static 256-byte buffer;
// "<unknown source line>" for a null entry.
const char* VM_GetSourceLineText(const VMLineEntry* entry, const char* text);

// The built-in `debug_get_callstack`.
void F_DebugGetCallstack(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
