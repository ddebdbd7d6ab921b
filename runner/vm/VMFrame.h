#pragma once
// The interpreter's frame and run loop.
//
// `VM_ExecuteCode` runs one byte-code entry on a frame of its own: a 32 KB
// value stack from a pool, the arguments copied to its top, a locals
// object, and the loop over the buffer's prepared handlers. Scripts that
// byte code calls run inside the same frame and stack (see VMCalls.cpp):
// each call saves the caller's state in a call record below the callee's
// arguments. The stack grows towards lower addresses and holds typed
// values of the sizes of VMFormat.h, unaligned, so every access copies.
// Only the main thread runs byte code.

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/Code.h"

struct RValue;
struct VMInstruction;
struct VMTryRecord;
class CInstance;
class VXObjectBase;

struct VMFrame {
    VMFrame() = default;
    // A frame about to run `running` (whose byte code is `buffer`) from
    // `pc`, on the value stack `stackBlock` of `stackSize` bytes. Built from
    // its fields rather than cleared whole first: the compiler clears a
    // frame of only default members with a string store, whose start-up
    // costs a call from native code more than the rest of the set-up.
    VMFrame(uint8_t* stackBlock, int32_t stackSize, CCode* running, VMBuffer* buffer, int32_t pc)
        : stackBlock(stackBlock), code(buffer->code), buffer(buffer), stackSize(stackSize), pc(pc),
          codeSize(buffer->size), running(running)
    {
    }

    VMFrame* child = nullptr;
    VMFrame* outer = nullptr;
    uint8_t* stackBlock = nullptr;
    int32_t captureCount = 0;  // holders of `locals` besides the frame
    VXObjectBase* locals = nullptr;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    RValue* args = nullptr;  // the outermost function's arguments
    int32_t argc = 0;
    // The arguments of the outer frame's running function when this frame
    // began (the code that called out of byte code into this one); the
    // debugger lists them with the outer frame.
    RValue* outerArgs = nullptr;
    int32_t outerArgc = 0;
    const uint8_t* code = nullptr;
    uint8_t* callRecord = nullptr;  // the running function's record; its operands start below
    VMBuffer* buffer = nullptr;
    int32_t stackSize = 0;
    int32_t pc = 0;
    int32_t nextIndex = 0;
    int32_t callDepth = 0;
    int32_t codeSize = 0;
    int32_t currentOffset = 0;
    const VMInstruction* instructions = nullptr;
    int32_t* indexOfWord = nullptr;
    // The running function's code entry: its name and line table come from
    // it, its byte code is `buffer`.
    CCode* running = nullptr;
    // Set when the outermost function returned or the frame was stopped:
    // what is left on the stack is not the end of the code's to release.
    bool settled = false;
};

// The running function's name, as reports give it.
inline const char* VM_FrameName(const VMFrame* frame)
{
    return frame->running != nullptr && frame->running->text != nullptr ? frame->running->text : "";
}

// What a call saves of its caller, kept on the value stack just below the
// callee's arguments (so the caller's own arguments lie just above the
// caller's record). Everything else of the caller follows from its code
// entry. A move of the stack to a larger block moves the chain of callers'
// records with it (VM_EnsureStack). The outermost function's record saves
// nothing (its caller is null).
struct VMCallRecord {
    // The caller's instruction where it goes on (its byte offset is the
    // position the caller is at) and the caller's first instruction, which
    // its branches count from: a return needs neither looked up.
    const VMInstruction* next;
    const VMInstruction* base;
    uint8_t* callerRecord;
    int32_t argCount;  // the caller's argument count
    int32_t captureCount;
    CInstance* self;
    CInstance* other;
    CCode* running;
    VXObjectBase* locals;
    VMTryRecord* tryRecord;  // the function's innermost entered try block, or null
};
constexpr int32_t VM_CALL_RECORD_SIZE = int32_t(sizeof(VMCallRecord));

constexpr int32_t VM_STACK_CELL_SIZE = 32768;
constexpr int32_t VM_STACK_GROWTH = 16384;
// Room an in-frame call keeps free below the stack pointer.
constexpr int32_t VM_STACK_MARGIN = 1024;
// In-frame calls allowed at once; deeper recursion is reported as a stack
// overflow instead of eating the memory.
constexpr int32_t VM_MAX_CALL_DEPTH = 20000;

// The innermost running frame; null outside byte code.
extern VMFrame* VM_RunningFrame;
// The argument values and count of the function now running.
extern RValue* VM_ArgValues;
extern int32_t VM_ArgCount;
// The debugger's string table, set only while the debugger link runs a
// code fragment it sent: "push.ds N" pushes a copy of entry N. The
// verifier accepts "push.ds" only while a table is set and N names one of
// its entries, so the data file's own code never holds one.
extern const std::vector<std::string>* VM_DebugStrings;
// Entry `index` of that table; null without a table or past its end.
const char* VM_DebugString(int32_t index);
// Print a listing of each entry before it runs ("-vmtrace" is not wired:
// nothing sets it but tests).
extern bool VM_ListingEnabled;

// Runs a byte-code entry to its end. `locals` null asks for a fresh locals
// object; `args` are argc values, copied; `result` (may be null) receives
// the value left on top of the stack.
void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, RValue* result, VXObjectBase* locals,
                    int argc, RValue* args, int flag, VXObjectBase* argumentsObject);
// The loop over the decoded instructions.
void VM_RunFast(VMFrame* frame, RValue* result);
// The stepping loop: decodes each word afresh and dispatches by slot (the
// debugger's loop; tests call it directly).
void VM_RunLoop(VMFrame* frame, RValue* result, bool freeLocals);

// The interpreter's run-time error: a fatal report, then exit code 255 (or
// the end of a game started by another game). While errors are suppressed
// it only stops the frame.
[[gnu::format(printf, 2, 3)]] void VM_Error(VMFrame* frame, const char* format, ...);

// Room on the stack before an in-frame call: moves the stack to a larger
// block when less than `VM_STACK_MARGIN` bytes are left; returns the
// (possibly moved) stack pointer.
// `needed` bytes are asked for beyond the margin (the callee's deepest
// operand stack and its call record).
uint8_t* VM_EnsureStack(uint8_t* sp, VMFrame* frame, int32_t needed = 0);
// Leaves the innermost in-frame call without copying a result; answers
// the stack pointer just above the callee's arguments.
uint8_t* VM_ReturnFromCall(uint8_t* sp, VMFrame* frame);

// A new locals object of `count` unset slots, or null for none.
VXObjectBase* VM_CreateLocals(int32_t count);
void VM_FreeLocals(VXObjectBase* locals);

// Stack cells handed out and free (tests).
int32_t VM_StackCellsInUse();
