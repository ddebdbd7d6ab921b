// Script exceptions in the interpreter: try records, the handler search
// and unwinding to the handler.
#include "runner/vm/VMExceptions.h"

#include <cstddef>

#include "runner/core/GCContext.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/ForInIteration.h"
#include "runner/vm/VMHandlers.h"

int32_t VM_BuiltinOperandDepth = 0;

namespace {

// A try record as the interpreter keeps it: the public part and the depth
// of its function's operand stack when the block was entered.
struct HeldTryRecord {
    VMTryRecord record;
    int32_t operandDepth;
};

VMTryRecord* TopOf(const uint8_t* record) { return VM_Load<VMTryRecord*>(record + offsetof(VMCallRecord, tryRecord)); }

void SetTop(uint8_t* record, VMTryRecord* top) { VM_Store(record + offsetof(VMCallRecord, tryRecord), top); }

bool HasTarget(const VMTryRecord* tryRecord)
{
    return tryRecord != nullptr && (tryRecord->catchOffset != -1 || tryRecord->finallyOffset != -1);
}

// The record of the function that called the one whose record is `record`.
uint8_t* CallerRecord(const uint8_t* record)
{
    return VM_Load<uint8_t*>(record + offsetof(VMCallRecord, callerRecord));
}

const VMInstruction* CurrentInstruction(const VMFrame* frame)
{
    if (frame->instructions == nullptr || frame->indexOfWord == nullptr)
        return nullptr;
    return frame->instructions + frame->indexOfWord[frame->currentOffset >> 2];
}

// Drops what the running function keeps above `keepBytes` of its operand
// stack: by the layout at its current instruction, once as the instruction
// found the stack and once more with the one value a call left.
uint8_t* DropOperands(VMFrame* frame, uint8_t* sp, int32_t keepBytes)
{
    const VMInstruction* at = CurrentInstruction(frame);
    // A call that threw left its answer above what it found.
    if (!VM_ReleaseStackAbove(frame, at, sp, keepBytes, true) && frame->callRecord - sp >= 16) {
        RValue top = VM_LoadValue(sp);
        if (VM_ReleaseStackAbove(frame, at, sp + 16, keepBytes, true)) {
            ForIn_ReleaseValue(&top);
            Value_Release(&top);
        }
    }
    return frame->callRecord - keepBytes;
}

// Leaves the innermost in-frame call, releasing its operands and what its
// caller keeps above the call's arguments.
uint8_t* LeaveCall(VMFrame* frame, uint8_t* sp)
{
    DropOperands(frame, sp, 0);
    uint8_t* callerTop = VM_LeaveScript(frame);
    if (frame->nextIndex > 0)
        VM_ReleaseLeftovers(frame, frame->instructions + frame->nextIndex - 1, callerTop);
    return frame->callRecord;
}

}  // namespace

VXObjectBase* VM_LocalsArgumentsObject(VXObjectBase* locals)
{
    const RValue* slot = locals->HasSlotArray() ? (locals->m_slotCount > 0 ? &locals->m_slots[0] : nullptr)
                                                : locals->FindMapValue(0);
    return slot != nullptr && Value_Kind(slot) == VALUE_OBJECT ? slot->pObject : nullptr;
}

void VM_KeepArgumentsObject(VXObjectBase* locals, VXObjectBase* argumentsObject)
{
    if (locals == nullptr || argumentsObject == nullptr)
        return;
    RValue* slot = locals->HasSlotArray() ? (locals->m_slotCount > 0 ? &locals->m_slots[0] : nullptr)
                                          : locals->GetOrCreateVar(0);
    if (slot == nullptr)
        return;
    GCContextScope owner(locals);
    RValue value;
    value.kind = VALUE_OBJECT;
    value.pObject = argumentsObject;
    value.flags = 5;
    *slot = value;
}

void VM_PushTryRecord(int32_t catchOffset, int32_t finallyOffset)
{
    VMFrame* frame = VM_RunningFrame;
    if (frame == nullptr || frame->callRecord == nullptr)
        return;
    auto* held = new HeldTryRecord{{TopOf(frame->callRecord), catchOffset, finallyOffset}, VM_BuiltinOperandDepth};
    SetTop(frame->callRecord, &held->record);
}

void VM_PopTryRecord()
{
    VMFrame* frame = VM_RunningFrame;
    if (frame == nullptr || frame->callRecord == nullptr)
        return;
    VMTryRecord* top = TopOf(frame->callRecord);
    if (top == nullptr)
        return;
    SetTop(frame->callRecord, top->previous);
    delete reinterpret_cast<HeldTryRecord*>(top);
}

void VM_FreeTryRecords(uint8_t* record)
{
    VMTryRecord* top = TopOf(record);
    while (top != nullptr) {
        VMTryRecord* previous = top->previous;
        delete reinterpret_cast<HeldTryRecord*>(top);
        top = previous;
    }
    SetTop(record, nullptr);
}

bool VM_FindExceptionHandler(VMFrame** found, uint8_t** foundRecord, int32_t* target)
{
    for (VMFrame* frame = VM_RunningFrame; frame != nullptr; frame = frame->outer) {
        if (frame->callRecord == nullptr || frame->settled)
            continue;
        uint8_t* record = frame->callRecord;
        for (int32_t depth = frame->callDepth;; --depth) {
            const VMTryRecord* top = TopOf(record);
            if (HasTarget(top)) {
                *found = frame;
                *foundRecord = record;
                *target = top->catchOffset != -1 ? top->catchOffset : top->finallyOffset;
                return true;
            }
            if (top != nullptr || depth <= 0)
                break;  // a record with no target sends the search outwards
            record = CallerRecord(record);
        }
    }
    return false;
}

uint8_t* VM_UnwindToHandler(VMFrame* frame, uint8_t* sp)
{
    if (JS_Exception.handlingFrame != frame) {
        // Another frame handles it: this one ends here.
        while (frame->callDepth > 0)
            sp = LeaveCall(frame, sp);
        sp = DropOperands(frame, sp, 0);
        VM_FreeTryRecords(frame->callRecord);
        VM_StopFrame(frame);
        return sp;
    }
    while (frame->callDepth > 0 && frame->callRecord != JS_Exception.handlingRecord)
        sp = LeaveCall(frame, sp);
    auto* held = reinterpret_cast<HeldTryRecord*>(TopOf(frame->callRecord));
    const int32_t keep = held != nullptr ? held->operandDepth : 0;
    sp = DropOperands(frame, sp, keep);
    // The handler's try record is spent: a throw inside the catch block
    // goes to its finally block when it has one, else to the next record
    // out.
    if (held != nullptr && held->record.catchOffset == JS_Exception.target && held->record.finallyOffset != -1)
        held->record.catchOffset = -1;
    else
        VM_PopTryRecord();
    JS_Exception.unwinding = false;
    VM_JumpTo(frame, JS_Exception.target);
    sp -= 16;
    RValue exception = JS_Exception.pending;
    VM_StoreValue(sp, exception);
    return sp;
}
