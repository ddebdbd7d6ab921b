// The frame, the value-stack pool and the two run loops.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runner/core/Bucket.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Script.h"
#include "runner/core/StackTrace.h"
#include "runner/object/CodeChunks.h"
#include "runner/core/ValueOps.h"
#include "runner/room/CommandRoom.h"
#include "runner/object/ObjectBase.h"
#include "runner/core/MainState.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMHandlers.h"
#include "runner/vm/VMOperands.h"
#include "runner/vm/VMStackGuard.h"

VMFrame* VM_RunningFrame = nullptr;
RValue* VM_ArgValues = nullptr;
int32_t VM_ArgCount = 0;
bool VM_ListingEnabled = false;
bool VM_ReturnedValue = false;

namespace {

// Value stacks: 32 KB cells from 1 MB blocks, reused across runs.
CBucket<VM_STACK_CELL_SIZE, 1048576, 0> g_stackPool;

uint8_t* TakeStackCell()
{
    return static_cast<uint8_t*>(g_stackPool.Alloc(false));
}

void ReturnStackBlock(uint8_t* block)
{
    if (!g_stackPool.Free(block))
        MemoryManager_Free(block);
}

// The number an operand of `type` (int, double or value) holds at `at`;
// false for a value of another kind, which the handler takes.
inline bool ReadNumber(const uint8_t* at, uint32_t type, double* out)
{
    if (type == VM_TYPE_INT) {
        *out = double(VM_Load<int32_t>(at));
        return true;
    }
    if (type == VM_TYPE_VARIABLE && VM_Load<uint32_t>(at + offsetof(RValue, kind)) != VALUE_NUMBER)
        return false;
    *out = VM_Load<double>(at);
    return true;
}

// The two operands of a number operation over the pair `pair` (second type
// << 4 | first type; the first is on top): false when one is a value that
// holds no number. `taken` receives the bytes both take.
inline bool ReadNumberPair(const uint8_t* sp, uint32_t pair, double* left, double* right, int32_t* taken)
{
    const int32_t rightSize = VM_StackSize(pair & 0xF);
    *taken = rightSize + VM_StackSize(pair >> 4);
    return ReadNumber(sp, pair & 0xF, right) && ReadNumber(sp + rightSize, pair >> 4, left);
}

// The running function's locals as the run loop keeps them between
// instructions: read again wherever the frame may have changed them (a
// handler, a call, a return, the message pump), so that the operations on
// locals need not follow the frame's pointers each time.
struct LocalSlots {
    RValue* slots;
    uint64_t count;  // 0 without a slot array

    explicit LocalSlots(const VMFrame* frame) : LocalSlots(frame->locals) {}

    explicit LocalSlots(const VXObjectBase* locals)
    {
        slots = locals != nullptr ? locals->m_slots : nullptr;
        count = slots != nullptr && locals->m_slotCount > 0 ? uint64_t(locals->m_slotCount) : 0;
    }

    // Slot `slot`, or null outside the slots (negative numbers included).
    RValue* At(int64_t slot) const { return uint64_t(slot) < count ? &slots[slot] : nullptr; }

    // Slot `slot` when it holds a number.
    const RValue* Number(int64_t slot) const
    {
        return uint64_t(slot) < count && slots[slot].kind == VALUE_NUMBER ? &slots[slot] : nullptr;
    }

    // Slot `slot` when a number may be written over it as plain bytes (it
    // holds nothing to release).
    RValue* Plain(int64_t slot) const
    {
        return uint64_t(slot) < count && !Value_NeedsRelease(&slots[slot]) ? &slots[slot] : nullptr;
    }
};

// Element `index` of the array a locals slot holds, when the slot holds an
// array whose element exists; null otherwise. A read makes the slot the
// array's owner when it has none, as every read of an array variable does.
inline RValue* LocalElement(const LocalSlots& locals, int64_t slot, int32_t index)
{
    RValue* holder = locals.At(slot);
    if (holder == nullptr || index < 0)
        return nullptr;
    RefArray* array = holder->kind == VALUE_ARRAY ? holder->pArray : nullptr;
    if (array == nullptr)
        return nullptr;
    const int32_t row = index / ARRAY_ROW_STRIDE;
    const int32_t column = index % ARRAY_ROW_STRIDE;
    if (row >= array->rowCount || column >= array->rows[row].length)
        return nullptr;
    if (array->owner == nullptr)
        array->owner = holder;
    return &array->rows[row].items[column];
}

// The same for a write: only where the slot's value writes in place (it
// owns the array, or nobody else holds it), so no copy is due. A store one
// past the end of a row that has room known for it lengthens the row (an
// array of few rows is far from the element cap); `appended` then says the
// element holds nothing yet and must be written whole.
inline RValue* LocalElementForWrite(const LocalSlots& locals, int64_t slot, int32_t index, bool* appended)
{
    RValue* holder = locals.At(slot);
    if (holder == nullptr || index < 0)
        return nullptr;
    RefArray* array = holder->kind == VALUE_ARRAY ? holder->pArray : nullptr;
    if (array == nullptr || array->owner == nullptr || (array->owner != holder && array->Count() != 1))
        return nullptr;
    const int32_t row = index / ARRAY_ROW_STRIDE;
    const int32_t column = index % ARRAY_ROW_STRIDE;
    if (row >= array->rowCount)
        return nullptr;
    RefArrayRow& items = array->rows[row];
    if (column < items.length)
        return &items.items[column];
    if (column != items.length || column >= items.capacity ||
        int64_t(array->rowCount) * ARRAY_ROW_STRIDE > ARRAY_MAX_ELEMENTS)
        return nullptr;
    items.length = column + 1;
    *appended = true;
    return &items.items[column];
}

// Argument `index` of the `argc` at `args` read as an int, as conv.v.i
// reads a number or an int32; false for another kind or a missing one.
inline bool ArgumentAsInt(const uint8_t* args, int64_t argc, int64_t index, int32_t* out)
{
    if (index >= argc)
        return false;
    // The kind and the payload read in place, not through a copy.
    const uint8_t* from = args + 16 * index;
    const uint32_t kind = VM_Load<uint32_t>(from + offsetof(RValue, kind));
    if (kind == VALUE_NUMBER)
        *out = VM_TruncInt(VM_Load<double>(from));
    else if (kind == VALUE_INT32)
        *out = VM_Load<int32_t>(from);
    else
        return false;
    return true;
}

void FreeFrameLocals(VMFrame* frame)
{
    if (frame->captureCount == 0 && frame->locals != nullptr) {
        VM_FreeLocals(frame->locals);
        frame->locals = nullptr;
    }
}

// What of the running function the run loop keeps in variables of its
// own: its calls and returns change these (besides the call records and
// the frame's running code entry, locals, self and other), which reach the
// frame, the argument globals and the frame's fields of the running code's
// buffer (Publish) where a handler, the message pump or the end of the code
// reads them, and are read back (Adopt) after anything that may have
// changed them. Kept out of the frame, they are not read again after each
// of the stack's byte stores, which may alias anything. Few, so that they
// leave the operations their registers.
struct LoopState {
    uint8_t* record;  // the running function's call record, its arguments just above
    int64_t argc;
    int32_t depth;

    explicit LoopState(const VMFrame* frame) { Adopt(frame); }

    uint8_t* Args() const { return record + VM_CALL_RECORD_SIZE; }

    void Adopt(const VMFrame* frame)
    {
        record = frame->callRecord;
        argc = VM_ArgCount;
        depth = frame->callDepth;
    }

    void Publish(VMFrame* frame) const
    {
        frame->callRecord = record;
        VM_ArgValues = reinterpret_cast<RValue*>(Args());
        VM_ArgCount = int32_t(argc);
        frame->callDepth = depth;
        VMBuffer* buffer = frame->running->byteCode;
        frame->buffer = buffer;
        frame->code = buffer->code;
        frame->codeSize = buffer->size;
        frame->instructions = buffer->instructions;
        frame->indexOfWord = buffer->indexOfWord;
    }
};

// The frame's position at instruction `at` of the running code (whose first
// is `base`), as a handler finds it.
inline void SyncPosition(VMFrame* frame, const VMInstruction* base, const VMInstruction* at)
{
    frame->currentOffset = at->offset;
    frame->pc = at->next;
    frame->nextIndex = int32_t(at - base) + 1;
}

// Whether the fused int comparison and branch `compare` (VMF_SET_II_BF/BT
// or VMF_SET_IK_BF/BT) of kind `kind` jumps for `a` and `b`; `bySign` says
// the epsilon separates ints, so that the outcomes worked out at
// preparation decide.
inline bool IntsJump(bool bySign, const VMInstruction& compare, const int64_t& kind, int32_t a, int32_t b)
{
    if (__builtin_expect(bySign, 1))
        return VM_IntsJump(compare.argc, a, b);
    const bool result = VM_DecideDifference(uint32_t(kind), double(int64_t(a) - int64_t(b)), MathEpsilon);
    return compare.op == VMF_SET_II_BF || compare.op == VMF_SET_IK_BF ? !result : result;
}

// What the run loop keeps of the script it last called.
struct CalledScript {
    int64_t index = -1;  // -1: none
    CCode* code = nullptr;
    const VMInstruction* instructions = nullptr;
    const VMInstruction* start = nullptr;  // the first instruction run
    int64_t room = 0;                      // stack bytes a call needs
    int32_t localCount = 0;
};

// The run loop's own call of script `callee`, whose code is prepared, from
// the call instruction `call` of the code whose first instruction is
// `base`, with its arguments at `sp`: as VM_EnterScript, on the loop's state.
[[gnu::always_inline]] inline void EnterCall(VMFrame* frame, LoopState& state, const CalledScript& callee,
                                             const VMInstruction* call, uint8_t* sp, const VMInstruction* base)
{
    // Everything is read before anything is written: after the record's
    // byte stores the compiler would read every field again.
    const int32_t captureCount = frame->captureCount;
    CInstance* const self = frame->self;
    CInstance* const other = frame->other;
    CCode* const running = frame->running;
    VXObjectBase* const callerLocals = frame->locals;

    uint8_t* const at = sp - VM_CALL_RECORD_SIZE;
    VM_Store(at + offsetof(VMCallRecord, next), call + 1);
    VM_Store(at + offsetof(VMCallRecord, base), base);
    VM_Store(at + offsetof(VMCallRecord, argCount), int32_t(state.argc));
    VM_Store(at + offsetof(VMCallRecord, callerRecord), state.record);
    VM_Store(at + offsetof(VMCallRecord, captureCount), captureCount);
    VM_Store(at + offsetof(VMCallRecord, self), self);
    VM_Store(at + offsetof(VMCallRecord, other), other);
    VM_Store(at + offsetof(VMCallRecord, running), running);
    VM_Store(at + offsetof(VMCallRecord, locals), callerLocals);
    VM_Store(at + offsetof(VMCallRecord, tryRecord), static_cast<VMTryRecord*>(nullptr));
    state.argc = call->argc;
    state.record = at;
    ++state.depth;
    frame->running = callee.code;
    frame->locals = callee.localCount > 0 ? VM_CreateLocals(callee.localCount) : nullptr;
    frame->captureCount = 0;
}

// Releases the `count` argument values at `args`.
[[gnu::noinline]] void ReleaseArguments(const uint8_t* args, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) {
        RValue argument = VM_LoadValue(args + 16 * i);
        Value_Release(&argument);
    }
}

// The run loop's return from an in-frame call whose function entered no try
// block: as VM_LeaveScript, on the loop's state. `sp` goes to just above
// the callee's arguments, `*base` to the caller's first instruction and
// `*locals` to the caller's locals; answers the caller's next instruction.
[[gnu::always_inline]] inline const VMInstruction* LeaveCall(VMFrame* frame, LoopState& state, uint8_t** sp,
                                                             const VMInstruction** base, LocalSlots* locals)
{
    uint8_t* const at = state.record;
    const VMInstruction* const callerBase = VM_Load<const VMInstruction*>(at + offsetof(VMCallRecord, base));
    const VMInstruction* const next = VM_Load<const VMInstruction*>(at + offsetof(VMCallRecord, next));
    CCode* const caller = VM_Load<CCode*>(at + offsetof(VMCallRecord, running));
    const int32_t callerArgc = VM_Load<int32_t>(at + offsetof(VMCallRecord, argCount));
    uint8_t* const callerRecord = VM_Load<uint8_t*>(at + offsetof(VMCallRecord, callerRecord));
    const int32_t captureCount = VM_Load<int32_t>(at + offsetof(VMCallRecord, captureCount));
    CInstance* const self = VM_Load<CInstance*>(at + offsetof(VMCallRecord, self));
    CInstance* const other = VM_Load<CInstance*>(at + offsetof(VMCallRecord, other));
    VXObjectBase* const callerLocals = VM_Load<VXObjectBase*>(at + offsetof(VMCallRecord, locals));
    const int64_t calleeArgc = state.argc;
    uint8_t* const calleeArgs = state.Args();
    VXObjectBase* const calleeLocals = frame->locals;

    // Most callees have no locals of their own to free.
    if (__builtin_expect(calleeLocals != nullptr, 0) && frame->captureCount == 0)
        VM_FreeLocals(calleeLocals);
    frame->self = self;
    frame->other = other;
    frame->running = caller;
    frame->locals = callerLocals;
    frame->captureCount = captureCount;
    *locals = LocalSlots(callerLocals);
    // The kinds alone first, with no call in the loop: most arguments are
    // numbers, and most calls have one.
    bool release;
    if (calleeArgc == 1) {
        RValue kindOnly;
        kindOnly.kind = VM_Load<uint32_t>(calleeArgs + offsetof(RValue, kind));
        release = Value_NeedsRelease(&kindOnly);
    } else {
        release = false;
        for (int64_t i = 0; i < calleeArgc; ++i) {
            RValue kindOnly;
            kindOnly.kind = VM_Load<uint32_t>(calleeArgs + 16 * i + offsetof(RValue, kind));
            release |= Value_NeedsRelease(&kindOnly);
        }
    }
    if (__builtin_expect(release, 0))
        ReleaseArguments(calleeArgs, calleeArgc);
    state.argc = callerArgc;
    state.record = callerRecord;
    --state.depth;
    *sp = at + VM_CALL_RECORD_SIZE + 16 * calleeArgc;
    *base = callerBase;
    return next;
}

// Runs the frame's decoded instructions until the code of the outermost
// function is exhausted, leaving in-frame calls whose code runs off its end
// with the number 0. Typed operations that cannot fail run here, each
// jumping straight to the next one's code (direct threading through the
// labels-as-values extension of GCC and Clang); the rest go through their
// handlers, with the frame's position brought up to date around the call
// (calls, returns and errors read and move it).
uint8_t* RunInstructions(VMFrame* frame, uint8_t* sp)
{
    // In the order of VMFastOp.
    static const void* const kOperations[] = {
        &&handler, &&end,    &&push4,  &&push8,  &&pushArg, &&pushLocal, &&dupV, &&dup4,   &&pop4, &&popV, &&convIV, &&convVI,
        &&addII,   &&subII,  &&mulII,  &&addDD,  &&subDD,   &&mulDD,  &&addVV, &&subVV,  &&setII,
        &&setDD,   &&branch, &&branchTrue, &&branchFalse, &&retV,
        &&pushArgI, &&addIK, &&subIK, &&addIKToValue, &&subIKToValue, &&setIIBranchFalse, &&setIIBranchTrue, &&setIKBranchFalse, &&setIKBranchTrue,
        &&callScript, &&pushArgReturn, &&addVVReturn,
        &&popLocal, &&pushLocalElement, &&popLocalElement, &&setNumbers, &&addNumbers, &&subNumbers, &&mulNumbers,
        &&pushConstantValue, &&pushLocalInt, &&addConstant, &&subConstant, &&setConstantBranchFalse,
        &&setConstantBranchTrue, &&setLocalConstantBranch, &&setLocalConstantBranch, &&localConstantToLocal,
        &&addLocals, &&addLocalsToLocal, &&pushElementAtLocal, &&popElementAtLocal,
        &&convDV, &&pushDoubleValue, &&setScript, &&setScriptBranch, &&setScriptBranch, &&setLocalsScriptBranch,
        &&localDoubleToLocal, &&argConstantBranch, &&argConstantValue,
    };
    static_assert(sizeof kOperations / sizeof kOperations[0] == VMF_COUNT);
    const VMInstruction* base = frame->instructions;
    const VMInstruction* ip = base + frame->nextIndex;
    LoopState state(frame);
    LocalSlots locals(frame);
    // Whether the epsilon separates ints (VM_EpsilonSeparatesInts): only a
    // handler or the message pump sets it, so it is read again after them.
    bool bySign = VM_EpsilonSeparatesInts();
    // Set while the frame lags behind `state`.
    bool behind = false;
    // The script the last fast call entered, its code and the stack room a
    // call of it needs: only a handler or the message pump can change the
    // scripts (or the trace setting), so both forget it.
    CalledScript called;
#define VM_DISPATCH() goto* kOperations[ip->op]
// A branch counted; the message pump may run anything, so the locals are
// read again after it.
#define VM_COUNT_BRANCH() \
    do { \
        if (__builtin_expect(--VM_BranchesBeforePump == 0, 0)) { \
            if (behind) \
                state.Publish(frame); \
            behind = false; \
            called.index = -1; \
            SyncPosition(frame, base, ip); \
            VM_PumpMessages(); \
            state.Adopt(frame); \
            locals = LocalSlots(frame); \
            bySign = VM_EpsilonSeparatesInts(); \
        } \
    } while (0)
#define VM_NEXT() \
    do { \
        ++ip; \
        VM_DISPATCH(); \
    } while (0)
// The return of an in-frame call with its value on top, when the function
// has nothing else on the stack to release. Each return site has a copy of
// its own, so that the dispatch to the caller is predicted per site.
#define VM_RETURN_TOP() \
    do { \
        if (__builtin_expect(VM_Load<VMTryRecord*>(state.record + offsetof(VMCallRecord, tryRecord)) != nullptr, 0)) \
            goto returnThroughTry; \
        /* The value stays where it is (below the record) until the */ \
        /* callee's arguments and locals are gone: a copy in registers */ \
        /* would be saved around the calls that release them. */ \
        const uint8_t* const value = sp; \
        ip = LeaveCall(frame, state, &sp, &base, &locals); \
        behind = true; \
        sp -= 16; \
        std::memcpy(sp, value, 16); \
        VM_DISPATCH(); \
    } while (0)
    VM_DISPATCH();

handler:
    if (behind)
        state.Publish(frame);
    behind = false;
    called.index = -1;
    frame->currentOffset = ip->offset;
    frame->pc = ip->next;
    frame->nextIndex = int32_t(ip - base) + 1;
    sp = ip->handler(VM_Load<uint32_t>(frame->code + ip->offset), sp, frame->code + ip->offset + 4, frame);
    goto resume;

end:
    if (behind)
        state.Publish(frame);
    behind = false;
    frame->pc = frame->codeSize;
    if (frame->settled) {
        VM_UnwindCalls(frame);
        return sp;
    }
    VM_ReleaseLeftoversAtEnd(frame, sp);
    if (frame->callDepth == 0)
        return sp;
    sp = VM_PushNumber(VM_ReturnFromCall(sp, frame), 0.0);
    // Where the handler (or the return) left the frame, possibly in
    // another function's code.
resume:
    if (__builtin_expect(JS_Exception.unwinding, 0))
        sp = VM_UnwindToHandler(frame, sp);
    if (frame->pc >= frame->codeSize)
        goto end;
    base = frame->instructions;
    ip = base + frame->nextIndex;
    state.Adopt(frame);
    locals = LocalSlots(frame);
    bySign = VM_EpsilonSeparatesInts();
    VM_DISPATCH();

push4:
    sp -= 4;
    VM_Store<int32_t>(sp, int32_t(ip->operand));
    VM_NEXT();
push8:
    sp -= 8;
    VM_Store<int64_t>(sp, ip->operand);
    VM_NEXT();
pushArg: {
    if (ip->operand >= state.argc)
        goto handler;
    const uint8_t* from = state.Args() + 16 * ip->operand;
    const uint32_t kind = VM_Load<uint32_t>(from + offsetof(RValue, kind));
    if (kind == VALUE_UNSET)
        goto handler;
    sp -= 16;
    if ((kind & VALUE_KIND_MASK) == VALUE_NUMBER) {
        // The next instruction (often a return) reads the value whole.
        VM_CopyPlainValue(sp, from);
    } else {
        VM_StoreValue(sp, VM_CopyValue(VM_LoadValue(from)));  // a reference of its own
    }
    VM_NEXT();
}
pushLocal: {
    // Numbers only: other kinds take the handler's whole copy.
    const RValue* local = locals.Number(ip->operand);
    if (local == nullptr)
        goto handler;
    sp -= 16;
    VM_CopyPlainValue(sp, reinterpret_cast<const uint8_t*>(local));
    VM_NEXT();
}
dupV:
    if (VM_Load<uint32_t>(sp + 12) != VALUE_NUMBER)
        goto handler;
    std::memcpy(sp - 16, sp, 16);
    sp -= 16;
    VM_NEXT();
popV: {
    // An unset value is refused by the handler.
    if (__builtin_expect((VM_Load<uint32_t>(sp + offsetof(RValue, kind)) & VALUE_KIND_MASK) == VALUE_UNSET, 0))
        goto handler;
    RValue value = VM_LoadValue(sp);
    Value_Release(&value);
    sp += 16;
    VM_NEXT();
}
dup4:
    VM_Store<uint32_t>(sp - 4, VM_Load<uint32_t>(sp));
    sp -= 4;
    VM_NEXT();
pop4:
    sp += 4;
    VM_NEXT();
convIV: {
    const int32_t number = VM_Load<int32_t>(sp);
    sp -= 12;
    VM_StoreNumber(sp, double(number));
    VM_NEXT();
}
convVI: {
    const RValue value = VM_LoadValue(sp);
    int32_t number;
    if (value.kind == VALUE_NUMBER)
        number = VM_TruncInt(value.val);
    else if (value.kind == VALUE_INT32)
        number = value.v32;
    else
        goto handler;
    sp += 12;
    VM_Store<int32_t>(sp, number);
    VM_NEXT();
}
addII:
    VM_Store<int32_t>(sp + 4, int32_t(VM_Load<uint32_t>(sp + 4) + VM_Load<uint32_t>(sp)));
    sp += 4;
    VM_NEXT();
subII:
    VM_Store<int32_t>(sp + 4, int32_t(VM_Load<uint32_t>(sp + 4) - VM_Load<uint32_t>(sp)));
    sp += 4;
    VM_NEXT();
mulII:
    VM_Store<int32_t>(sp + 4, int32_t(VM_Load<uint32_t>(sp + 4) * VM_Load<uint32_t>(sp)));
    sp += 4;
    VM_NEXT();
addDD:
    VM_Store<double>(sp + 8, VM_Load<double>(sp + 8) + VM_Load<double>(sp));
    sp += 8;
    VM_NEXT();
subDD:
    VM_Store<double>(sp + 8, VM_Load<double>(sp + 8) - VM_Load<double>(sp));
    sp += 8;
    VM_NEXT();
mulDD:
    VM_Store<double>(sp + 8, VM_Load<double>(sp + 8) * VM_Load<double>(sp));
    sp += 8;
    VM_NEXT();
addVV:
    if (VM_Load<uint32_t>(sp + 12) != VALUE_NUMBER || VM_Load<uint32_t>(sp + 28) != VALUE_NUMBER)
        goto handler;
    VM_StoreNumber(sp + 16, VM_Load<double>(sp + 16) + VM_Load<double>(sp));
    sp += 16;
    VM_NEXT();
subVV:
    if (VM_Load<uint32_t>(sp + 12) != VALUE_NUMBER || VM_Load<uint32_t>(sp + 28) != VALUE_NUMBER)
        goto handler;
    VM_StoreNumber(sp + 16, VM_Load<double>(sp + 16) - VM_Load<double>(sp));
    sp += 16;
    VM_NEXT();
setII: {
    const bool result = VM_DecideInts(uint32_t(ip->operand), VM_Load<int32_t>(sp + 4), VM_Load<int32_t>(sp));
    sp += 4;
    VM_Store<int32_t>(sp, result ? 1 : 0);
    VM_NEXT();
}
setDD: {
    const double a = VM_Load<double>(sp + 8);
    const double b = VM_Load<double>(sp);
    double d = a - b;
    if (d != d && std::isinf(a) && std::isinf(b))
        d = 0.0;
    sp += 12;
    VM_Store<int32_t>(sp, VM_DecideDifference(uint32_t(ip->operand), d, MathEpsilon) ? 1 : 0);
    VM_NEXT();
}
branch:
    VM_COUNT_BRANCH();
    ip = base + ip->operand;
    VM_DISPATCH();
branchTrue: {
    const bool jump = VM_Load<int32_t>(sp) != 0;
    sp += 4;
    VM_COUNT_BRANCH();
    ip = jump ? base + ip->operand : ip + 1;
    VM_DISPATCH();
}
branchFalse: {
    const bool jump = VM_Load<int32_t>(sp) == 0;
    sp += 4;
    VM_COUNT_BRANCH();
    ip = jump ? base + ip->operand : ip + 1;
    VM_DISPATCH();
}
pushArgI: {
    int32_t number;
    if (!ArgumentAsInt(state.Args(), state.argc, ip->operand, &number))
        goto handler;
    sp -= 4;
    VM_Store<int32_t>(sp, number);
    ip += 2;
    VM_DISPATCH();
}
addIK:
    VM_Store<int32_t>(sp, int32_t(VM_Load<uint32_t>(sp) + uint32_t(ip->operand)));
    ip += 2;
    VM_DISPATCH();
subIK:
    VM_Store<int32_t>(sp, int32_t(VM_Load<uint32_t>(sp) - uint32_t(ip->operand)));
    ip += 2;
    VM_DISPATCH();
addIKToValue: {
    const int32_t number = int32_t(VM_Load<uint32_t>(sp) + uint32_t(ip->operand));
    sp -= 12;
    VM_StoreNumber(sp, double(number));
    ip += 3;
    VM_DISPATCH();
}
subIKToValue: {
    const int32_t number = int32_t(VM_Load<uint32_t>(sp) - uint32_t(ip->operand));
    sp -= 12;
    VM_StoreNumber(sp, double(number));
    ip += 3;
    VM_DISPATCH();
}
setIIBranchFalse:
setIIBranchTrue: {
    const bool jump = IntsJump(bySign, *ip, ip->operand, VM_Load<int32_t>(sp + 4), VM_Load<int32_t>(sp));
    sp += 8;
    VM_COUNT_BRANCH();
    ip = jump ? base + ip[1].operand : ip + 2;
    VM_DISPATCH();
}
setIKBranchFalse:
setIKBranchTrue: {
    const bool jump = IntsJump(bySign, *ip, ip[1].operand, VM_Load<int32_t>(sp), int32_t(ip->operand));
    sp += 4;
    VM_COUNT_BRANCH();
    ip = jump ? base + ip[2].operand : ip + 3;
    VM_DISPATCH();
}
callScript: {
    // The handler takes what is unusual: no byte code to run, a first call
    // (which prepares the callee), trace output, the depth limit, a stack
    // that must grow, and a callee that runs in its caller's locals.
    if (ip->operand != called.index) {
        CScript* script = Script_GetByIndex(int32_t(ip->operand));
        CCode* code = script != nullptr ? script->GetCode() : nullptr;
        const VMBuffer* callee = code != nullptr ? code->byteCode : nullptr;
        if (callee == nullptr || callee->instructions == nullptr || callee->size <= 0 || VM_TraceEnabled ||
            (code->codeFlags & 4) != 0)
            goto handler;
        called.index = ip->operand;
        called.code = code;
        called.instructions = callee->instructions;
        called.start = callee->instructions + callee->indexOfWord[code->startOffset >> 2];
        called.room = VM_STACK_MARGIN + callee->maxStack + VM_CALL_RECORD_SIZE;
        called.localCount = callee->localCount;
    }
    if (state.depth >= VM_MAX_CALL_DEPTH || sp - frame->stackBlock < called.room)
        goto handler;
    EnterCall(frame, state, called, ip, sp, base);
    base = called.instructions;
    ip = called.start;
    sp -= VM_CALL_RECORD_SIZE;
    behind = true;
    locals = LocalSlots(frame);
    VM_DISPATCH();
}
retV:
    // At depth 0 the handler returns (and where more of the function's is
    // on the stack to release, the instruction is prepared as a handler's).
    if (state.depth == 0)
        goto handler;
    VM_RETURN_TOP();
returnThroughTry: {
    // The try blocks' records go with the generic return.
    const RValue value = VM_LoadValue(sp);
    base = VM_Load<const VMInstruction*>(state.record + offsetof(VMCallRecord, base));
    ip = VM_Load<const VMInstruction*>(state.record + offsetof(VMCallRecord, next));
    if (behind)
        state.Publish(frame);
    behind = false;
    sp = VM_LeaveScript(frame) - 16;
    state.Adopt(frame);
    VM_StoreValue(sp, value);
    locals = LocalSlots(frame);
    VM_DISPATCH();
}
pushArgReturn: {
    // A number argument returned at once; the rest push as usual and go on
    // to their ret.
    if (state.depth == 0 || ip->operand >= state.argc)
        goto pushArg;
    const uint8_t* from = state.Args() + 16 * ip->operand;
    if ((VM_Load<uint32_t>(from + offsetof(RValue, kind)) & VALUE_KIND_MASK) != VALUE_NUMBER)
        goto pushArg;
    sp -= 16;
    VM_CopyPlainValue(sp, from);
    VM_RETURN_TOP();
}
addVVReturn:
    if (VM_Load<uint32_t>(sp + 12) != VALUE_NUMBER || VM_Load<uint32_t>(sp + 28) != VALUE_NUMBER)
        goto handler;
    VM_StoreNumber(sp + 16, VM_Load<double>(sp + 16) + VM_Load<double>(sp));
    sp += 16;
    ++ip;
    if (state.depth == 0)
        VM_DISPATCH();
    VM_RETURN_TOP();
popLocal: {
    // A number over a slot that holds nothing to release is a plain copy.
    RValue* target = locals.Plain(ip->operand);
    if (target == nullptr || VM_Load<uint32_t>(sp + offsetof(RValue, kind)) != VALUE_NUMBER)
        goto handler;
    VM_CopyPlainValue(reinterpret_cast<uint8_t*>(target), sp);
    sp += 16;
    VM_NEXT();
}
pushLocalElement: {
    const RValue* element = LocalElement(locals, ip->operand, VM_Load<int32_t>(sp));
    if (element == nullptr || element->kind != VALUE_NUMBER)
        goto handler;
    sp -= 12;
    VM_CopyPlainValue(sp, reinterpret_cast<const uint8_t*>(element));
    VM_NEXT();
}
popLocalElement: {
    // Numbers only: the kind is checked before the element is looked up,
    // which may lengthen its row.
    if (VM_Load<uint32_t>(sp + 4 + offsetof(RValue, kind)) != VALUE_NUMBER)
        goto handler;
    bool appended = false;
    RValue* element = LocalElementForWrite(locals, ip->operand, VM_Load<int32_t>(sp), &appended);
    if (element == nullptr || (!appended && Value_NeedsRelease(element)))
        goto handler;
    VM_CopyPlainValue(reinterpret_cast<uint8_t*>(element), sp + 4);
    sp += 20;
    VM_NEXT();
}
setNumbers: {
    double a;
    double b;
    int32_t taken;
    if (!ReadNumberPair(sp, ip->argc, &a, &b, &taken))
        goto handler;
    double d = a - b;
    if (d != d && std::isinf(a) && std::isinf(b))
        d = 0.0;
    sp += taken - 4;
    VM_Store<int32_t>(sp, VM_DecideDifference(uint32_t(ip->operand), d, MathEpsilon) ? 1 : 0);
    VM_NEXT();
}
addNumbers: {
    double a;
    double b;
    int32_t taken;
    if (!ReadNumberPair(sp, ip->argc, &a, &b, &taken))
        goto handler;
    sp += taken - 16;
    VM_StoreNumber(sp, a + b);
    VM_NEXT();
}
subNumbers: {
    double a;
    double b;
    int32_t taken;
    if (!ReadNumberPair(sp, ip->argc, &a, &b, &taken))
        goto handler;
    sp += taken - 16;
    VM_StoreNumber(sp, a - b);
    VM_NEXT();
}
mulNumbers: {
    double a;
    double b;
    int32_t taken;
    if (!ReadNumberPair(sp, ip->argc, &a, &b, &taken))
        goto handler;
    sp += taken - 16;
    VM_StoreNumber(sp, a * b);
    VM_NEXT();
}
pushConstantValue:
    sp -= 16;
    VM_StoreNumber(sp, double(int32_t(ip->operand)));
    ip += 2;
    VM_DISPATCH();
pushLocalInt: {
    const RValue* local = locals.Number(ip->operand);
    if (local == nullptr)
        goto handler;
    sp -= 4;
    VM_Store<int32_t>(sp, VM_TruncInt(local->val));
    ip += 2;
    VM_DISPATCH();
}
addConstant:
    if (VM_Load<uint32_t>(sp + offsetof(RValue, kind)) != VALUE_NUMBER)
        goto handler;
    VM_StoreNumber(sp, VM_Load<double>(sp) + double(int32_t(ip->operand)));
    ip += 2;
    VM_DISPATCH();
subConstant:
    if (VM_Load<uint32_t>(sp + offsetof(RValue, kind)) != VALUE_NUMBER)
        goto handler;
    VM_StoreNumber(sp, VM_Load<double>(sp) - double(int32_t(ip->operand)));
    ip += 2;
    VM_DISPATCH();
setConstantBranchFalse:
setConstantBranchTrue: {
    // The constant is finite: the difference is NaN only for a NaN value.
    if (VM_Load<uint32_t>(sp + offsetof(RValue, kind)) != VALUE_NUMBER)
        goto handler;
    const double d = VM_Load<double>(sp) - double(int32_t(ip->operand));
    const bool result = VM_DecideDifference(uint32_t(ip[1].operand), d, MathEpsilon);
    const bool jump = ip->op == VMF_SET_VK_BF ? !result : result;
    sp += 16;
    VM_COUNT_BRANCH();
    ip = jump ? base + ip[2].operand : ip + 3;
    VM_DISPATCH();
}
setLocalConstantBranch: {
    // push.v local; push.i; set.i.v; bf / bt, as setConstantBranchFalse
    // does it over the pushed copy.
    const RValue* local = locals.Number(ip->operand);
    if (local == nullptr)
        goto pushLocal;
    const double d = local->val - double(int32_t(ip[1].operand));
    const bool result = VM_DecideDifference(uint32_t(ip[2].operand), d, MathEpsilon);
    const bool jump = ip->op == VMF_SET_LK_BF ? !result : result;
    VM_COUNT_BRANCH();
    ip = jump ? base + ip[3].operand : ip + 4;
    VM_DISPATCH();
}
localConstantToLocal: {
    // push.v local; push.i; add.i.v (sub.i.v); pop.v.v local.
    const RValue* local = locals.Number(ip->operand);
    RValue* target = locals.Plain(ip[3].operand);
    if (local == nullptr || target == nullptr)
        goto pushLocal;
    const double constant = double(int32_t(ip[1].operand));
    VM_StoreNumber(reinterpret_cast<uint8_t*>(target),
                   ip[1].op == VMF_ADD_VK ? local->val + constant : local->val - constant);
    ip += 4;
    VM_DISPATCH();
}
addLocals: {
    // push.v local; push.v local; add.v.v (sub.v.v): the first pushed is
    // the left operand.
    const RValue* left = locals.Number(ip->operand);
    const RValue* right = locals.Number(ip[1].operand);
    if (left == nullptr || right == nullptr)
        goto pushLocal;
    sp -= 16;
    VM_StoreNumber(sp, ip[2].op == VMF_ADD_VV ? left->val + right->val : left->val - right->val);
    ip += 3;
    VM_DISPATCH();
}
addLocalsToLocal: {
    // The same, then pop.v.v local.
    const RValue* left = locals.Number(ip->operand);
    const RValue* right = locals.Number(ip[1].operand);
    RValue* target = locals.Plain(ip[3].operand);
    if (left == nullptr || right == nullptr || target == nullptr)
        goto addLocals;
    VM_StoreNumber(reinterpret_cast<uint8_t*>(target),
                   ip[2].op == VMF_ADD_VV ? left->val + right->val : left->val - right->val);
    ip += 4;
    VM_DISPATCH();
}
pushElementAtLocal: {
    // push.v local; conv.v.i; push.v local.a[].
    const RValue* index = locals.Number(ip->operand);
    if (index == nullptr)
        goto pushLocalInt;
    const RValue* element = LocalElement(locals, ip[2].operand, VM_TruncInt(index->val));
    if (element == nullptr || element->kind != VALUE_NUMBER)
        goto pushLocalInt;
    sp -= 16;
    VM_CopyPlainValue(sp, reinterpret_cast<const uint8_t*>(element));
    ip += 3;
    VM_DISPATCH();
}
popElementAtLocal: {
    // push.v local; conv.v.i; pop.v.v local.a[]: a number on top only, as
    // popLocalElement checks it before the lookup that may lengthen a row.
    const RValue* index = locals.Number(ip->operand);
    if (index == nullptr || VM_Load<uint32_t>(sp + offsetof(RValue, kind)) != VALUE_NUMBER)
        goto pushLocalInt;
    bool appended = false;
    RValue* element = LocalElementForWrite(locals, ip[2].operand, VM_TruncInt(index->val), &appended);
    if (element == nullptr || (!appended && Value_NeedsRelease(element)))
        goto pushLocalInt;
    VM_CopyPlainValue(reinterpret_cast<uint8_t*>(element), sp);
    sp += 16;
    ip += 3;
    VM_DISPATCH();
}
convDV: {
    const double number = VM_Load<double>(sp);
    sp -= 8;
    VM_StoreNumber(sp, number);
    VM_NEXT();
}
pushDoubleValue:
    sp -= 16;
    VM_StoreNumber(sp, VM_Load<double>(reinterpret_cast<const uint8_t*>(&ip->operand)));
    ip += 2;
    VM_DISPATCH();
setScript: {
    double a;
    double b;
    int32_t taken;
    if (!ReadNumberPair(sp, ip->argc, &a, &b, &taken))
        goto handler;
    sp += taken - 4;
    VM_Store<int32_t>(sp, VM_DecideScriptNumbers(uint32_t(ip->operand), a, b) ? 1 : 0);
    VM_NEXT();
}
setScriptBranch: {
    double a;
    double b;
    int32_t taken;
    if (!ReadNumberPair(sp, ip->argc, &a, &b, &taken))
        goto handler;
    const bool result = VM_DecideScriptNumbers(uint32_t(ip->operand), a, b);
    const bool jump = ip->op == VMF_SET_SCRIPT_BF ? !result : result;
    sp += taken;
    VM_COUNT_BRANCH();
    ip = jump ? base + ip[1].operand : ip + 2;
    VM_DISPATCH();
}
setLocalsScriptBranch: {
    // push.v local; push.v local; set (a script comparison); bf / bt: the
    // first pushed is the left operand.
    const RValue* left = locals.Number(ip->operand);
    const RValue* right = locals.Number(ip[1].operand);
    if (left == nullptr || right == nullptr)
        goto pushLocal;
    const bool result = VM_DecideScriptNumbers(uint32_t(ip[2].operand), left->val, right->val);
    const bool jump = ip[2].op == VMF_SET_SCRIPT_BF ? !result : result;
    VM_COUNT_BRANCH();
    ip = jump ? base + ip[3].operand : ip + 4;
    VM_DISPATCH();
}
localDoubleToLocal: {
    // push.v local; push.d; conv.d.v; add.v.v (sub.v.v); pop.v.v local.
    const RValue* local = locals.Number(ip->operand);
    RValue* target = locals.Plain(ip[4].operand);
    if (local == nullptr || target == nullptr)
        goto pushLocal;
    const double constant = VM_Load<double>(reinterpret_cast<const uint8_t*>(&ip[1].operand));
    VM_StoreNumber(reinterpret_cast<uint8_t*>(target),
                   ip[3].op == VMF_ADD_VV ? local->val + constant : local->val - constant);
    ip += 5;
    VM_DISPATCH();
}
argConstantBranch: {
    // push.v argument; conv.v.i; push.i; set.i.i; bf / bt. Other kinds
    // take the instructions one by one.
    int32_t number;
    if (!ArgumentAsInt(state.Args(), state.argc, ip->operand, &number))
        goto pushArgI;
    const bool jump = IntsJump(bySign, ip[2], ip[3].operand, number, int32_t(ip[2].operand));
    VM_COUNT_BRANCH();
    ip = jump ? base + ip[4].operand : ip + 5;
    VM_DISPATCH();
}
argConstantValue: {
    // push.v argument; conv.v.i; push.i; add.i.i (sub.i.i); conv.i.v.
    int32_t number;
    if (!ArgumentAsInt(state.Args(), state.argc, ip->operand, &number))
        goto pushArgI;
    const uint32_t constant = uint32_t(ip[2].operand);
    sp -= 16;
    VM_StoreNumber(sp, double(int32_t(ip[2].op == VMF_ADD_I_K_V ? uint32_t(number) + constant
                                                                : uint32_t(number) - constant)));
    ip += 5;
    VM_DISPATCH();
}
#undef VM_RETURN_TOP
#undef VM_NEXT
#undef VM_DISPATCH
}

uint8_t* RunStepping(VMFrame* frame, uint8_t* sp)
{
    for (;;) {
        while (frame->pc < frame->codeSize) {
            const int32_t at = frame->pc;
            frame->currentOffset = at;
            VM_CountForDebugger();
            if (Debug_StepMode >= 0 && Debug_StepStops(frame, at)) {
                sp = VM_BreakAndResume(sp, frame, true);
                continue;
            }
            const uint32_t word = VM_Load<uint32_t>(frame->code + at);
            frame->pc = at + 4;
            frame->pc += VM_InstructionLength(word) - 4;
            sp = VM_HandlerTable[VM_Slot(word)](word, sp, frame->code + at + 4, frame);
            if (JS_Exception.unwinding)
                sp = VM_UnwindToHandler(frame, sp);
        }
        if (frame->settled) {
            VM_UnwindCalls(frame);
            return sp;
        }
        VM_ReleaseLeftoversAtEnd(frame, sp);
        if (frame->callDepth == 0)
            return sp;
        sp = VM_PushNumber(VM_ReturnFromCall(sp, frame), 0.0);
    }
}

}  // namespace

uint8_t* VM_BreakAndResume(uint8_t* sp, VMFrame* frame, bool stop)
{
    const int32_t at = frame->currentOffset;
    Debug_DisarmLinkBreakpoints();
    if (stop)
        VM_StopForDebugger();
    const uint32_t word = VM_Load<uint32_t>(frame->code + at);
    frame->pc = at + VM_InstructionLength(word);
    sp = VM_HandlerTable[VM_Slot(word)](word, sp, frame->code + at + 4, frame);
    Debug_ArmLinkBreakpoints();
    return sp;
}

namespace {

// Hands the value "ret" left to the caller and gives the stack cell back.
void FinishRun(VMFrame* frame, uint8_t* sp, RValue* result, int32_t savedArgCount)
{
    VM_ArgCount = savedArgCount;
    const bool returned = VM_ReturnedValue && sp < frame->callRecord;
    const uint32_t returnedKind = returned ? VM_Load<uint32_t>(sp + offsetof(RValue, kind)) & 0xFFFFFF : VALUE_UNSET;
    if (returned && result != nullptr && returnedKind != VALUE_ARRAY) {
        // Moved to the caller with the stack's reference, in one piece: the
        // caller reads it whole at once.
        Value_Release(result);
        std::memcpy(static_cast<void*>(result), sp, sizeof(RValue));
        if (returnedKind == VALUE_OBJECT && result->pObject != nullptr)
            Value_ObjectCopied(result->pObject);
    } else if (returned) {
        RValue value = VM_LoadValue(sp);
        if (result != nullptr) {
            Value_Release(result);
            *result = value;
        }
        Value_Release(&value);
    }
    VM_ReturnedValue = false;
    // The copies of the arguments hold references of their own.
    for (int32_t i = 0; i < frame->argc; ++i) {
        RValue argument = VM_LoadValue(reinterpret_cast<uint8_t*>(frame->args) + 16 * i);
        Value_Release(&argument);
    }
    if (frame->callRecord != nullptr)
        VM_FreeTryRecords(frame->callRecord);
    ReturnStackBlock(frame->stackBlock);
    frame->stackBlock = nullptr;
}

}  // namespace

VXObjectBase* VM_CreateLocals(int32_t count)
{
    if (count <= 0)
        return nullptr;
    VXObjectBase* locals = VXObjectBase::Alloc(count, VALUE_UNSET, true);
    locals->m_className = "Locals";
    return locals;
}

void VM_FreeLocals(VXObjectBase* locals)
{
    VXObjectBase_Free(locals, false);
}

int32_t VM_StackCellsInUse()
{
    return g_stackPool.UsedCount();
}

void VM_RunFast(VMFrame* frame, RValue* result)
{
    const int32_t savedArgCount = VM_ArgCount;
    VM_RunningFrame = frame;
    frame->nextIndex = frame->indexOfWord != nullptr ? frame->indexOfWord[frame->pc >> 2] : 0;
    uint8_t* sp = RunInstructions(frame, frame->callRecord);
    FinishRun(frame, sp, result, savedArgCount);
    FreeFrameLocals(frame);
}

void VM_RunLoop(VMFrame* frame, RValue* result, bool freeLocals)
{
    const int32_t savedArgCount = VM_ArgCount;
    VM_RunningFrame = frame;
    uint8_t* sp = RunStepping(frame, frame->callRecord);
    FinishRun(frame, sp, result, savedArgCount);
    if (freeLocals && frame->captureCount > 0 && frame->locals != nullptr) {
        VM_FreeLocals(frame->locals);
        frame->locals = nullptr;
    }
}

void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, RValue* result, VXObjectBase* locals,
                    int argc, RValue* args, int /*flag*/, VXObjectBase* argumentsObject)
{
    VM_KeepArgumentsObject(locals, argumentsObject);
    VMBuffer* buffer = code != nullptr ? code->byteCode : nullptr;
    if (buffer == nullptr)
        return;
    VM_InstallStackGuard();
    if (VM_TraceEnabled)
        MainConsole->Output("script = %s\n", code->text);
    if (VM_ListingEnabled)
        VM_Disassemble(code->text, buffer, MainConsole);
    if (argc < 0)
        argc = 0;
    // The arguments must leave room for the record and some operands.
    const int32_t maxArgs = (VM_STACK_CELL_SIZE - VM_CALL_RECORD_SIZE - VM_STACK_MARGIN - 16) / 16;
    if (argc > maxArgs)
        argc = maxArgs;

    const int32_t stringDepth = VM_StringsEnterFrame();
    VMFrame frame(TakeStackCell(), VM_STACK_CELL_SIZE, code, buffer, code->startOffset);
    uint8_t* top = frame.stackBlock + VM_STACK_CELL_SIZE - 16;
    uint8_t* argArea = top - 16 * argc;
    for (int i = 0; i < argc; ++i) {
        // Moved whole, then counted as a copy of args[i]: a copy built in a
        // temporary is written in halves, which the 16-byte move to the
        // stack would wait for.
        std::memcpy(argArea + 16 * i, static_cast<const void*>(&args[i]), sizeof(RValue));
        Value_TakeReference(&args[i]);
        Value_FinishCopy(&args[i], &args[i]);
    }
    RValue* savedArgs = VM_ArgValues;
    const int32_t savedArgCount = VM_ArgCount;
    VM_ArgValues = reinterpret_cast<RValue*>(argArea);
    VM_ArgCount = argc;

    frame.callRecord = argArea - VM_CALL_RECORD_SIZE;
    VMCallRecord record{};
    std::memcpy(frame.callRecord, &record, sizeof record);
    frame.args = VM_ArgValues;
    frame.argc = argc;
    frame.outerArgs = savedArgs;
    frame.outerArgc = savedArgCount;
    frame.self = self;
    frame.other = other;

    VMFrame* outer = VM_RunningFrame;
    if (outer != nullptr)
        outer->child = &frame;
    frame.outer = outer;
    VM_RunningFrame = &frame;

    if (buffer->instructions == nullptr)
        buffer->Prepare();
    if (buffer->instructions == nullptr) {
        VM_Error(&frame, "%s: its byte code failed verification", VM_FrameName(&frame));
        VM_RunningFrame = outer;
        if (outer != nullptr)
            outer->child = nullptr;
        VM_ArgValues = savedArgs;
        VM_ArgCount = savedArgCount;
        ReturnStackBlock(frame.stackBlock);
        VM_StringsLeaveFrame(stringDepth);
        return;
    }
    frame.instructions = buffer->instructions;
    frame.indexOfWord = buffer->indexOfWord;
    if (locals != nullptr) {
        frame.locals = locals;
        frame.captureCount = 1;
    } else {
        frame.locals = VM_CreateLocals(buffer->localCount > 0 ? buffer->localCount : CodeChunks.localCount);
        frame.captureCount = 0;
    }
    VM_OverflowName = VM_FrameName(&frame);
    // The top function's deepest operand stack must fit below its record.
    uint8_t* start = VM_EnsureStack(frame.callRecord, &frame, buffer->maxStack);
    (void)start;

    if (VM_DebuggerRunning())
        VM_RunLoop(&frame, result, false);
    else
        VM_RunFast(&frame, result);

    if (outer != nullptr)
        outer->child = nullptr;
    VM_RunningFrame = outer;
    VM_OverflowName = outer != nullptr ? VM_FrameName(outer) : "";
    VM_ArgValues = savedArgs;
    VM_ArgCount = savedArgCount;
    if (frame.captureCount == 0 && frame.locals != nullptr)
        VM_FreeLocals(frame.locals);
    VM_StringsLeaveFrame(stringDepth);
}

void VM_Error(VMFrame* frame, const char* format, ...)
{
    Error_CodeFailed = true;
    if (Error_Suppressed) {
        if (frame != nullptr)
            VM_StopFrame(frame);
        return;
    }
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    Error_Show(message, true);
    if (Run_LaunchedByGame) {
        Command_EndGame();
        if (frame != nullptr)
            VM_StopFrame(frame);
        return;
    }
    fflush(nullptr);
    Error_ExitAfterFatal(-1);
}

uint8_t* VM_EnsureStack(uint8_t* sp, VMFrame* frame, int32_t needed)
{
    if (sp - frame->stackBlock >= VM_STACK_MARGIN + needed)
        return sp;
    int32_t growth = VM_STACK_GROWTH;
    while (growth < VM_STACK_MARGIN + needed)
        growth += VM_STACK_GROWTH;
    const int32_t newSize = frame->stackSize + growth;
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(newSize), __FILE__, __LINE__, false));
    std::memcpy(block + growth, frame->stackBlock, size_t(frame->stackSize));
    const ptrdiff_t moved = (block + growth) - frame->stackBlock;
    ReturnStackBlock(frame->stackBlock);
    frame->stackBlock = block;
    frame->stackSize = newSize;
    frame->callRecord += moved;
    // The records of the calls in the frame point at their callers'.
    for (uint8_t* record = frame->callRecord;;) {
        uint8_t* caller = VM_Load<uint8_t*>(record + offsetof(VMCallRecord, callerRecord));
        if (caller == nullptr)
            break;
        caller += moved;
        VM_Store(record + offsetof(VMCallRecord, callerRecord), caller);
        record = caller;
    }
    frame->args = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(frame->args) + moved);
    VM_ArgValues = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(VM_ArgValues) + moved);
    return sp + moved;
}
