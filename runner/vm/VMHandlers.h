#pragma once
// The interpreter's handlers and the small stack helpers they share.
// Internal to runner/vm/.
//
// The handler table is the interpreter's own dispatch: one entry per slot
// of the opcode's low five bits. `VMBuffer::Prepare` binds each
// instruction of a buffer to its handler once, so the run loop never
// decodes an opcode.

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

// "break": the index check and the breakpoint (which re-runs the word the
// breakpoint replaced).
uint8_t* VM_Break(uint32_t word, uint8_t* sp, VMFrame* frame);

// Moves `pc` and `nextIndex` to byte offset `target` of the running code.
inline void VM_JumpTo(VMFrame* frame, int32_t target)
{
    frame->pc = target;
    frame->nextIndex = frame->indexOfWord != nullptr ? frame->indexOfWord[target >> 2] : 0;
}

// Stops the frame: the run loop ends after this instruction.
inline void VM_StopFrame(VMFrame* frame)
{
    frame->pc = frame->codeSize;
    frame->callDepth = 0;
}

// Set by "ret" at depth 0: a proper value lies at the stack pointer for the
// caller of `VM_ExecuteCode`.
extern bool VM_ReturnedValue;

// Enters script `index` inside the frame; answers the new stack pointer.
uint8_t* VM_CallScriptInFrame(int32_t scriptIndex, int argc, uint8_t* sp, VMFrame* frame);

// The text of a handle for messages: "" for the null string.
const char* VM_StringText(uint32_t handle);
