#pragma once
// Reading and writing variable values: one variable of one instance, a
// variable of whatever instances a target names, a global variable, and a
// variable found along the interpreter's scope chain; the global section of
// a saved game state and the per-slot global flags.
//
// Ids are those of VariableNames.h (below 10000 a built-in variable,
// 100000 + slot a game variable) and are resolved once at load: nothing
// here looks a name up on the hot paths. Array indexes are row * 32000 +
// column, or `ARRAY_INDEX_NONE` for the whole value. Targets are those of
// InstanceTargets.h; self (-1) and other (-2) are resolved by the callers.
//
// Compiled code calls `Variable_GetInstanceValue` / `SetInstanceValue` with
// its own instance for built-in variables, `Variable_GetValueOrError` and
// `Variable_SetValue` for built-in variables of other targets, and
// `Variable_GetSlot` / `SetSlot` for game variables of other targets.
// Main thread only.

#include <cstdint>

struct RValue;
class CInstance;
class IBuffer;
class VXObjectBase;

// ---- one instance -----------------------------------------------------------

// `out` becomes unset first. A game variable the instance has no entry for
// answers false and stays unset (no entry is made); a built-in variable
// answers its getter's result.
bool Variable_GetInstanceValue(CInstance* instance, int32_t id, int32_t arrayIndex, RValue* out);
// A built-in id calls its setter (false, nothing changed, for a read-only
// one or an id outside the table); a game variable is stored (its entry
// made when missing) and answers true.
bool Variable_SetInstanceValue(CInstance* instance, int32_t id, int32_t arrayIndex, const RValue* value);

// ---- targets by id ----------------------------------------------------------

// Set by the id-based reads when the target names no live instance.
extern bool Variable_NotFound;

// Reads from the first live instance the target names: -3 the first of the
// room's active list; an object index the first of its all-descendants
// list, else the first match (object or ancestor) of the changed-object
// list, then of the activated list; an instance id that instance unless it
// is marked destroyed. No instance sets `Variable_NotFound` and answers
// false.
bool Variable_GetValue(int32_t target, int32_t id, int32_t arrayIndex, RValue* out);
// As `Variable_GetValue`; a false result raises the first that applies:
// "Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)",
// "Unable to find any instance for object index '%d' name '%s'",
// "Variable Get %d (%d, %d)".
void Variable_GetValueOrError(int32_t target, int32_t id, int32_t arrayIndex, RValue* out);
// Writes every live instance the target names (an id also when
// deactivated); an instance on two lists is written twice. Answers the
// last write's result. A target naming no instance raises "Unable to find
// any instance for object index '%d'" (with " name '%s'" for object
// indexes); other negative targets answer false silently.
bool Variable_SetValue(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value);

// ---- targets by slot (compiled code) ----------------------------------------

// Slot-based access reports nothing and leaves `Variable_NotFound` alone.
// The pending lists match an instance's own object index only. A read
// makes the entry when missing (an unset value, answer true); false when
// no instance qualifies.
bool Variable_GetSlot(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out);
// -3, object indexes and ids answer true even when nothing was written;
// the activated list is not visited; other negative targets answer false.
bool Variable_SetSlot(int32_t target, int32_t slot, int32_t arrayIndex, const RValue* value);

// ---- globals ----------------------------------------------------------------

// Reads global slot id - 100000 of the global object (made when missing).
// A global that was never set and whose name is a built-in function reads
// as a method value of that function. False, `out` untouched, while the
// global object holds no variables.
bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, RValue* out);
// Writes the global; the value keeps the flags word the slot had, or gets
// the flags 7 when the slot was unset.
void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const RValue* value);
// The global-flags byte of the id's slot; false outside the table.
bool Variable_IsGlobalName(int32_t id);

// The per-slot global flags the interpreter consults to send writes to the
// global object; only the saved-state reader changes them.
struct VariableGlobalFlagTable {
    uint8_t* bytes;  // memory-manager block, or null
    int32_t count;
};
extern VariableGlobalFlagTable VariableGlobalFlags;
// Makes the table 10000 zero bytes (the start-up step that follows the
// load). Frees an earlier table.
void Variable_InitGlobalFlags();
// Frees the table; count 0 (shut-down).
void Variable_FreeGlobalFlags();

// The functions looked up for unset globals are remembered per slot, the
// answer "no function by that name" included. Whoever registers built-in
// functions, scripts or extension functions after the first lookup calls
// this; a change of the function or script count is also noticed here.
void Variable_ForgetFunctionLookups();

// Makes `object` the global object and the head of the scope chain; the
// loader calls it when it has made the global object (second pass).
void Variable_SetGlobalObject(VXObjectBase* object);

// ---- the scope chain (byte-code interpreter) --------------------------------

// The chain runs from `Variable_ScopeHead` along each object's
// `m_outerScope`; an accessor object found on it is read and written
// through the script object runtime (`JS_CallGetter`, `JS_CallSetter`).
// The chain's head (after loading, the global object).
extern VXObjectBase* Variable_ScopeHead;

// The first value along the chain that is not unset; an accessor's getter
// result; a method value for a never-set name of a built-in function.
// True whenever an object of the chain holds variables.
bool Variable_GetScoped(int32_t id, int32_t arrayIndex, RValue* out);
// Writes where the chain already holds a value, else into the head.
void Variable_SetScoped(int32_t id, int32_t arrayIndex, const RValue* value);
// Deletes the first value found along the chain when its flags allow it
// (bit 2): true then, false when they do not; true when nothing was found.
bool Variable_DeleteScoped(int32_t id, int32_t arrayIndex);

// ---- messages ---------------------------------------------------------------

// The object name of a target for messages: "<unknown_object>" when the
// target names no live instance or object (-3 in an empty room sets
// `Variable_NotFound`), "<undefined>" for an object index without object.
const char* Variable_GetTargetObjectName(int32_t target);

// ---- the saved game state ---------------------------------------------------

// The global count, each global value, the flag count and each flag, all
// numbers as buffer_s32 items.
void Variable_SaveGlobals(IBuffer* buffer);
// Reads what `Variable_SaveGlobals` wrote. A different global count raises
// "Save game format has changed". The section is outside input: a count
// larger than the buffer can hold stops the read. Always answers true.
bool Variable_LoadGlobals(IBuffer* buffer);

// ---- utilities --------------------------------------------------------------

// A growable array of instance pointers; capacity doubles when full.
struct InstanceArray {
    CInstance** items;
    int32_t capacity;
    int32_t count;
};
void InstanceArray_Push(InstanceArray* array, CInstance* instance);
// Frees the items; items, capacity and count become zero.
void InstanceArray_Free(InstanceArray* array);

// `out` becomes unset, then shares the source's array when the source is an
// array value (the count rises; the source becomes the owner of an array
// that has none).
void Value_CopyIfArray(RValue* out, RValue* source);

// Puts the access state back to its start (tests): no not-found mark, no
// flags, no cached lookups, a chain without hooks.
void VariableAccess_Reset();
