// The ds_map_* built-ins and the engine entry points that forward to them.
// Every built-in reads the map id as an int32 and runs under "DsMutex"; an id
// that names no map gets the missing-structure report and the result stays
// as it was preset.

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/core/ValueOps.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"
#include "runner/support/DsTextForm.h"
#include "runner/support/SecureMap.h"

namespace {

// Looks a map up by the int32 read from argument `index`. On a miss it makes the missing-structure
// report once and answers null, so callers only need to skip their work.
CDS_Map* MapArgument(RValue* args, int index)
{
    auto* map = static_cast<CDS_Map*>(DsTable_Get(&DsMapTable, VXGI32(args, index)));
    if (map == nullptr)
        Ds_ReportMissing();
    return map;
}

// ds_map_create([buckets])
void F_DsMapCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // The lock covers the whole call, so no other built-in sees a reserved slot before its map is
    // stored in it.
    DsLock lock;
    // Without an argument the map gets DS_MAP_DEFAULT_BUCKETS. A passed bucket count is used as
    // read, with no range check here.
    int32_t buckets = argc >= 1 ? VXGI32(args, 0) : DS_MAP_DEFAULT_BUCKETS;
    // The reserved slot index becomes the script-visible id. The new map goes straight into that
    // slot, and the id is answered as a real.
    int32_t id = DsTable_Reserve(&DsMapTable);
    DsMapTable.slots[id] = new CDS_Map(buckets);
    Ds_SetRealResult(result, double(id));
}

// ds_map_destroy(id): an empty slot below the count is no error.
void F_DsMapDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    // `spare` gives Ds_PadArguments room for argument slots the caller did not pass, so args[0]
    // can be read even when none arrive. The same pattern recurs in every built-in below.
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    DsLock lock;
    int32_t id = VXGI32(args, 0);
    // The bound is the table's count, not a lookup. With a count of 5, id 7 or -1 is reported,
    // while id 3 with an empty slot goes on to DsMap_DestroySlot.
    if (id < 0 || id >= DsMapTable.count) {
        Ds_ReportMissing();
        return;
    }
    DsMap_DestroySlot(id);
}

// ds_map_clear(id)
void F_DsMapClear(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    DsLock lock;
    if (CDS_Map* map = MapArgument(args, 0))
        map->Clear();
}

// ds_map_copy(destination, source)
void F_DsMapCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    DsLock lock;
    // Both ids are looked up directly instead of through MapArgument, so a call naming two missing
    // maps makes one report, not two.
    auto* destination = static_cast<CDS_Map*>(DsTable_Get(&DsMapTable, VXGI32(args, 0)));
    auto* source = static_cast<CDS_Map*>(DsTable_Get(&DsMapTable, VXGI32(args, 1)));
    if (destination == nullptr || source == nullptr) {
        Ds_ReportMissing();
        return;
    }
    destination->Assign(source);
}

// ds_map_size(id)
void F_DsMapSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    DsLock lock;
    if (CDS_Map* map = MapArgument(args, 0))
        Ds_SetRealResult(result, double(map->GetSize()));
}

// ds_map_empty(id)
void F_DsMapEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    DsLock lock;
    if (CDS_Map* map = MapArgument(args, 0))
        Ds_SetRealResult(result, map->IsEmpty() ? 1.0 : 0.0);
}

// ds_map_add(id, key, value): 1 when added, 0 when the key was present.
void F_DsMapAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    DsLock lock;
    // Preset to 0 before the lookup, so a missing map answers 0, just as a key that is already
    // present does.
    Ds_SetRealResult(result, 0.0);
    if (CDS_Map* map = MapArgument(args, 0))
        Ds_SetRealResult(result, map->Add(&args[1], &args[2]) ? 1.0 : 0.0);
}

// ds_map_set(id, key, value)
void F_DsMapSet(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    DsLock lock;
    if (CDS_Map* map = MapArgument(args, 0))
        map->Set(&args[1], &args[2], nullptr);
}

// ds_map_set_pre(id, key, value): answers the value given.
void F_DsMapSetPre(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    DsLock lock;
    // The result is set before the lookup, so the call answers the given value even when the map
    // is missing and nothing is stored.
    result = args[2];
    if (CDS_Map* map = MapArgument(args, 0))
        map->Set(&args[1], &args[2], nullptr);
}

// ds_map_set_post(id, key, value): answers the value it replaced, marks
// included, or the new value when the key was absent.
void F_DsMapSetPost(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    DsLock lock;
    // Passing &result lets Set write the answer itself. With a missing map the result stays as the
    // caller preset it.
    if (CDS_Map* map = MapArgument(args, 0))
        map->Set(&args[1], &args[2], &result);
}

// The add forms of nested values take only a plain number naming a live
// structure, and store it with the mark as its whole kind word.
void AddNested(RValue& result, RValue* args, const DsTable* table, uint32_t mark, const char* invalidText)
{
    // AddNested takes the lock itself. ReplaceNested does not, so its callers take it first.
    DsLock lock;
    Ds_SetRealResult(result, 0.0);
    CDS_Map* map = MapArgument(args, 0);
    if (map == nullptr)
        return;
    // The value must be a plain number whose truncation to int32 names a live slot in `table`: 2.7
    // checks slot 2. A string or any other kind is refused and invalidText is shown.
    if (args[2].kind != VALUE_NUMBER || !DsTable_IsValid(table, Real_TruncToInt32(args[2].val))) {
        Error_Show(invalidText, false);
        return;
    }
    // The copy keeps the number in `val` but replaces the kind word outright with the mark, so the
    // stored entry carries the mark instead of VALUE_NUMBER.
    RValue marked = args[2];
    marked.kind = mark;
    Ds_SetRealResult(result, map->Add(&args[1], &marked) ? 1.0 : 0.0);
}

// The replace forms take anything that reads as an id of a live structure
// and keep the low 28 bits of its kind word under the mark.
void ReplaceNested(RValue& result, RValue* args, const DsTable* table, uint32_t mark, const char* invalidText)
{
    // Runs under the caller's DsLock. The result is preset to 0, so a missing map or an invalid id
    // answers 0.
    Ds_SetRealResult(result, 0.0);
    RValue marked = args[2];
    // Only the top four bits are cleared before the mark is OR-ed in: a kind word holding k in its
    // low 28 bits becomes k | mark.
    marked.kind = (marked.kind & 0x0FFFFFFFu) | mark;
    CDS_Map* map = MapArgument(args, 0);
    if (map != nullptr) {
        // Unlike the add forms, the id is read with VXGI32, so any value that reads as an int32 is
        // accepted, not only a plain number.
        if (!DsTable_IsValid(table, VXGI32(args, 2)))
            Error_Show(invalidText, false);
        else
            Ds_SetRealResult(result, map->Replace(&args[1], &marked) ? 1.0 : 0.0);
    }
    // `marked` is released on every path through here, including a missing map and an invalid id.
    Value_Release(&marked);
}

// Error texts shared by the add and replace forms for lists and maps.
constexpr const char* kInvalidList = "Invalid list index for value";
constexpr const char* kInvalidMap = "Invalid map index for value";

// ds_map_add_list(id, key, list)
void F_DsMapAddList(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    // No lock is taken here because AddNested takes DsLock itself.
    AddNested(result, Ds_PadArguments(argc, args, 3, spare), &DsListTable, DS_MARK_LIST, kInvalidList);
}

// ds_map_add_map(id, key, map)
void F_DsMapAddMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    AddNested(result, Ds_PadArguments(argc, args, 3, spare), &DsMapTable, DS_MARK_MAP, kInvalidMap);
}

// ds_map_replace(id, key, value): 1 when the key was present.
void F_DsMapReplace(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    DsLock lock;
    Ds_SetRealResult(result, 0.0);
    if (CDS_Map* map = MapArgument(args, 0))
        Ds_SetRealResult(result, map->Replace(&args[1], &args[2]) ? 1.0 : 0.0);
}

// ds_map_replace_list(id, key, list)
void F_DsMapReplaceList(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    DsLock lock;
    // The lock is taken here because ReplaceNested does not take it.
    ReplaceNested(result, args, &DsListTable, DS_MARK_LIST, kInvalidList);
}

// ds_map_replace_map(id, key, map): a map never owns itself this way.
void F_DsMapReplaceMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    DsLock lock;
    Ds_SetRealResult(result, 0.0);
    // The two ids are compared as int32 before any lookup. Passing a map as its own value is
    // refused even when the id names no map, and the result stays 0.
    if (VXGI32(args, 0) == VXGI32(args, 2)) {
        Error_Show("Unable to use same map for replace", false);
        return;
    }
    ReplaceNested(result, args, &DsMapTable, DS_MARK_MAP, kInvalidMap);
}

// ds_map_delete(id, key)
void F_DsMapDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    DsLock lock;
    if (CDS_Map* map = MapArgument(args, 0))
        map->Delete(&args[1]);
}

// ds_map_exists(id, key)
void F_DsMapExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    DsLock lock;
    if (CDS_Map* map = MapArgument(args, 0))
        Ds_SetRealResult(result, map->Exists(&args[1]) ? 1.0 : 0.0);
}

// ds_map_find_value(id, key): undefined when absent.
void F_DsMapFindValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    DsLock lock;
    CDS_Map* map = MapArgument(args, 0);
    if (map == nullptr)
        return;
    // The stored value is copied out with Ds_SetUnmarkedCopy. When no entry matches, nothing is
    // written.
    if (const DsMapEntry* entry = map->Find(&args[1]))
        Ds_SetUnmarkedCopy(result, entry->value);
}

// The walks answer a key, undefined at the end.
void AnswerKey(RValue& result, const DsMapEntry* entry)
{
    // On a null entry nothing is written, so the end of a walk or an empty map leaves the preset
    // result.
    if (entry != nullptr)
        Ds_SetUnmarkedCopy(result, entry->key);
}

// ds_map_find_first(id)
void F_DsMapFindFirst(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    DsLock lock;
    if (CDS_Map* map = MapArgument(args, 0))
        AnswerKey(result, map->FindFirst());
}

// ds_map_find_last(id)
void F_DsMapFindLast(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    DsLock lock;
    if (CDS_Map* map = MapArgument(args, 0))
        AnswerKey(result, map->FindLast());
}

// ds_map_find_next(id, key)
void F_DsMapFindNext(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    DsLock lock;
    // FindNext starts from the key given. The walk order, and the answer for a key not in the map,
    // are CDS_Map's.
    if (CDS_Map* map = MapArgument(args, 0))
        AnswerKey(result, map->FindNext(&args[1]));
}

// ds_map_find_previous(id, key)
void F_DsMapFindPrevious(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    DsLock lock;
    if (CDS_Map* map = MapArgument(args, 0))
        AnswerKey(result, map->FindPrevious(&args[1]));
}

// ds_map_write(id): the map's text form.
void F_DsMapWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    DsLock lock;
    if (CDS_Map* map = MapArgument(args, 0)) {
        // WriteToString fills `text`, which DsText_SetResult turns into the string result.
        char* text = nullptr;
        map->WriteToString(&text);
        DsText_SetResult(result, text);
    }
}

// ds_map_read(id, text[, flag]): the map reads every form without the flag.
void F_DsMapRead(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    DsLock lock;
    // Only two slots are padded, and a third flag argument is not read.
    if (CDS_Map* map = MapArgument(args, 0))
        map->ReadFromString(VXGS(args, 1));
}

// Registration order of the map built-ins.
const DsBuiltinEntry kMapRows[] = {
    {"ds_map_create", F_DsMapCreate, 0},
    {"ds_map_destroy", F_DsMapDestroy, 1},
    {"ds_map_clear", F_DsMapClear, 1},
    {"ds_map_copy", F_DsMapCopy, 2},
    {"ds_map_size", F_DsMapSize, 1},
    {"ds_map_empty", F_DsMapEmpty, 1},
    {"ds_map_add", F_DsMapAdd, 3},
    {"ds_map_set", F_DsMapSet, 3},
    {"ds_map_set_pre", F_DsMapSetPre, 3},
    {"ds_map_set_post", F_DsMapSetPost, 3},
    {"ds_map_add_list", F_DsMapAddList, 3},
    {"ds_map_add_map", F_DsMapAddMap, 3},
    {"ds_map_replace", F_DsMapReplace, 3},
    {"ds_map_replace_list", F_DsMapReplaceList, 3},
    {"ds_map_replace_map", F_DsMapReplaceMap, 3},
    {"ds_map_delete", F_DsMapDelete, 2},
    {"ds_map_exists", F_DsMapExists, 2},
    {"ds_map_find_value", F_DsMapFindValue, 2},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2},
    {"ds_map_find_next", F_DsMapFindNext, 2},
    {"ds_map_find_first", F_DsMapFindFirst, 1},
    {"ds_map_find_last", F_DsMapFindLast, 1},
    {"ds_map_write", F_DsMapWrite, 1},
    {"ds_map_read", F_DsMapRead, 2},
    {"ds_map_secure_save", F_DsMapSecureSave, 2},
    {"ds_map_secure_load", F_DsMapSecureLoad, 1},
    {"ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1},
    {"ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2},
};

// Calls a map built-in from engine code with arguments it owns.
void CallMapBuiltin(BuiltinFunctionPtr function, int argc, RValue* args)
{
    // The result starts undefined and is released after the call, so whatever the built-in
    // answered is dropped. Engine callers get no return value.
    RValue result;
    result.kind = VALUE_UNDEFINED;
    function(result, nullptr, nullptr, argc, args);
    Value_Release(&result);
    // Every argument is released afterwards, so callers hand their argument values over to this
    // function and must not release them again.
    for (int i = 0; i < argc; ++i)
        Value_Release(&args[i]);
}

void AddWithKey(int32_t id, const char* key, const RValue& value)
{
    // The id and key are built as fresh values here. `value` goes in as the third argument and is
    // released with the others by CallMapBuiltin.
    RValue args[3] = {Ds_NumberValue(double(id)), Ds_TextValue(key), value};
    // Going through F_DsMapAdd means the lock and lookup happen as for a script call, and an
    // existing key keeps its value.
    CallMapBuiltin(F_DsMapAdd, 3, args);
}

}  // namespace

// The row count is taken from the array size, so rows added to kMapRows are counted without
// further change.
const DsBuiltinGroup DsMapBuiltins = {kMapRows, int32_t(sizeof(kMapRows) / sizeof(kMapRows[0]))};

void DsMap_AddReal(int32_t id, const char* key, double value) { AddWithKey(id, key, Ds_NumberValue(value)); }

void DsMap_AddInt(int32_t id, const char* key, int32_t value) { AddWithKey(id, key, Ds_NumberValue(double(value))); }

void DsMap_AddInt64(int32_t id, const char* key, int64_t value)
{
    RValue number;
    // The integer is stored as VALUE_INT64 instead of being converted to a real, so values above
    // 2^53 keep every digit.
    number.v64 = value;
    number.flags = 0;
    number.kind = VALUE_INT64;
    AddWithKey(id, key, number);
}

void DsMap_AddString(int32_t id, const char* key, const char* value)
{
    RValue text = Ds_TextValue(value);
    AddWithKey(id, key, text);
    Value_Release(&text);
}

void DsMap_AddList(int32_t id, const char* key, int32_t listId)
{
    // The list id goes through F_DsMapAddList, so it must name a live list. Otherwise the
    // invalid-list error is shown and nothing is added.
    RValue args[3] = {Ds_NumberValue(double(id)), Ds_TextValue(key), Ds_NumberValue(double(listId))};
    CallMapBuiltin(F_DsMapAddList, 3, args);
}

void DsMap_Clear(int32_t id)
{
    RValue args[1] = {Ds_NumberValue(double(id))};
    // On an id that names no map, this reports it just as the script form does.
    CallMapBuiltin(F_DsMapClear, 1, args);
}

void DsMap_Destroy(int32_t id)
{
    RValue args[1] = {Ds_NumberValue(double(id))};
    CallMapBuiltin(F_DsMapDestroy, 1, args);
}
