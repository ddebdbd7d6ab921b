#pragma once
// What every kind of script data structure shares: the per-kind tables that
// turn ids into structures, the kind numbers, the lock, the comparison
// precision, the nesting marks, the missing-structure report, the release of
// everything at shut-down, the collector's walk and the registrar of the
// data-structure built-ins.
//
// An id means something only together with its kind: map 0 and list 0 are
// different structures. An id is the slot index in its kind's table.

#include <cstdint>

#include "runner/core/BuiltinTable.h"
#include "runner/core/ReentrantLock.h"

struct RValue;

// Kind numbers, as scripts see them (`ds_type_map` ...).
enum : int32_t {
    DS_TYPE_MAP = 1,
    DS_TYPE_LIST = 2,
    DS_TYPE_STACK = 3,
    DS_TYPE_QUEUE = 4,
    DS_TYPE_GRID = 5,
    DS_TYPE_PRIORITY = 6,
};

// A value held by a list or a map owns the nested structure whose id it
// holds when its kind word carries one of these marks. Clearing the holder
// destroys the nested structure; a value carrying both counts as a map.
constexpr uint32_t DS_MARK_LIST = 1u << 30;
constexpr uint32_t DS_MARK_MAP = 1u << 31;
// Look-up results hand values out with the top eight kind bits cleared, so
// that a mark never travels to a script variable.
constexpr uint32_t DS_RESULT_KIND_MASK = 0x00FFFFFF;

// One table per kind. The slot array only grows and its growth is zeroed,
// so every slot from `count` up to `capacity` is null; a destroyed structure
// leaves its slot null and its id free for the next structure of the kind.
struct DsTable {
    int32_t capacity;  // slots allocated
    void** slots;      // memory-manager block; slot i holds structure i or null
    int32_t count;     // slots ever handed out; never shrinks
    int32_t firstFree; // every slot below it is taken (a hint for Reserve)
};

extern DsTable DsMapTable;
extern DsTable DsListTable;
extern DsTable DsStackTable;
extern DsTable DsQueueTable;
extern DsTable DsGridTable;
extern DsTable DsPriorityTable;

// The table of a kind number, null outside 1..6.
DsTable* Ds_TableOfKind(int32_t kind);

// Reserves an id: the lowest empty slot below `count`, else `count` itself
// (the slot array then grows by half, at least 16 slots, when full). The
// caller stores its new structure into the slot at once.
int32_t DsTable_Reserve(DsTable* table);
// The structure of a valid id (0 <= id < count, slot occupied), else null.
void* DsTable_Get(const DsTable* table, int32_t id);
// Empties slot `id` (the structure is the caller's to delete) so that
// Reserve can hand it out again.
void DsTable_Free(DsTable* table, int32_t id);
inline bool DsTable_IsValid(const DsTable* table, int32_t id) { return DsTable_Get(table, id) != nullptr; }

// The epsilon of every comparison between stored values (1e-08 at start,
// `ds_set_precision` changes it).
extern double DsPrecision;
// `Value_Compare` at `DsPrecision`, never raising: -1, 0 or 1.
int Ds_Compare(const RValue* a, const RValue* b);

// The recursive lock "DsMutex". It guards the map table and every map
// operation, the clears of lists and maps (they may destroy nested maps),
// `ds_exists`, the shut-down release and the collector's walk. Built maps are
// handed over from other threads, which is why maps need it and lists do
// not. Nearly every taking finds it free (only the main thread runs the
// built-ins), so it is the lock that costs one atomic exchange each way then.
CReentrantLock* DsMutex_Get();

// Holds "DsMutex" for a scope.
class DsLock {
public:
    DsLock() { DsMutex_Get()->Lock(); }
    ~DsLock() { DsMutex_Get()->Unlock(); }
    DsLock(const DsLock&) = delete;
    DsLock& operator=(const DsLock&) = delete;
};

// The report of every built-in handed an id that names no structure of its
// kind: non-fatal, the built-in then returns without effect.
extern const char* const DS_ERROR_MISSING;  // "Data structure with index does not exist."
void Ds_ReportMissing();

// The result writers the list and map built-ins share: a number (releasing
// what the result held), and a stored value as a look-up hands it out,
// without marks.
void Ds_SetRealResult(RValue& result, double value);
void Ds_SetUnmarkedCopy(RValue& result, const RValue& stored);
// Values made to be handed to a structure: a number, and a new string of
// the text that the caller releases.
RValue Ds_NumberValue(double number);
RValue Ds_TextValue(const char* text);

// The nested-structure rule that the clears of lists and maps apply to every
// value they drop: a value marked as a map (tested first) or a list whose id
// is valid has that structure destroyed and its slot emptied. A structure
// that is being cleared right now is left alone, so a structure that holds
// itself, directly or through others, is torn down once and never re-entered.
void Ds_DestroyNestedValue(const RValue* value);

// The collector's walk. The visitor is handed every value that any structure
// holds (the marking pass passes one that marks the object a value refers
// to, the gathering pass one that appends it).
using DsValueVisitor = void (*)(const RValue* value, void* context);
// Visits every structure of every kind in kind order, under "DsMutex".
void Ds_VisitAll(DsValueVisitor visit, void* context);

// The maps that scripts read as `async_load` (the asynchronous result being
// delivered), `event_data` and `iap_data`, and the networking events' map,
// kept and refilled from one event to the next; -1 when none.
struct AsyncLoadMapIds {
    int32_t asyncLoad = -1;
    int32_t eventData = -1;
    int32_t iapData = -1;
    int32_t networking = -1;
};
extern AsyncLoadMapIds AsyncLoadMap;

// Releases every structure of every kind at shut-down, maps first (so nested
// structures go with their owners), then lists and the other kinds; the
// tables keep their counts and capacities. Afterwards the map ids that
// outlive a call are forgotten: `async_load` and the networking layer's
// reusable event map become -1.
void Ds_FreeAll();

// Registration rows of one kind's built-ins, in their registration order.
struct DsBuiltinEntry {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;  // -1: any number
};
struct DsBuiltinGroup {
    const DsBuiltinEntry* entries;
    int32_t count;
};

// The registrar of the data-structure group: every row of every kind, in
// the group's fixed order.
void InitDataStructuresFunctions();

// A call's arguments with at least `wanted` positions: when the call
// supplied fewer, they are copied bitwise into `spare` (room for `wanted`
// values) and the missing ones read as undefined, so a built-in never reads
// past the array it was handed. Nothing is owned by the copies.
RValue* Ds_PadArguments(int argc, RValue* args, int wanted, RValue* spare);
