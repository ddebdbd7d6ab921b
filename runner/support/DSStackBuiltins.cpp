// The ds_stack_* and ds_queue_* built-ins. Ids are read as int32; an id that
// names no structure gets the missing-structure report and the result stays
// as it was preset.

#include "runner/core/Arguments.h"
#include "runner/support/DSStack.h"
#include "runner/support/DsTextForm.h"

namespace {

template <typename Kind>
Kind* SqArgument(const DsTable& table, const RValue* args, int index = 0)
{
    // Reads the id at `index` as int32 and makes the missing-structure report itself, so callers
    // only test for null before acting.
    auto* structure = static_cast<Kind*>(DsTable_Get(&table, VXGI32(args, index)));
    if (structure == nullptr)
        Ds_ReportMissing();
    return structure;
}

// The structure named by the first argument, which may be absent.
template <typename Kind>
Kind* SqFirst(const DsTable& table, int argc, RValue* args)
{
    RValue spare[1];
    // The spare room lives only for this call, but the padded array is consumed inside it and only
    // the structure pointer is returned.
    return SqArgument<Kind>(table, Ds_PadArguments(argc, args, 1, spare));
}

template <typename Kind>
void SqClear(const DsTable& table, int argc, RValue* args)
{
    if (Kind* structure = SqFirst<Kind>(table, argc, args))
        structure->Clear();
}

template <typename Kind>
void SqSize(const DsTable& table, RValue& result, int argc, RValue* args)
{
    // A missing structure leaves the result as preset; otherwise the size becomes a real.
    if (Kind* structure = SqFirst<Kind>(table, argc, args))
        Ds_SetRealResult(result, double(structure->GetSize()));
}

template <typename Kind>
void SqEmpty(const DsTable& table, RValue& result, int argc, RValue* args)
{
    // Answers 1 or 0 as a real number.
    if (Kind* structure = SqFirst<Kind>(table, argc, args))
        Ds_SetRealResult(result, structure->IsEmpty() ? 1.0 : 0.0);
}

// Answers a copy of a slot, or leaves the result undefined for none.
void SqSlotResult(RValue& result, const RValue* slot)
{
    // An empty stack or queue yields a null slot and leaves the result as the caller preset it;
    // otherwise the stored value is copied out at once, before any later push or enqueue can write
    // over that slot.
    if (slot != nullptr)
        result = *slot;
}

template <typename Kind>
void SqDestroy(DsTable& table, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    int32_t id = VXGI32(args, 0);
    auto* structure = static_cast<Kind*>(DsTable_Get(&table, id));
    if (structure == nullptr) {
        Ds_ReportMissing();
        return;
    }
    // The slot is emptied before the delete, so the next create of this kind can hand the id out
    // again.
    DsTable_Free(&table, id);
    delete structure;
}

template <typename Kind>
void SqCopy(DsTable& table, int argc, RValue* args)
{
    RValue spare[2];
    // Both ids are padded, so a call with fewer than two arguments reads undefined instead of
    // running past the array. Either id missing gives one report, and copying a structure onto
    // itself changes nothing because Assign returns early.
    args = Ds_PadArguments(argc, args, 2, spare);
    auto* destination = static_cast<Kind*>(DsTable_Get(&table, VXGI32(args, 0)));
    auto* source = static_cast<Kind*>(DsTable_Get(&table, VXGI32(args, 1)));
    if (destination == nullptr || source == nullptr) {
        Ds_ReportMissing();
        return;
    }
    destination->Assign(source);
}

template <typename Kind>
void SqWrite(DsTable& table, RValue& result, int argc, RValue* args)
{
    if (Kind* structure = SqFirst<Kind>(table, argc, args)) {
        char* text = nullptr;
        // WriteToString fills `text`, and DsText_SetResult then turns it into the string result.
        structure->WriteToString(&text);
        DsText_SetResult(result, text);
    }
}

template <typename Kind>
void SqRead(DsTable& table, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    if (Kind* structure = SqArgument<Kind>(table, args))
        structure->ReadFromString(VXGS(args, 1), argc == 3 && VXGI32(args, 2) > 0);
}

void F_DsStackCreate(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Ds_SetRealResult(result, double(DsStack_Create()));
}

void F_DsStackDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SqDestroy<CDS_Stack>(DsStackTable, argc, args);
}

void F_DsStackClear(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SqClear<CDS_Stack>(DsStackTable, argc, args);
}

void F_DsStackCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SqCopy<CDS_Stack>(DsStackTable, argc, args);
}

void F_DsStackSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SqSize<CDS_Stack>(DsStackTable, result, argc, args);
}

void F_DsStackEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SqEmpty<CDS_Stack>(DsStackTable, result, argc, args);
}

// ds_stack_push(id, value, ...): a call without a value is refused like a
// missing stack.
void F_DsStackPush(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    // Needs the id and at least one value. Every further argument is pushed in order, so the last
    // argument ends up on top.
    if (argc < 2) {
        Ds_ReportMissing();
        return;
    }
    if (CDS_Stack* stack = SqArgument<CDS_Stack>(DsStackTable, args))
        for (int i = 1; i < argc; ++i)
            stack->Push(&args[i]);
}

void F_DsStackPop(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (CDS_Stack* structure = SqFirst<CDS_Stack>(DsStackTable, argc, args))
        SqSlotResult(result, structure->Pop());
}

void F_DsStackTop(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (CDS_Stack* structure = SqFirst<CDS_Stack>(DsStackTable, argc, args))
        SqSlotResult(result, structure->Top());
}

void F_DsStackWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SqWrite<CDS_Stack>(DsStackTable, result, argc, args);
}

void F_DsStackRead(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SqRead<CDS_Stack>(DsStackTable, argc, args);
}

void F_DsQueueCreate(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Same steps as DsStack_Create: reserve the id, store the new queue in its slot at once, then
    // answer the id as a real.
    int32_t id = DsTable_Reserve(&DsQueueTable);
    DsQueueTable.slots[id] = new CDS_Queue();
    Ds_SetRealResult(result, double(id));
}

void F_DsQueueDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SqDestroy<CDS_Queue>(DsQueueTable, argc, args);
}

void F_DsQueueClear(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SqClear<CDS_Queue>(DsQueueTable, argc, args);
}

void F_DsQueueCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SqCopy<CDS_Queue>(DsQueueTable, argc, args);
}

void F_DsQueueSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SqSize<CDS_Queue>(DsQueueTable, result, argc, args);
}

void F_DsQueueEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SqEmpty<CDS_Queue>(DsQueueTable, result, argc, args);
}

// ds_queue_enqueue(id, value, ...): with the id alone nothing happens.
void F_DsQueueEnqueue(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc < 1)
        return;
    // Arguments after the id are enqueued in order, so the first value given is the first
    // dequeued; a bad id is still reported even when no values follow.
    if (CDS_Queue* queue = SqArgument<CDS_Queue>(DsQueueTable, args))
        for (int i = 1; i < argc; ++i)
            queue->Enqueue(&args[i]);
}

void F_DsQueueDequeue(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (CDS_Queue* structure = SqFirst<CDS_Queue>(DsQueueTable, argc, args))
        SqSlotResult(result, structure->Dequeue());
}

void F_DsQueueHead(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (CDS_Queue* structure = SqFirst<CDS_Queue>(DsQueueTable, argc, args))
        SqSlotResult(result, structure->Head());
}

void F_DsQueueTail(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (CDS_Queue* structure = SqFirst<CDS_Queue>(DsQueueTable, argc, args))
        SqSlotResult(result, structure->Tail());
}

void F_DsQueueWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SqWrite<CDS_Queue>(DsQueueTable, result, argc, args);
}

void F_DsQueueRead(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SqRead<CDS_Queue>(DsQueueTable, argc, args);
}

// The third column is the argument count passed to the registrar, and -1 lets push and enqueue
// take any number of values.
const DsBuiltinEntry kStackRows[] = {
    {"ds_stack_create", F_DsStackCreate, 0},   {"ds_stack_destroy", F_DsStackDestroy, 1},
    {"ds_stack_clear", F_DsStackClear, 1},     {"ds_stack_copy", F_DsStackCopy, 2},
    {"ds_stack_size", F_DsStackSize, 1},       {"ds_stack_empty", F_DsStackEmpty, 1},
    {"ds_stack_push", F_DsStackPush, -1},      {"ds_stack_pop", F_DsStackPop, 1},
    {"ds_stack_top", F_DsStackTop, 1},         {"ds_stack_write", F_DsStackWrite, 1},
    {"ds_stack_read", F_DsStackRead, 2},
};

const DsBuiltinEntry kQueueRows[] = {
    {"ds_queue_create", F_DsQueueCreate, 0},   {"ds_queue_destroy", F_DsQueueDestroy, 1},
    {"ds_queue_clear", F_DsQueueClear, 1},     {"ds_queue_copy", F_DsQueueCopy, 2},
    {"ds_queue_size", F_DsQueueSize, 1},       {"ds_queue_empty", F_DsQueueEmpty, 1},
    {"ds_queue_enqueue", F_DsQueueEnqueue, -1}, {"ds_queue_dequeue", F_DsQueueDequeue, 1},
    {"ds_queue_head", F_DsQueueHead, 1},       {"ds_queue_tail", F_DsQueueTail, 1},
    {"ds_queue_write", F_DsQueueWrite, 1},     {"ds_queue_read", F_DsQueueRead, 2},
};

}  // namespace

// Each count comes from its array's size, so it follows rows that are added or removed.
const DsBuiltinGroup DsStackBuiltins = {kStackRows, int32_t(sizeof(kStackRows) / sizeof(kStackRows[0]))};
const DsBuiltinGroup DsQueueBuiltins = {kQueueRows, int32_t(sizeof(kQueueRows) / sizeof(kQueueRows[0]))};
