#pragma once
// The interpreter's handlers and the small stack helpers they share.
// Internal to runner/vm/.
//
// The handler table is the interpreter's own dispatch: one entry per slot
// of the opcode's low five bits. `VMBuffer::Prepare` decodes each
// instruction of a buffer once (its handler, its operand, where it ends and
// for the common typed cases an operation the run loop does itself), so the
// run loop never decodes an opcode.

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runner/core/Code.h"
#include "runner/core/Value.h"
#include "runner/core/ValueOps.h"
#include "runner/vm/VMFormat.h"
#include "runner/vm/VMExceptions.h"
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

// A number value (flags and kind are both 0) in one 16-byte store: a value
// built in a temporary is written in two halves, and the next instruction's
// 16-byte load of it cannot take two stores from the store buffer, a stall
// on every number the fast operations make.
inline void VM_StoreNumber(uint8_t* at, double number)
{
    static_assert(VALUE_NUMBER == 0 && offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12);
#if defined(__SSE2__)
    _mm_storeu_pd(reinterpret_cast<double*>(at), _mm_set_sd(number));
#else
    VM_Store<double>(at, number);
    VM_Store<uint64_t>(at + 8, 0);
#endif
}

// Copies a whole value that holds no reference (a number) in one 16-byte
// load and store, for the same reason.
inline void VM_CopyPlainValue(uint8_t* to, const uint8_t* from)
{
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#else
    std::memcpy(to, from, 16);
#endif
}

inline uint8_t* VM_PushNumber(uint8_t* sp, double number)
{
    sp -= 16;
    VM_StoreNumber(sp, number);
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
    VMF_CALL_SCRIPT,  // call script `operand` with `argc` arguments, in the frame
    VMF_PUSH_ARG_RET, // push.v argument; ret.v
    VMF_ADD_VV_RET,   // add.v.v; ret.v
    // Number values in typed operations and locals; anything else calls
    // the handler.
    VMF_POP_LOCAL,       // pop a number into locals slot `operand` that holds nothing to release
    VMF_PUSH_LOCAL_ELEM, // push element (int on top) of the array in locals slot `operand`
    VMF_POP_LOCAL_ELEM,  // store a number at element (int on top) of that array
    VMF_SET_NUM,         // comparison kind `operand` of the pair `argc` (ints, doubles, number values)
    VMF_ADD_NUM,         // the pair `argc`, one of them a number value, to a number value
    VMF_SUB_NUM,
    VMF_MUL_NUM,
    // Runs over number values and int constants (`operand` the constant).
    VMF_PUSH_K_V,        // the constant as a number value (push.i; conv.i.v)
    VMF_PUSH_LOCAL_I,    // locals slot `operand` as an int (push.v local; conv.v.i)
    VMF_ADD_VK,          // add (subtract) the constant to the number value on top (push.i; add.i.v)
    VMF_SUB_VK,
    VMF_SET_VK_BF,       // compare the number value on top with the constant and branch (push.i; set.i.v; bf / bt)
    VMF_SET_VK_BT,
    // Runs that read their numbers straight from locals: `operand` the first
    // instruction's slot, the rest read from the run's later instructions.
    VMF_SET_LK_BF,       // a local against a constant, then the branch (push.v local; push.i; set.i.v; bf / bt)
    VMF_SET_LK_BT,
    VMF_LOCAL_K_TO_LOCAL, // a local plus (minus) a constant into a local (push.v local; push.i; add.i.v; pop.v.v local)
    VMF_LOCALS_ADD,       // the sum (difference) of two locals (push.v local; push.v local; add.v.v / sub.v.v)
    VMF_LOCALS_ADD_TO_LOCAL, // the same into a local (then pop.v.v local)
    VMF_PUSH_ELEM_AT_LOCAL,  // element (a local as the index) of a local array (push.v local; conv.v.i; push.v local.a[])
    VMF_POP_ELEM_AT_LOCAL,   // store a number there (push.v local; conv.v.i; pop.v.v local.a[])
    // Doubles made values, and the script modes' comparisons of numbers.
    VMF_CONV_DV,             // a double to a number value
    VMF_PUSH_KD_V,           // the double `operand` holds as a number value (push.d; conv.d.v)
    VMF_SET_SCRIPT,          // script comparison kind `operand` (7-10, 12-15) of the number pair `argc`
    VMF_SET_SCRIPT_BF,       // the same, then the branch (set; bf / bt)
    VMF_SET_SCRIPT_BT,
    VMF_LOCALS_SET_SCRIPT_BRANCH, // two locals compared, then the branch (push.v local; push.v local; set; bf / bt)
    VMF_LOCAL_KD_TO_LOCAL,   // a local plus (minus) a double into a local (push.v local; push.d; conv.d.v; add.v.v / sub.v.v; pop.v.v local)
    // Runs over an argument read as an int (`operand` the argument).
    VMF_ARG_K_BRANCH,        // against a constant, then the branch (push.v argument; conv.v.i; push.i; set.i.i; bf / bt)
    VMF_ARG_K_VALUE,         // plus (minus) a constant as a number value (push.v argument; conv.v.i; push.i; add.i.i / sub.i.i; conv.i.v)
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
    // A call's argument count; the operand types (second << 4 | first) of
    // VMF_*_NUM; for VMF_SET_II_BF/BT and VMF_SET_IK_BF/BT the outcomes they
    // jump on (VM_IntJumpOutcomes).
    uint16_t argc;
};

// Releases what the running function leaves on its part of the stack (from
// `sp` to its call record) when instruction `ending` ends it: its values,
// and its with-environments, innermost first. Nothing when the layout is
// not known or does not match the stack.
void VM_ReleaseLeftovers(VMFrame* frame, const VMInstruction* ending, const uint8_t* sp);
// Releases what the stack holds above its lowest `keepBytes` bytes (below
// the running function's record) by the layout the verifier proved at
// `at`; with `allowPart` the stack may hold only a lower part of that
// layout (the instruction took its operands). False when the layout is
// unknown or does not match the stack.
bool VM_ReleaseStackAbove(VMFrame* frame, const VMInstruction* at, const uint8_t* sp, int32_t keepBytes,
                          bool allowPart);
// The same for the instruction the frame is running (ret and exit).
void VM_ReleaseLeftoversHere(VMFrame* frame, const uint8_t* sp);
// The same for running off the end of the function's code; nothing when the
// frame was stopped or returned at depth 0.
void VM_ReleaseLeftoversAtEnd(VMFrame* frame, const uint8_t* sp);

// Counts a branch; every 4096th pumps the window messages, so that a long
// loop in byte code leaves the window responsive. Counted down, so that a
// branch costs one decrement of memory and its flag (the pump sets the
// count back).
constexpr uint32_t VM_BRANCHES_PER_PUMP = 4096;
extern uint32_t VM_BranchesBeforePump;
void VM_PumpMessages();
inline void VM_CountBranch()
{
    if (__builtin_expect(--VM_BranchesBeforePump == 0, 0))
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

// The same for two ints whose difference is `d`, when the epsilon is at
// least 0 and below 1: distinct ints are then never within it, so the
// answer follows from the sign alone. Bit 0, 1, 2 of each kind's entry: it
// holds when the first is less, equal, greater.
inline bool VM_DecideIntDifference(uint32_t kind, int64_t d)
{
    static constexpr uint8_t kHolds[8] = {0, 0b001, 0b011, 0b010, 0b101, 0b110, 0b100, 0};
    const int sign = (d > 0) - (d < 0);
    return ((kHolds[kind & 7] >> (sign + 1)) & 1) != 0;
}

// The script modes' comparison of kind `kind` of two numbers: the
// relational kinds (7 less, 8 greater, 9 at most, 10 at least) are false
// when either is NaN, and the equalities (12 and 14 equal, 13 and 15
// unequal) compare exactly, with no epsilon.
inline bool VM_DecideScriptNumbers(uint32_t kind, double a, double b)
{
    switch (kind) {
    case 7: return a < b;
    case 8: return a > b;
    case 9: return a <= b;
    case 10: return a >= b;
    case 12: case 14: return a == b;
    case 13: case 15: return a != b;
    default: return false;
    }
}

// Whether the epsilon is at least 0 and below 1, so that int comparisons
// follow from the sign alone. As unsigned bits, exactly +0 up to 1
// (excluded) lie below the bits of 1; -0, negatives and NaN lie above.
inline bool VM_EpsilonSeparatesInts()
{
    return VM_Load<uint64_t>(reinterpret_cast<const uint8_t*>(&MathEpsilon)) < 0x3FF0000000000000ull;
}

inline bool VM_DecideInts(uint32_t kind, int32_t a, int32_t b)
{
    const int64_t d = int64_t(a) - int64_t(b);
    if (__builtin_expect(VM_EpsilonSeparatesInts(), 1))
        return VM_DecideIntDifference(kind, d);
    return VM_DecideDifference(kind, double(d), MathEpsilon);
}

// The outcomes on which an int comparison of kind `kind` followed by a
// branch jumps while the epsilon separates ints: bit 0, 1, 2 for the first
// less than, equal to, greater than the second; `onFalse` for bf. Worked
// out once when the code is prepared, so the branch needs only the sign.
inline uint16_t VM_IntJumpOutcomes(uint32_t kind, bool onFalse)
{
    uint16_t holds = 0;
    for (int sign = -1; sign <= 1; ++sign)
        holds |= uint16_t(VM_DecideIntDifference(kind, sign) ? 1u << (sign + 1) : 0u);
    return onFalse ? uint16_t(~holds & 7u) : holds;
}

// Whether two ints jump on `outcomes`.
inline bool VM_IntsJump(uint32_t outcomes, int32_t a, int32_t b)
{
    const int sign = (a > b) - (a < b);
    return ((outcomes >> (sign + 1)) & 1u) != 0;
}

// "break": the index check and the breakpoint (which re-runs the word the
// breakpoint replaced).
uint8_t* VM_Break(uint32_t word, uint8_t* sp, VMFrame* frame);
// The debugger's stop at the instruction now at `frame->currentOffset`:
// disarms the breakpoints, holds the game for the debugger when `stop`,
// runs the program's own instruction there and arms them again.
uint8_t* VM_BreakAndResume(uint8_t* sp, VMFrame* frame, bool stop);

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

// ---- entering and leaving in-frame calls ---------------------------------------
// Inline: the run loop calls and returns without leaving its own code.

// Points the frame at the byte code of `code`, at byte offset `pc`, which
// is instruction `index`.
inline void VM_EnterCodeAt(VMFrame* frame, CCode* code, int32_t pc, int32_t index)
{
    const VMBuffer* buffer = code->byteCode;
    frame->running = code;
    frame->buffer = code->byteCode;
    frame->code = buffer->code;
    frame->codeSize = buffer->size;
    frame->instructions = buffer->instructions;
    frame->indexOfWord = buffer->indexOfWord;
    frame->pc = pc;
    frame->nextIndex = index;
}

// The same, the instruction looked up.
inline void VM_EnterCode(VMFrame* frame, CCode* code, int32_t pc)
{
    VM_EnterCodeAt(frame, code, pc, code->byteCode->indexOfWord[pc >> 2]);
}

// Enters `code`, whose buffer is prepared, with the `argc` arguments at
// `sp`; the caller goes on at its instruction `returnIndex` when it
// returns. The caller has made room on the stack for
// the record and the callee's operands. Answers the callee's stack pointer
// (its record).
inline uint8_t* VM_EnterScript(VMFrame* frame, CCode* code, int argc, uint8_t* sp, int32_t returnIndex)
{
    uint8_t* at = sp - VM_CALL_RECORD_SIZE;
    const VMInstruction* base = frame->instructions;
    VM_Store(at + offsetof(VMCallRecord, next), base + returnIndex);
    VM_Store(at + offsetof(VMCallRecord, base), base);
    VM_Store(at + offsetof(VMCallRecord, argCount), VM_ArgCount);
    VM_Store(at + offsetof(VMCallRecord, callerRecord), frame->callRecord);
    VM_Store(at + offsetof(VMCallRecord, captureCount), frame->captureCount);
    VM_Store(at + offsetof(VMCallRecord, self), frame->self);
    VM_Store(at + offsetof(VMCallRecord, other), frame->other);
    VM_Store(at + offsetof(VMCallRecord, running), frame->running);
    VM_Store(at + offsetof(VMCallRecord, locals), frame->locals);
    VM_Store(at + offsetof(VMCallRecord, tryRecord), static_cast<VMTryRecord*>(nullptr));
    VM_ArgValues = reinterpret_cast<RValue*>(sp);
    VM_ArgCount = argc;
    VM_EnterCode(frame, code, code->startOffset);
    frame->callRecord = at;
    if ((code->codeFlags & 4) == 0) {
        const int32_t localCount = code->byteCode->localCount;
        frame->locals = localCount > 0 ? VM_CreateLocals(localCount) : nullptr;
        frame->captureCount = 0;
    } else {
        frame->locals = nullptr;
        frame->captureCount = 1;
    }
    ++frame->callDepth;
    return at;
}

// Leaves the innermost in-frame call: puts the caller's state back from the
// record and drops the callee's arguments and locals. Answers the stack
// pointer just above the callee's arguments.
inline uint8_t* VM_LeaveScript(VMFrame* frame)
{
    // The record's fields are read one by one: a copy of the whole record
    // would be read back in pieces of other sizes than were stored.
    uint8_t* at = frame->callRecord;
    if (__builtin_expect(VM_Load<VMTryRecord*>(at + offsetof(VMCallRecord, tryRecord)) != nullptr, 0))
        VM_FreeTryRecords(at);
    const int32_t calleeArgc = VM_ArgCount;
    uint8_t* calleeArgs = reinterpret_cast<uint8_t*>(VM_ArgValues);
    frame->self = VM_Load<CInstance*>(at + offsetof(VMCallRecord, self));
    frame->other = VM_Load<CInstance*>(at + offsetof(VMCallRecord, other));
    const VMInstruction* next = VM_Load<const VMInstruction*>(at + offsetof(VMCallRecord, next));
    VM_EnterCodeAt(frame, VM_Load<CCode*>(at + offsetof(VMCallRecord, running)), next->offset,
                   int32_t(next - VM_Load<const VMInstruction*>(at + offsetof(VMCallRecord, base))));
    const int32_t callerArgc = VM_Load<int32_t>(at + offsetof(VMCallRecord, argCount));
    frame->callRecord = VM_Load<uint8_t*>(at + offsetof(VMCallRecord, callerRecord));
    if (frame->captureCount == 0 && frame->locals != nullptr)
        VM_FreeLocals(frame->locals);
    frame->locals = VM_Load<VXObjectBase*>(at + offsetof(VMCallRecord, locals));
    frame->captureCount = VM_Load<int32_t>(at + offsetof(VMCallRecord, captureCount));
    for (int32_t i = 0; i < calleeArgc; ++i) {
        // The kind alone first: most arguments are numbers.
        RValue kindOnly;
        kindOnly.kind = VM_Load<uint32_t>(calleeArgs + 16 * i + offsetof(RValue, kind));
        if (!Value_NeedsRelease(&kindOnly))
            continue;
        RValue argument = VM_LoadValue(calleeArgs + 16 * i);
        Value_Free(&argument);
    }
    VM_ArgValues = reinterpret_cast<RValue*>(frame->callRecord + VM_CALL_RECORD_SIZE);
    VM_ArgCount = callerArgc;
    --frame->callDepth;
    return at + VM_CALL_RECORD_SIZE + 16 * calleeArgc;
}

// The text of a handle for messages: "" for the null string.
const char* VM_StringText(uint32_t handle);
