#pragma once
// The interpreter's handlers and the small stack helpers they share.
// Internal to runner/vm/.
//
// The handler table is the interpreter's own dispatch: one entry per slot
// of the opcode's low five bits. `VMBuffer::Prepare` decodes each
// instruction of a buffer once (its handler, its operand, where it ends and
// for the common typed cases an operation the run loop does itself), so the
// run loop never decodes an opcode.

#include <cstdint>
#include <cstring>

#include "runner/core/Value.h"
#include "runner/vm/VMFormat.h"
#include "runner/vm/VMFrame.h"

// ---- unaligned stack access --------------------------------------------------

template <class T>
inline T VM_Load(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class T>
inline void VM_Store(uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

inline RValue VM_LoadValue(const uint8_t* at)
{
    RValue value;
    std::memcpy(static_cast<void*>(&value), at, sizeof value);
    return value;
}

// Moves a value into `to`, which holds nothing to release, bit for bit:
// the reference `from` carries passes on, none is taken (a plain
// assignment would take one more).
inline void VM_MoveValue(RValue* to, const RValue& from)
{
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(&from), sizeof from);
}

inline void VM_StoreValue(uint8_t* at, const RValue& value)
{
    std::memcpy(at, static_cast<const void*>(&value), sizeof value);
}

// A copy of a value that lives in a temporary (a value read off the stack):
// it takes its own reference and passes the collector's write barrier, but
// never becomes an array's owner, since the temporary is gone once the
// instruction ends; the owner stays with a variable.
inline RValue VM_CopyValue(const RValue& from)
{
    RValue copy;
    std::memcpy(static_cast<void*>(&copy), static_cast<const void*>(&from), sizeof copy);
    Value_TakeReference(&copy);
    if (Value_Kind(&copy) == VALUE_OBJECT && copy.pObject != nullptr)
        Value_ObjectCopied(copy.pObject);
    return copy;
}

// An array read through the temporary `temporary` does not keep it as owner.
inline void VM_ForgetTemporaryOwner(const RValue* temporary)
{
    if (Value_Kind(temporary) == VALUE_ARRAY && temporary->pArray != nullptr && temporary->pArray->owner == temporary)
        temporary->pArray->owner = nullptr;
}

inline uint8_t* VM_PushNumber(uint8_t* sp, double number)
{
    RValue value;
    value.val = number;
    value.flags = 0;
    value.kind = VALUE_NUMBER;
    sp -= 16;
    VM_StoreValue(sp, value);
    return sp;
}

// ---- string handles ------------------------------------------------------------

// String values on the stack are 4-byte handles of `RefString`s, so that
// byte code keeps the sizes it counts with. Handle 0 is the null string.
// A handle carries one reference of its string.
uint32_t VM_StringHandle(RefString* string);
// A reference of the shared holder of string-table entry `index` (a new
// empty string for an index the table lacks).
RefString* VM_ConstantString(int32_t index);
// The string behind a handle without taking it off the table.
RefString* VM_StringAt(uint32_t handle);
// Takes the string off the table: the caller now holds its reference.
RefString* VM_TakeString(uint32_t handle);
// Takes the string off the table and drops its reference.
void VM_DropString(uint32_t handle);
// A frame's handles: `VM_StringsEnterFrame` answers the new frame's depth,
// and `VM_StringsLeaveFrame` drops every handle made at that depth or deeper
// that is still in use.
int32_t VM_StringsEnterFrame();
void VM_StringsLeaveFrame(int32_t depth);
// Handles in use (tests).
int32_t VM_StringHandlesInUse();

// ---- handlers --------------------------------------------------------------------

uint8_t* VM_Push(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_PushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_PushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_PushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_PushImmediate(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Pop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_PopLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_PopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Dup(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Conv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_ConvIntToValue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Mul(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Div(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Rem(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Mod(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Add(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Sub(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_And(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Or(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Xor(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Shl(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Shr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Neg(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Not(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Set(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Branch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_BranchTrue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_BranchFalse(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Call(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_CallBuiltinFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_CallScriptFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_PushEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_PopEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Ret(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_Exit(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// The 32 slots.
extern const VMHandler VM_HandlerTable[32];

// ---- decoded instructions ------------------------------------------------------

// What the run loop does with an instruction. The typed cases that cannot
// fail run inside the loop itself; everything else calls the bound handler.
enum VMFastOp : uint8_t {
    VMF_HANDLER = 0,  // call `handler`
    VMF_END,          // the spare entry past the code
    VMF_PUSH4,        // push `operand`'s low 4 bytes
    VMF_PUSH8,        // push `operand`'s 8 bytes
    VMF_PUSH_ARG,     // push argument `operand` of the running function
    VMF_PUSH_LOCAL,   // push locals slot `operand` when it holds a number
    VMF_DUP_V,        // duplicate the number value on top
    VMF_DUP4,         // duplicate the 4 bytes on top
    VMF_POP4,         // drop 4 bytes that hold no reference
    VMF_POP_V,        // drop a value
    VMF_CONV_IV,      // int to a number value
    VMF_CONV_VI,      // a number value to an int
    VMF_ADD_II,
    VMF_SUB_II,
    VMF_MUL_II,
    VMF_ADD_DD,
    VMF_SUB_DD,
    VMF_MUL_DD,
    VMF_ADD_VV,       // two number values; other kinds call the handler
    VMF_SUB_VV,
    VMF_SET_II,       // comparison kind `operand` of two ints
    VMF_SET_DD,       // of two doubles
    VMF_B,            // to the instruction at position `operand`
    VMF_BT,
    VMF_BF,
    VMF_RET_V,        // return a value from an in-frame call that leaves nothing else
    // Common runs of the above done as one (`VM_FuseInstructions`); the
    // run's later instructions stay as they were, for jumps into the run.
    VMF_PUSH_ARG_I,   // push argument `operand` as an int (push.v argument; conv.v.i)
    VMF_ADD_I_K,      // add (subtract) `operand` to the int on top (push.i; add.i.i)
    VMF_SUB_I_K,
    VMF_ADD_I_K_V,    // the same, then the int to a number value (conv.i.v)
    VMF_SUB_I_K_V,
    VMF_SET_II_BF,    // compare two ints and branch (set.i.i; bf / bt)
    VMF_SET_II_BT,
    VMF_SET_IK_BF,    // compare the int on top with `operand` and branch (push.i; set.i.i; bf / bt)
    VMF_SET_IK_BT,
    VMF_COUNT
};

// One instruction as `VMBuffer::Prepare` decodes it.
struct VMInstruction {
    VMHandler handler;  // the instruction's handler (the fast ones keep it as a fallback)
    int64_t operand;    // see VMFastOp
    int32_t offset;     // byte offset of the word
    int32_t next;       // byte offset after the instruction
    // For the instructions that end a function (ret, exit, the spare entry)
    // and for script calls: the byte distance from the first instruction to
    // what the stack holds once the instruction has taken its operands (a
    // count, then the items bottom first as VMStackLayouts gives them); -1
    // when not known or when it holds nothing to release.
    int32_t layout;
    uint8_t op;         // a VMFastOp
};

// Releases what the running function leaves on its part of the stack (from
// `sp` to its call record) when instruction `ending` ends it: its values,
// and its with-environments, innermost first. Nothing when the layout is
// not known or does not match the stack.
void VM_ReleaseLeftovers(VMFrame* frame, const VMInstruction* ending, const uint8_t* sp);
// The same for the instruction the frame is running (ret and exit).
void VM_ReleaseLeftoversHere(VMFrame* frame, const uint8_t* sp);
// The same for running off the end of the function's code; nothing when the
// frame was stopped or returned at depth 0.
void VM_ReleaseLeftoversAtEnd(VMFrame* frame, const uint8_t* sp);

// Counts a branch; every 4096th pumps the window messages, so that a long
// loop in byte code leaves the window responsive.
extern uint32_t VM_BranchCount;
void VM_PumpMessages();
inline void VM_CountBranch()
{
    if (++VM_BranchCount % 4096 == 0)
        VM_PumpMessages();
}

// The typed comparison's decision on a difference `d`, with epsilon `e`
// (kinds 1-6: lt, le, eq, ne, ge, gt).
inline bool VM_DecideDifference(uint32_t kind, double d, double e)
{
    if (d != d)
        return false;
    switch (kind) {
    case 1: return d < -e;
    case 2: return d <= e;
    case 3: return -e <= d && d <= e;
    case 4: return d < -e || d > e;
    case 5: return d >= -e;
    case 6: return d > e;
    default: return false;
    }
}

// "break": the index check and the breakpoint (which re-runs the word the
// breakpoint replaced).
uint8_t* VM_Break(uint32_t word, uint8_t* sp, VMFrame* frame);

// Moves `pc` and `nextIndex` to byte offset `target` of the running code.
inline void VM_JumpTo(VMFrame* frame, int32_t target)
{
    frame->pc = target;
    frame->nextIndex = frame->indexOfWord != nullptr ? frame->indexOfWord[target >> 2] : 0;
}

// Stops the frame: the run loop ends after this instruction, and then
// leaves the in-frame calls still open (`VM_UnwindCalls`).
inline void VM_StopFrame(VMFrame* frame)
{
    frame->pc = frame->codeSize;
    frame->settled = true;
}

// Leaves every in-frame call of a stopped frame, innermost first, releasing
// what each holds: its arguments, its locals, and what its caller keeps on
// the stack below them (values and with-environments, as the verifier
// proved them at the call). The stopped function's own operands are not
// known (the error may have come halfway through an instruction) and stay.
void VM_UnwindCalls(VMFrame* frame);

// Set by "ret" at depth 0: a proper value lies at the stack pointer for the
// caller of `VM_ExecuteCode`.
extern bool VM_ReturnedValue;

// Enters script `index` inside the frame; answers the new stack pointer.
uint8_t* VM_CallScriptInFrame(int32_t scriptIndex, int argc, uint8_t* sp, VMFrame* frame);

// The text of a handle for messages: "" for the null string.
const char* VM_StringText(uint32_t handle);
