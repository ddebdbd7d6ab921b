// The ds_priority_* built-ins. Ids are read as int32; an id that names no
// queue gets the missing-structure report and the result stays as it was
// preset. Values and priorities are taken as they are.

#include "runner/core/Arguments.h"
#include "runner/support/DSPriority.h"
#include "runner/support/DsTextForm.h"

namespace {

// Looks a queue up by the int32 at `index` (0 by default). On a miss it reports once and answers
// null. No lock is taken here or in any priority built-in.
CDS_Priority* PriorityArgument(const RValue* args, int index = 0)
{
    auto* queue = static_cast<CDS_Priority*>(DsTable_Get(&DsPriorityTable, VXGI32(args, index)));
    if (queue == nullptr)
        Ds_ReportMissing();
    return queue;
}

void F_DsPriorityCreate(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // No arguments are read. The reserved slot index is the new queue's id, answered as a real.
    int32_t id = DsTable_Reserve(&DsPriorityTable);
    DsPriorityTable.slots[id] = new CDS_Priority();
    Ds_SetRealResult(result, double(id));
}

void F_DsPriorityDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    // The id is read before the lookup so that the same slot can be freed afterwards.
    int32_t id = VXGI32(args, 0);
    CDS_Priority* queue = PriorityArgument(args);
    if (queue == nullptr)
        return;
    // The slot is freed before the queue is deleted, and the destructor's Clear then releases
    // every held value.
    DsTable_Free(&DsPriorityTable, id);
    delete queue;
}

void F_DsPriorityClear(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_Priority* queue = PriorityArgument(args))
        queue->Clear();
}

void F_DsPriorityCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    // Direct lookups, so a call naming two missing queues makes one report.
    auto* destination = static_cast<CDS_Priority*>(DsTable_Get(&DsPriorityTable, VXGI32(args, 0)));
    auto* source = static_cast<CDS_Priority*>(DsTable_Get(&DsPriorityTable, VXGI32(args, 1)));
    if (destination == nullptr || source == nullptr) {
        Ds_ReportMissing();
        return;
    }
    // Assign returns at once when both ids name the same queue.
    destination->Assign(source);
}

void F_DsPrioritySize(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_Priority* queue = PriorityArgument(args))
        Ds_SetRealResult(result, double(queue->GetSize()));
}

void F_DsPriorityEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_Priority* queue = PriorityArgument(args))
        Ds_SetRealResult(result, queue->IsEmpty() ? 1.0 : 0.0);
}

void F_DsPriorityAdd(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    // The value and priority are added as given, with no type check on either.
    if (CDS_Priority* queue = PriorityArgument(args))
        queue->Add(&args[1], &args[2]);
}

void F_DsPriorityChangePriority(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    if (CDS_Priority* queue = PriorityArgument(args))
        queue->ChangePriority(&args[1], &args[2]);
}

void F_DsPriorityFindPriority(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    if (CDS_Priority* queue = PriorityArgument(args))
        if (RValue* priority = queue->FindPriority(&args[1]))
            result = *priority;
}

void F_DsPriorityDeleteValue(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    if (CDS_Priority* queue = PriorityArgument(args))
        queue->DeleteValue(&args[1]);
}

void F_DsPriorityDeleteMin(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    // DeleteMin writes straight into the result, first resetting it to real 0, so an empty queue
    // answers 0.
    if (CDS_Priority* queue = PriorityArgument(args))
        queue->DeleteMin(&result);
}

void F_DsPriorityDeleteMax(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_Priority* queue = PriorityArgument(args))
        queue->DeleteMax(&result);
}

void F_DsPriorityFindMin(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_Priority* queue = PriorityArgument(args))
        if (RValue* value = queue->FindMin())
            result = *value;
}

void F_DsPriorityFindMax(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_Priority* queue = PriorityArgument(args))
        if (RValue* value = queue->FindMax())
            result = *value;
}

void F_DsPriorityWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_Priority* queue = PriorityArgument(args)) {
        char* text = nullptr;
        // WriteToString fills `text`, which DsText_SetResult turns into the string result.
        queue->WriteToString(&text);
        DsText_SetResult(result, text);
    }
}

// The legacy flag of a priority read is a bool.
void F_DsPriorityRead(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    if (CDS_Priority* queue = PriorityArgument(args))
        queue->ReadFromString(VXGS(args, 1), argc == 3 && VXGB(args, 2));
}

// Registration rows. The number in each row matches the argument count its built-in pads to, and
// ds_priority_read is registered at 2 though it reads an optional third.
const DsBuiltinEntry kPriorityRows[] = {
    {"ds_priority_create", F_DsPriorityCreate, 0},
    {"ds_priority_destroy", F_DsPriorityDestroy, 1},
    {"ds_priority_clear", F_DsPriorityClear, 1},
    {"ds_priority_copy", F_DsPriorityCopy, 2},
    {"ds_priority_size", F_DsPrioritySize, 1},
    {"ds_priority_empty", F_DsPriorityEmpty, 1},
    {"ds_priority_add", F_DsPriorityAdd, 3},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2},
    {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1},
    {"ds_priority_find_min", F_DsPriorityFindMin, 1},
    {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1},
    {"ds_priority_find_max", F_DsPriorityFindMax, 1},
    {"ds_priority_write", F_DsPriorityWrite, 1},
    {"ds_priority_read", F_DsPriorityRead, 2},
};

}  // namespace

// The row count comes from the array size, so new rows are counted without further change.
const DsBuiltinGroup DsPriorityBuiltins = {kPriorityRows, int32_t(sizeof(kPriorityRows) / sizeof(kPriorityRows[0]))};
