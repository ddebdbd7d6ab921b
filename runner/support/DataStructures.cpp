#include "runner/support/DataStructures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/core/ValueOps.h"
#include "runner/support/DSGrid.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/DSPriority.h"
#include "runner/support/DSStack.h"

DsTable DsMapTable;
DsTable DsListTable;
DsTable DsStackTable;
DsTable DsQueueTable;
DsTable DsGridTable;
DsTable DsPriorityTable;

double DsPrecision = 1e-08;

const char* const DS_ERROR_MISSING = "Data structure with index does not exist.";

AsyncLoadMapIds AsyncLoadMap;

void Ds_SetRealResult(RValue& result, double value)
{
    Value_Release(&result);
    result.val = value;
    result.kind = VALUE_NUMBER;
}

void Ds_SetUnmarkedCopy(RValue& result, const RValue& stored)
{
    result = stored;
    result.kind &= DS_RESULT_KIND_MASK;
}

RValue Ds_NumberValue(double number)
{
    RValue value;
    value.val = number;
    value.flags = 0;
    value.kind = VALUE_NUMBER;
    return value;
}

RValue Ds_TextValue(const char* text)
{
    RValue value;
    value.flags = 0;
    value.kind = VALUE_STRING;
    value.pString = nullptr;
    Value_InitString(&value, text);
    return value;
}

namespace {

constexpr int32_t kTableGrowth = 16;

// What the shared code needs of each kind: how a structure taken out of its
// slot is destroyed, and how the collector visits its values.
struct DsKindRecord {
    int32_t kind;
    DsTable* table;
    void (*destroy)(void* structure);
    void (*visit)(const void* structure, DsValueVisitor visit, void* context);
};

void DestroyMap(void* structure) { delete static_cast<CDS_Map*>(structure); }
void DestroyList(void* structure) { delete static_cast<CDS_List*>(structure); }

void VisitMap(const void* structure, DsValueVisitor visit, void* context)
{
    static_cast<const CDS_Map*>(structure)->VisitValues(visit, context);
}

void VisitList(const void* structure, DsValueVisitor visit, void* context)
{
    static_cast<const CDS_List*>(structure)->VisitValues(visit, context);
}

template <typename Kind>
void DestroyKind(void* structure)
{
    delete static_cast<Kind*>(structure);
}

template <typename Kind>
void VisitKind(const void* structure, DsValueVisitor visit, void* context)
{
    static_cast<const Kind*>(structure)->VisitValues(visit, context);
}

// In kind order, which is also the order of the shut-down release.
const DsKindRecord kKinds[] = {
    {DS_TYPE_MAP, &DsMapTable, DestroyMap, VisitMap},
    {DS_TYPE_LIST, &DsListTable, DestroyList, VisitList},
    {DS_TYPE_STACK, &DsStackTable, DestroyKind<CDS_Stack>, VisitKind<CDS_Stack>},
    {DS_TYPE_QUEUE, &DsQueueTable, DestroyKind<CDS_Queue>, VisitKind<CDS_Queue>},
    {DS_TYPE_GRID, &DsGridTable, DestroyKind<CDS_Grid>, VisitKind<CDS_Grid>},
    {DS_TYPE_PRIORITY, &DsPriorityTable, DestroyKind<CDS_Priority>, VisitKind<CDS_Priority>},
};

void SetReal(RValue& result, double value)
{
    Value_Release(&result);
    result.val = value;
    result.kind = VALUE_NUMBER;
}

}  // namespace

DsTable* Ds_TableOfKind(int32_t kind)
{
    for (const DsKindRecord& record : kKinds)
        if (record.kind == kind)
            return record.table;
    return nullptr;
}

int32_t DsTable_Reserve(DsTable* table)
{
    // The lowest free id, as always; the hint skips the taken run below it,
    // so making many structures in a row is not quadratic.
    for (int32_t id = table->firstFree; id < table->count; ++id)
        if (table->slots[id] == nullptr) {
            table->firstFree = id;
            return id;
        }
    table->firstFree = table->count;
    if (table->count >= table->capacity) {
        // Half again at a time: a decoded document makes its maps and lists
        // one after another, and growing by a fixed step copied the slots
        // once per step (quadratic in the structures made).
        int32_t capacity = table->count + std::max(kTableGrowth, table->count / 2);
        MemoryManager_ReallocPtr(table->slots, uint32_t(capacity) * uint32_t(sizeof(void*)), __FILE__,
                                 __LINE__);
        table->capacity = capacity;
    }
    return table->count++;
}

void DsTable_Free(DsTable* table, int32_t id)
{
    if (id < 0 || id >= table->count)
        return;
    table->slots[id] = nullptr;
    table->firstFree = std::min(table->firstFree, id);
}

void* DsTable_Get(const DsTable* table, int32_t id)
{
    if (id < 0 || id >= table->count)
        return nullptr;
    return table->slots[id];
}

int Ds_Compare(const RValue* a, const RValue* b) { return Value_Compare(a, b, DsPrecision, false); }

namespace {

// Constant-initialised, so any thread may take it at any time.
constinit CReentrantLock g_dsMutex;

}  // namespace

CReentrantLock* DsMutex_Get() { return &g_dsMutex; }

void Ds_ReportMissing() { Error_Show(DS_ERROR_MISSING, false); }

void Ds_DestroyNestedValue(const RValue* value)
{
    if ((value->kind & (DS_MARK_LIST | DS_MARK_MAP)) == 0)
        return;
    int32_t id = Value_ToInt32(value);
    DsLock lock;
    if ((value->kind & DS_MARK_MAP) != 0) {
        CDS_Map* map = static_cast<CDS_Map*>(DsTable_Get(&DsMapTable, id));
        if (map != nullptr && !map->IsClearing())
            DsMap_DestroySlot(id);
        return;
    }
    CDS_List* list = static_cast<CDS_List*>(DsTable_Get(&DsListTable, id));
    if (list != nullptr && !list->IsClearing())
        DsList_DestroySlot(id);
}

void Ds_VisitAll(DsValueVisitor visit, void* context)
{
    DsLock lock;
    for (const DsKindRecord& record : kKinds) {
        if (record.visit == nullptr)
            continue;
        for (int32_t id = 0; id < record.table->count; ++id) {
            const void* structure = record.table->slots[id];
            if (structure != nullptr)
                record.visit(structure, visit, context);
        }
    }
}

void Ds_FreeAll()
{
    DsLock lock;
    for (const DsKindRecord& record : kKinds) {
        if (record.destroy == nullptr)
            continue;
        // Each structure leaves its slot before it is torn down, so nested
        // structures it destroys and cycles back to it find nothing there.
        for (int32_t id = 0; id < record.table->count; ++id) {
            void* structure = record.table->slots[id];
            if (structure == nullptr)
                continue;
            DsTable_Free(record.table, id);
            record.destroy(structure);
        }
    }
    AsyncLoadMap.asyncLoad = -1;
    AsyncLoadMap.networking = -1;
}

RValue* Ds_PadArguments(int argc, RValue* args, int wanted, RValue* spare)
{
    if (argc >= wanted)
        return args;
    for (int i = 0; i < wanted; ++i) {
        if (i < argc) {
            std::memcpy(static_cast<void*>(&spare[i]), &args[i], sizeof(RValue));
        } else {
            spare[i].v64 = 0;
            spare[i].flags = 0;
            spare[i].kind = VALUE_UNDEFINED;
        }
    }
    return spare;
}

namespace {

// ds_exists(id, type): 1 when the id names a structure of that kind.
void F_DsExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    DsLock lock;
    SetReal(result, 1.0);
    int32_t id = VXGI32(args, 0);
    const DsTable* table = Ds_TableOfKind(VXGI32(args, 1));
    if (table == nullptr || !DsTable_IsValid(table, id))
        SetReal(result, 0.0);
}

// ds_set_precision(precision): the epsilon of stored-value comparisons.
void F_DsSetPrecision(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    DsPrecision = std::fabs(VXGR(args, 0));
}

const DsBuiltinEntry kCommonRows[] = {
    {"ds_set_precision", F_DsSetPrecision, 1},
    {"ds_exists", F_DsExists, 2},
};
const DsBuiltinGroup kCommonBuiltins = {kCommonRows, int32_t(sizeof(kCommonRows) / sizeof(kCommonRows[0]))};

// The group's order: common, stack, queue, list, map, priority, grid.
const DsBuiltinGroup* const kGroups[] = {
    &kCommonBuiltins, &DsStackBuiltins, &DsQueueBuiltins,    &DsListBuiltins,
    &DsMapBuiltins,   &DsPriorityBuiltins, &DsGridBuiltins,
};

}  // namespace

void InitDataStructuresFunctions()
{
    for (const DsBuiltinGroup* group : kGroups)
        for (int32_t i = 0; i < group->count; ++i)
            Function_Register(group->entries[i].name, group->entries[i].function, group->entries[i].argc,
                              true);
}
