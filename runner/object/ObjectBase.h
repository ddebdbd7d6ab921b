#pragma once
// The object base: every script-visible object of the runtime, game
// instances included, is a `VXObjectBase`.
//
// An object holds script variables keyed by variable slot (the slot numbers
// of the variable-name tables), either in a direct slot array (objects made
// with one by `VXObjectBase_Alloc`) or in a `CVariableMap` whose entries
// point at 16-byte value cells from `ValueCellPool`. It also has a
// prototype, a class name and the collector's bookkeeping (`CGCObject`).
//
// Objects are never deleted by whoever drops a reference: the collector
// frees them (`VXObjectBase_Free`) into a pool from which
// `VXObjectBase_Alloc` takes them again. Code that stores a value into an
// object's variables pushes the object on the collector's context stack for
// the store (`GCContextScope`), so that the write barrier sees the container.

#include <cstdint>

#include "runner/object/GarbageCollector.h"
#include "runner/core/Value.h"

class CVariableMap;

// The script object runtime's property hooks; this layer only stores them
// (null: the prototype chain's hook applies).
// Get-own-property: `out` becomes the own property of that name (an owned
// copy with its attribute flags), or unset.
using ObjectGetOwnHook = void (*)(VXObjectBase* self, RValue* out, const char* name);
// Delete: `result` becomes a bool value; `strict` throws on a refusal.
using ObjectDeleteHook = void (*)(VXObjectBase* self, RValue* result, const char* name, bool strict);
// Define-own-property: 1 done, 0 refused, 2 refused and the caller throws.
using ObjectDefineHook = int (*)(VXObjectBase* self, const char* name, const RValue* descriptor,
                                 bool throwFlag);

// The default kind of variables of instances and of objects the value layer
// makes: unset.
constexpr uint32_t OBJECT_DEFAULT_UNSET = VALUE_UNSET;

class VXObjectBase : public CGCObject {
public:
    // No slot array yet; capacity and count = slotCount; extensible; stamps
    // from the current collection count; generation 0, no table slot.
    VXObjectBase(int32_t slotCount, uint32_t defaultKind);
    // Releases every variable (cells back to the free list), the slot array
    // and the auxiliary blocks.
    ~VXObjectBase() override;

    VXObjectBase(const VXObjectBase&) = delete;
    VXObjectBase& operator=(const VXObjectBase&) = delete;

    // The value of `slot` in the variable map, made (payload 0, the default
    // kind) when missing; the map is made when there is none. Never null.
    // Both ignore the slot array.
    virtual RValue* GetVarRef(int32_t slot);
    RValue* GetOrCreateVar(int32_t slot);
    // The value of `slot` in the map, or null (an empty map is made when
    // there is none).
    RValue* FindMapValue(int32_t slot);
    // By name: null for a name without a slot; the slot array's entry when
    // the object has one, else `GetOrCreateVar`.
    RValue* FindVariable(const char* name);
    // As `FindVariable`, but an unknown name gets a new slot.
    RValue* GetVarByName(const char* name);
    // True when the name has a value in the map that is not unset.
    bool HasVariable(const char* name);
    bool IsExtensible() const { return (m_flags & OBJECT_FLAG_EXTENSIBLE) != 0; }
    // Replaces nothing: when `source` has a map, this object gets a new map
    // with a copy of every entry, in the source's entry order.
    void CopyVariableMap(const VXObjectBase* source);
    // A new empty map of capacity 8 (the old one, if any, is the caller's).
    void CreateVariableMap();

    // The Add family: nothing on an object that is not extensible; else the
    // name's variable (made when missing) releases its old value and takes
    // the new one with `propertyFlags` as its flags.
    void AddString(const char* name, const char* text, uint32_t propertyFlags);
    void AddValue(const char* name, const RValue* value, uint32_t propertyFlags);
    void AddInt(const char* name, int32_t number, uint32_t propertyFlags);
    void AddReal(const char* name, double number, uint32_t propertyFlags);
    void AddObject(const char* name, VXObjectBase* object, uint32_t propertyFlags);
    void AddPtr(const char* name, void* pointer, uint32_t propertyFlags);
    void AddBool(const char* name, bool flag, uint32_t propertyFlags);

    // Marks `object` and everything reachable from it for the running
    // collection (`GCMark`), setting bits of `bitmap` for table slots below
    // `slotCount`. Iterative: any depth of object graph is safe.
    static void Mark(VXObjectBase* object, uint32_t* bitmap, int32_t slotCount);
    // The allocator behind `VXObjectBase_Alloc`.
    static VXObjectBase* Alloc(int32_t slotCount, uint32_t defaultKind, bool withSlotArray);

    bool HasSlotArray() const { return m_slots != nullptr; }
    CVariableMap* VariableMap() const { return m_variables; }

    RValue* m_slots = nullptr;           // direct slot array [m_slotCapacity]
    VXObjectBase* m_pNext = nullptr;     // free-pool link
    VXObjectBase* m_pPrev = nullptr;
    VXObjectBase* m_prototype = nullptr;
    // The next object of a scope chain (a call's locals link to the scope
    // of the function that runs; the global scope links to nothing).
    VXObjectBase* m_outerScope = nullptr;
    void* m_auxBlocks[2] = {nullptr, nullptr};  // memory-manager blocks owned by the object
    const char* m_className = nullptr;   // constant text ("Object", "Arguments", ...)
    ObjectGetOwnHook m_getOwnHook = nullptr;
    ObjectDeleteHook m_deleteHook = nullptr;
    ObjectDefineHook m_defineHook = nullptr;
    CVariableMap* m_variables = nullptr;
    int32_t m_slotCount = 0;
    int32_t m_slotCapacity = 0;
    uint32_t m_defaultKind = OBJECT_DEFAULT_UNSET;
    int32_t m_mapWord = 0;               // cleared when the map is made
    bool m_pooled = false;               // waiting in the free pool

private:
    RValue* PlaceFor(const char* name);
};

// A new empty plain object with `slotCount` variables of `defaultKind`,
// from the pool when it has one, with a direct slot array when asked, and a
// table slot in generation 0 (`VXObjectBase::Alloc`).
VXObjectBase* VXObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool withSlotArray);
// A new script function reference object built the same way.
VXObjectBase* CScriptRef_Create(int32_t slotCount, uint32_t defaultKind);
// Object values with a new empty object (nothing released first).
void Value_InitObject(RValue* value);
void Value_InitScriptRef(RValue* value);
// Returns the object to the pool (script references are deleted; an
// instance keeps its shell, which its list deletes): its slot is released, a plain object's "dispose" method is called while
// `GC_DisposeCallsAllowed`, and its variables are freed (an emptied map of
// capacity 8 is kept with `keepMap`).
void VXObjectBase_Free(VXObjectBase* object, bool keepMap);
// Deletes every pooled object and empties the pool.
void VXObjectBase_DrainPool();
// Number of objects in the pool (tests, the debugger).
int32_t VXObjectBase_PoolCount();
// Releases the variables: slot values released and the array freed; map
// cells released onto [*cellHead, *cellTail] when given, else onto the cell
// free list; an emptied map of capacity 8 kept with `keepMap`; auxiliary
// blocks freed and the prototype cleared. Safe on the GC Thread for an
// object that has left the table.
void VXObjectBase_FreeVariables(VXObjectBase* object, bool keepMap, RValue** cellHead,
                                RValue** cellTail);
// The object's callable "dispose" property into `result` (left unset when
// the object is not a plain map object, its dispose was called already, or
// the property is not callable).
void VXObjectBase_GetDisposeMethod(RValue* result, VXObjectBase* object);
// Main thread, after the GC Thread released their storage: puts the object
// shells back into the object pool.
void VXObjectBase_PoolShells(VXObjectBase** objects, int32_t count);

// The slot of `name` for `object` in the variable-name tables
// (VariableNames.h), -1 when the name is unknown; FindOrAdd gives an
// unknown name a new slot.
int32_t Variable_Slot_Find(VXObjectBase* object, const char* name);
int32_t Variable_Slot_FindOrAdd(VXObjectBase* object, const char* name);
