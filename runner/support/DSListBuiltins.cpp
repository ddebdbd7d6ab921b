// The ds_list_* built-ins. Every one reads the list id and positions as
// int32; an id that names no list gets the missing-structure report and the
// result stays as it was preset. None takes "DsMutex" itself (the clear
// does).

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/support/DSList.h"
#include "runner/support/DataStructures.h"
#include "runner/support/DsTextForm.h"

namespace {

CDS_List* ListArgument(RValue* args) { return DsList_GetChecked(VXGI32(args, 0)); }

// ds_list_create()
void F_DsListCreate(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Ds_SetRealResult(result, double(DsList_Create()));
}

// ds_list_destroy(id): an empty slot below the count is no error.
void F_DsListDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    int32_t id = VXGI32(args, 0);
    if (id < 0 || id >= DsListTable.count) {
        Ds_ReportMissing();
        return;
    }
    DsList_DestroySlot(id);
}

// ds_list_clear(id)
void F_DsListClear(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_List* list = ListArgument(args))
        list->Clear();
}

// ds_list_copy(destination, source)
void F_DsListCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    auto* destination = static_cast<CDS_List*>(DsTable_Get(&DsListTable, VXGI32(args, 0)));
    auto* source = static_cast<CDS_List*>(DsTable_Get(&DsListTable, VXGI32(args, 1)));
    if (destination == nullptr || source == nullptr) {
        Ds_ReportMissing();
        return;
    }
    destination->Assign(source);
}

// ds_list_size(id): 0 for a missing list.
void F_DsListSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    Ds_SetRealResult(result, 0.0);
    if (CDS_List* list = ListArgument(args))
        Ds_SetRealResult(result, double(list->GetSize()));
}

// ds_list_empty(id)
void F_DsListEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_List* list = ListArgument(args))
        Ds_SetRealResult(result, list->IsEmpty() ? 1.0 : 0.0);
}

// ds_list_add(id, value, ...): a call without a value is refused like a
// missing list.
void F_DsListAdd(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc < 2) {
        Ds_ReportMissing();
        return;
    }
    CDS_List* list = ListArgument(args);
    if (list == nullptr)
        return;
    for (int i = 1; i < argc; ++i)
        list->Add(&args[i]);
}

// ds_list_insert(id, position, value)
void F_DsListInsert(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    if (CDS_List* list = ListArgument(args))
        list->Insert(VXGI32(args, 1), &args[2]);
}

// ds_list_replace(id, position, value)
void F_DsListReplace(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    if (CDS_List* list = ListArgument(args))
        list->Replace(VXGI32(args, 1), &args[2]);
}

// ds_list_delete(id, position)
void F_DsListDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    if (CDS_List* list = ListArgument(args))
        list->Delete(VXGI32(args, 1));
}

// ds_list_find_index(id, value): -1 when absent.
void F_DsListFindIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    if (CDS_List* list = ListArgument(args))
        Ds_SetRealResult(result, double(list->FindIndex(&args[1])));
}

// ds_list_find_value(id, position): undefined outside the list.
void F_DsListFindValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    CDS_List* list = ListArgument(args);
    if (list == nullptr)
        return;
    if (const RValue* item = list->GetItem(VXGI32(args, 1)))
        Ds_SetUnmarkedCopy(result, *item);
}

// The mark built-ins: -1 unless the item exists; then the item is marked
// and answered without its marks.
void MarkItem(RValue& result, int argc, RValue* args, uint32_t mark)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    Ds_SetRealResult(result, -1.0);
    CDS_List* list = ListArgument(args);
    if (list == nullptr)
        return;
    if (RValue* item = list->GetItem(VXGI32(args, 1))) {
        item->kind |= mark;
        Ds_SetUnmarkedCopy(result, *item);
    }
}

// ds_list_mark_as_list(id, position)
void F_DsListMarkAsList(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    MarkItem(result, argc, args, DS_MARK_LIST);
}

// ds_list_mark_as_map(id, position)
void F_DsListMarkAsMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    MarkItem(result, argc, args, DS_MARK_MAP);
}

// ds_list_sort(id, ascending)
void F_DsListSort(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    if (CDS_List* list = ListArgument(args))
        list->Sort(VXGB(args, 1));
}

// ds_list_shuffle(id)
void F_DsListShuffle(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_List* list = ListArgument(args))
        list->Shuffle();
}

// ds_list_set(id, position, value): a negative position is logged, not
// raised.
void F_DsListSet(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    CDS_List* list = ListArgument(args);
    if (list == nullptr)
        return;
    int32_t position = VXGI32(args, 1);
    if (position < 0) {
        OutputConsole->Output("LIST %d index is negative (%d)\n", VXGI32(args, 0), position);
        return;
    }
    list->Set(position, &args[2], nullptr);
}

// ds_list_set_post(id, position, value): answers the slot's old content,
// marks included.
void F_DsListSetPost(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    if (CDS_List* list = ListArgument(args))
        list->Set(VXGI32(args, 1), &args[2], &result);
}

// ds_list_set_pre(id, position, value): answers the value given.
void F_DsListSetPre(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    CDS_List* list = ListArgument(args);
    if (list == nullptr)
        return;
    list->Set(VXGI32(args, 1), &args[2], nullptr);
    result = args[2];
}

// ds_list_write(id): the list's text form.
void F_DsListWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_List* list = ListArgument(args)) {
        char* text = nullptr;
        list->WriteToString(&text);
        DsText_SetResult(result, text);
    }
}

// ds_list_read(id, text[, legacy]): the flag counts only in a call of three.
void F_DsListRead(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    if (CDS_List* list = ListArgument(args))
        list->ReadFromString(VXGS(args, 1), argc == 3 && VXGI32(args, 2) > 0);
}

// Registration order of the list built-ins.
const DsBuiltinEntry kListRows[] = {
    {"ds_list_create", F_DsListCreate, 0},
    {"ds_list_destroy", F_DsListDestroy, 1},
    {"ds_list_clear", F_DsListClear, 1},
    {"ds_list_copy", F_DsListCopy, 2},
    {"ds_list_size", F_DsListSize, 1},
    {"ds_list_empty", F_DsListEmpty, 1},
    {"ds_list_add", F_DsListAdd, -1},
    {"ds_list_insert", F_DsListInsert, 3},
    {"ds_list_replace", F_DsListReplace, 3},
    {"ds_list_delete", F_DsListDelete, 2},
    {"ds_list_find_index", F_DsListFindIndex, 2},
    {"ds_list_find_value", F_DsListFindValue, 2},
    {"ds_list_mark_as_list", F_DsListMarkAsList, 2},
    {"ds_list_mark_as_map", F_DsListMarkAsMap, 2},
    {"ds_list_sort", F_DsListSort, 2},
    {"ds_list_shuffle", F_DsListShuffle, 1},
    {"ds_list_write", F_DsListWrite, 1},
    {"ds_list_read", F_DsListRead, 2},
    {"ds_list_set", F_DsListSet, 3},
    {"ds_list_set_post", F_DsListSetPost, 3},
    {"ds_list_set_pre", F_DsListSetPre, 3},
};

}  // namespace

const DsBuiltinGroup DsListBuiltins = {kListRows, int32_t(sizeof(kListRows) / sizeof(kListRows[0]))};
