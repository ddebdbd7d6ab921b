/*
 * Manages script objects: allocating them, recycling them through a free pool, storing their
 * variables, and walking them for the garbage collector. `Alloc` first reuses a pooled object,
 * which `Renew` resets, or builds a new one, then registers it in the object slot table.
 * `VXObjectBase_Free` gives up that slot, may call the object's `dispose` method, releases its
 * variables, and pushes the shell back onto the pool. Script references are deleted outright, and
 * instances are never pooled. Variables live either in a slot array indexed by the name's slot, or
 * in a hash map of value cells keyed by that slot. Marking pushes reachable children onto a shared
 * explicit stack, and a young collection stops at objects of a higher generation.
 */
#include "runner/object/ObjectBase.h"

#include <cstring>

#include "runner/core/GCContext.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/object/ScriptRef.h"
#include "runner/object/ValueCellPool.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"


namespace {

// The capacity of each newly created variable map. On a free with `keepMap`, a map is kept only if
// it still has this capacity.
constexpr int32_t kMapCapacity = 8;

// Freed objects wait here for `VXObjectBase::Alloc`.
VXObjectBase* g_poolHead = nullptr;
// Raised by `PushOnPool`, lowered by `TakeFromPool`, and reported by `VXObjectBase_PoolCount`.
int32_t g_poolCount = 0;
// Makes the first object ever constructed reset the value cell pool, once.
bool g_cellPoolReset = false;

// The explicit stack of the marking walk, kept between collections.
struct MarkStack {
    VXObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    // Doubles the stack when it is full, starting from 256 (256 → 512 → 1024). Items already on
    // the stack are kept across the realloc.
    void Push(VXObjectBase* object)
    {
        if (count == capacity) {
            const int32_t grown = capacity > 0 ? capacity * 2 : 256;
            const auto bytes = static_cast<uint32_t>(static_cast<size_t>(grown) * sizeof(VXObjectBase*));
            items = static_cast<VXObjectBase**>(MemoryManager_Realloc(items, bytes, __FILE__, __LINE__));
            capacity = grown;
        }
        items[count++] = object;
    }
};
// `Mark` pops only down to the depth it started at, so entries below that depth stay untouched.
MarkStack g_markStack;

// Stamps the object as marked by this collection; false when it already is.
bool EnterMark(VXObjectBase* object, uint32_t* bitmap, int32_t slotCount)
{
    // An object is unmarked while its stamp is older than the collection count. With a count of 5,
    // a stamp of 4 is marked and set to 5, and a second call then returns false. New objects are
    // stamped with the current count, so they count as already marked. Being reached again clears
    // the dispose flag, so a revived object can be disposed later. The bitmap bit is slot>>5,
    // 1<<(slot&31): slot 70 sets word 2, bit 6.
    CGCObject* h = object;
    if (!(h->m_markStamp < GCMark.collectionCount))
        return false;
    h->m_markStamp = GCMark.collectionCount;
    ++GCMark.markedCount;
    h->m_flags &= ~OBJECT_FLAG_DISPOSE_CALLED;
    if (h->m_tableSlot >= 0 && h->m_tableSlot < slotCount && bitmap != nullptr)
        bitmap[h->m_tableSlot >> 5] |= 1u << (h->m_tableSlot & 31);
    return true;
}

// A child is entered only within the generation limit: a young collection
// stops at older objects, which the remembered sets stand in for.
void VisitChild(VXObjectBase* child, uint32_t* bitmap, int32_t slotCount)
{
    // A null child, or one older than the limit, is neither stamped nor pushed.
    if (child == nullptr || child->m_generation > GCMark.generationLimit)
        return;
    if (EnterMark(child, bitmap, slotCount))
        g_markStack.Push(child);
}

// Carries the bitmap and slot count through the `void*` context of `GC_VisitValueObjects`.
struct MarkTarget {
    uint32_t* bitmap;
    int32_t slotCount;
};

void VisitArrayElement(VXObjectBase* child, void* context)
{
    auto* target = static_cast<MarkTarget*>(context);
    VisitChild(child, target->bitmap, target->slotCount);
}

// Objects held directly, and those held by the elements of arrays: an
// object kept only in an array must survive like any other.
void VisitValue(const RValue* value, uint32_t* bitmap, int32_t slotCount)
{
    // Accessor values hold their object in `pObject` just like plain object values, so both are
    // followed.
    const uint32_t kind = Value_Kind(value);
    if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) {
        VisitChild(value->pObject, bitmap, slotCount);
    } else if (kind == VALUE_ARRAY && value->pArray != nullptr) {
        MarkTarget target{bitmap, slotCount};
        GC_VisitValueObjects(value, VisitArrayElement, &target);
    }
}

// The children are the two bound values of a script reference, the prototype, every map entry with
// a positive hash, and the slot array.
void VisitChildren(VXObjectBase* object, uint32_t* bitmap, int32_t slotCount)
{
    if (object->m_objectKind == OBJECT_KIND_SCRIPTREF) {
        auto* ref = static_cast<CScriptRef*>(object);
        VisitValue(&ref->m_bound[0], bitmap, slotCount);
        VisitValue(&ref->m_bound[1], bitmap, slotCount);
    }
    VisitChild(object->m_prototype, bitmap, slotCount);
    if (CVariableMap* map = object->m_variables) {
        for (int32_t i = 0; i < map->Capacity(); ++i) {
            if (map->At(i).hash > 0)
                VisitValue(map->At(i).value, bitmap, slotCount);
        }
    }
    if (object->m_slots != nullptr) {
        // Walks only elements that are both counted and allocated: a count of 10 with a capacity
        // of 8 visits 8.
        const int32_t n = object->m_slotCount < object->m_slotCapacity ? object->m_slotCount : object->m_slotCapacity;
        for (int32_t i = 0; i < n; ++i)
            VisitValue(&object->m_slots[i], bitmap, slotCount);
    }
}

// Sizes the slot array for `capacity` slots; added slots hold payload 0 and
// `kind`.
void ResizeSlots(VXObjectBase* object, int32_t capacity, uint32_t kind)
{
    // With no array yet, every new element counts as added. Growing from 4 to 6 sets up elements 4
    // and 5.
    const int32_t old = object->m_slots != nullptr ? object->m_slotCapacity : 0;
    const auto bytes = static_cast<uint32_t>(static_cast<size_t>(capacity) * sizeof(RValue));
    object->m_slots = static_cast<RValue*>(MemoryManager_Realloc(object->m_slots, bytes, __FILE__, __LINE__));
    for (int32_t i = old; i < capacity; ++i) {
        object->m_slots[i].v64 = 0;
        object->m_slots[i].flags = 0;
        object->m_slots[i].kind = kind;
    }
    object->m_slotCapacity = capacity;
}

// Takes each cell out of the map. With `cellHead` given, cells go onto the caller's list;
// otherwise they go back one at a time. The map object itself is deleted unless `keep` is set.
void ReleaseMap(CVariableMap* map, bool keep, RValue** cellHead, RValue** cellTail)
{
    CVariableMap::Cursor cursor;
    RValue* cell = nullptr;
    while (map->TakeNext(&cursor, &cell) != nullptr) {
        if (cellHead != nullptr)
            ValueCell_ReleaseOnto(cell, cellHead, cellTail);
        else
            ValueCell_Release(cell);
    }
    if (!keep)
        delete map;
}

// The pool is a singly linked stack through `m_pNext`. `m_pPrev` is cleared so no stale back link
// stays.
void PushOnPool(VXObjectBase* object)
{
    object->m_pNext = g_poolHead;
    object->m_pPrev = nullptr;
    g_poolHead = object;
    ++g_poolCount;
}

// The pooled object's own state from an earlier life is not carried into
// the next one.
void Renew(VXObjectBase* object, int32_t slotCount, uint32_t defaultKind)
{
    // Flags return to extensible only. This also drops the dispose flag of the earlier life.
    object->m_flags = OBJECT_FLAG_EXTENSIBLE;
    object->m_getOwnHook = nullptr;
    object->m_deleteHook = nullptr;
    object->m_defineHook = nullptr;
    object->m_visitStamp = 0;
    // Stamped with the current count, as the constructor does.
    object->m_markStamp = GCMark.collectionCount;
    // With no slot array only the capacity is recorded, since there is no storage to grow.
    if (object->m_slotCapacity < slotCount) {
        if (object->m_slots != nullptr)
            ResizeSlots(object, slotCount, defaultKind);
        object->m_slotCapacity = slotCount;
    }
    object->m_slotCount = slotCount;
    object->m_defaultKind = defaultKind;
    object->m_objectKind = OBJECT_KIND_PLAIN;
    // Only the kind of each counted slot is reset to the new default.
    if (object->m_slots != nullptr) {
        for (int32_t i = 0; i < slotCount; ++i)
            object->m_slots[i].kind = defaultKind;
    }
}

// Last in, first out; null when the pool is empty.
VXObjectBase* TakeFromPool()
{
    VXObjectBase* object = g_poolHead;
    if (object == nullptr)
        return nullptr;
    g_poolHead = object->m_pNext;
    object->m_pNext = nullptr;
    object->m_pooled = false;
    --g_poolCount;
    return object;
}

void CallDispose(VXObjectBase* object)
{
    // Calls `dispose` at most once until a later mark clears the flag.
    if ((object->m_flags & OBJECT_FLAG_DISPOSE_CALLED) != 0)
        return;
    RValue method;
    ScriptRuntime_GetProperty(object, &method, "dispose");
    // Only a callable object value is called. The flag is set before the call, so a free reached
    // from inside `dispose` skips a second call.
    if (Value_Kind(&method) == VALUE_OBJECT && ScriptRuntime_IsCallable(&method)) {
        object->m_flags |= OBJECT_FLAG_DISPOSE_CALLED;
        RValue result;
        ScriptRuntime_CallValue(object, &result, &method, 0, nullptr);
        Value_Release(&result);
    }
    Value_Release(&method);
}

}  // namespace

// ---- what the collector and the value layer ask of the object base ----------

void VXObjectBase_PoolShells(VXObjectBase** objects, int32_t count)
{
    // Shells are only relabelled and pushed: their slots and variables are not released here.
    for (int32_t i = 0; i < count; ++i) {
        objects[i]->m_className = nullptr;
        objects[i]->m_pooled = true;
        PushOnPool(objects[i]);
    }
}

VXObjectBase* VXObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool withSlotArray)
{
    return VXObjectBase::Alloc(slotCount, defaultKind, withSlotArray);
}

VXObjectBase* CScriptRef_Create(int32_t slotCount, uint32_t defaultKind)
{
    return CScriptRef_New(slotCount, defaultKind);
}


void Value_InitObject(RValue* value)
{
    // Creates a plain object with no slot array, so its variables live in the map and new cells
    // take `VALUE_UNSET`.
    value->pObject = VXObjectBase_Alloc(ScriptRuntime_InstanceSlotCount(), VALUE_UNSET, false);
    value->kind = VALUE_OBJECT;
}

void Value_InitScriptRef(RValue* value)
{
    value->pObject = CScriptRef_Create(ScriptRuntime_InstanceSlotCount(), VALUE_UNSET);
    value->kind = VALUE_OBJECT;
}

int32_t Variable_Slot_Find(VXObjectBase* object, const char* name)
{
    // A null name gives slot -1, which every caller here treats as not found.
    return name != nullptr ? Variable_NameSlot_Find(object, name) : -1;
}

int32_t Variable_Slot_FindOrAdd(VXObjectBase* object, const char* name)
{
    return name != nullptr ? Variable_NameSlot_FindOrAdd(object, name) : -1;
}

// ---- construction and pool --------------------------------------------------

VXObjectBase::VXObjectBase(int32_t slotCount, uint32_t defaultKind)
    : m_slotCount(slotCount), m_slotCapacity(slotCount), m_defaultKind(defaultKind)
{
    // The cell pool is reset before the first object can take any cells.
    if (!g_cellPoolReset) {
        ValueCellPool_Reset();
        g_cellPoolReset = true;
    }
    // Counts as already marked for the current collection, so a walk in progress does not enter
    // it.
    m_markStamp = GCMark.collectionCount;
    m_creationStamp = GCMark.collectionCount;
}

VXObjectBase::~VXObjectBase()
{
    // An object deleted while it still has a slot must not stay behind in
    // the table or a remembered set.
    if (m_tableSlot >= 0) {
        // The table slot is released only while the table still maps it to this object.
        GC_ForgetObject(this);
        if (ObjectSlotTable_At(m_tableSlot) == this)
            ObjectSlotTable_Release(m_tableSlot);
        m_tableSlot = -1;
    }
    if (m_variables != nullptr) {
        ReleaseMap(m_variables, false, nullptr, nullptr);
        m_variables = nullptr;
    }
    if (m_slots != nullptr) {
        // Releases every allocated slot, not just the counted ones.
        for (int32_t i = 0; i < m_slotCapacity; ++i)
            Value_Release(&m_slots[i]);
        MemoryManager_Free(m_slots);
        m_slots = nullptr;
    }
    MemoryManager_Free(m_auxBlocks[0]);
    MemoryManager_Free(m_auxBlocks[1]);
    m_auxBlocks[0] = m_auxBlocks[1] = nullptr;
    m_prototype = nullptr;
    m_slotCount = 0;
}

VXObjectBase* VXObjectBase::Alloc(int32_t slotCount, uint32_t defaultKind, bool withSlotArray)
{
    // A negative count is treated as 0.
    if (slotCount < 0)
        slotCount = 0;
    VXObjectBase* object = TakeFromPool();
    if (object != nullptr)
        Renew(object, slotCount, defaultKind);
    else
        object = new VXObjectBase(slotCount, defaultKind);
    // A pooled or new object without an array gets one here. Capacity is zeroed first, so every
    // element is initialised with the default kind.
    if (withSlotArray && object->m_slots == nullptr && slotCount > 0) {
        object->m_slotCapacity = 0;
        ResizeSlots(object, slotCount, defaultKind);
    }
    // Each allocation takes a fresh table slot and starts young (generation 0).
    object->m_tableSlot = ObjectSlotTable_Add(object);
    object->m_generation = 0;
    object->m_creationStamp = GCMark.collectionCount;
    GC_NoteNewSlot(object);
    return object;
}

void VXObjectBase_Free(VXObjectBase* object, bool keepMap)
{
    if (object == nullptr || object->m_pooled)
        return;  // freeing twice would link the pool into a loop
    if (object->m_objectKind == OBJECT_KIND_SCRIPTREF) {
        delete object;  // the destructor releases its slot
        return;
    }
    // The table slot is released before `dispose` runs, so the object is already out of the table
    // during the call.
    if (object->m_tableSlot >= 0) {
        GC_ForgetObject(object);
        ObjectSlotTable_Release(object->m_tableSlot);
        object->m_tableSlot = -1;
        object->m_generation = 0;
    }
    // `dispose` is called only for plain objects without a slot array, and only while the
    // collector allows it.
    if (object->m_objectKind == OBJECT_KIND_PLAIN && object->m_slots == nullptr && GC_DisposeCallsAllowed)
        CallDispose(object);
    object->m_className = nullptr;
    object->m_prototype = nullptr;
    VXObjectBase_FreeVariables(object, keepMap, nullptr, nullptr);
    // An instance is a larger object that its instance list deletes: its
    // shell must never come back as a plain object.
    if (object->m_objectKind == OBJECT_KIND_INSTANCE)
        return;
    // The pooled flag makes a later free of the same shell return at once.
    object->m_pooled = true;
    PushOnPool(object);
}

void VXObjectBase_DrainPool()
{
    // Deletes every pooled object; each destructor releases whatever the shell still owns.
    while (VXObjectBase* object = TakeFromPool())
        delete object;
}

int32_t VXObjectBase_PoolCount() { return g_poolCount; }

void VXObjectBase_FreeVariables(VXObjectBase* object, bool keepMap, RValue** cellHead, RValue** cellTail)
{
    if (object->m_slots != nullptr) {
        for (int32_t i = 0; i < object->m_slotCapacity; ++i)
            Value_Release(&object->m_slots[i]);
        MemoryManager_Free(object->m_slots);
        object->m_slots = nullptr;
    }
    object->m_slotCapacity = 0;
    object->m_slotCount = 0;
    if (object->m_variables != nullptr) {
        // A map that has grown past its first capacity is deleted. A kept map is emptied and stays
        // attached, ready for the next life.
        const bool keep = keepMap && object->m_variables->Capacity() == kMapCapacity;
        ReleaseMap(object->m_variables, keep, cellHead, cellTail);
        if (!keep)
            object->m_variables = nullptr;
    }
    MemoryManager_Free(object->m_auxBlocks[0]);
    MemoryManager_Free(object->m_auxBlocks[1]);
    object->m_auxBlocks[0] = object->m_auxBlocks[1] = nullptr;
    object->m_prototype = nullptr;
}

void VXObjectBase_GetDisposeMethod(RValue* result, VXObjectBase* object)
{
    // The result stays unset unless the same conditions `CallDispose` checks hold and the property
    // is callable. Neither a call nor the flag happens here.
    Value_SetUnset(result);
    if (object->m_objectKind != OBJECT_KIND_PLAIN || object->m_slots != nullptr ||
        (object->m_flags & OBJECT_FLAG_DISPOSE_CALLED) != 0)
        return;
    ScriptRuntime_GetProperty(object, result, "dispose");
    if (!ScriptRuntime_IsCallable(result)) {
        Value_Release(result);
        Value_SetUnset(result);
    }
}

// ---- variables --------------------------------------------------------------

void VXObjectBase::CreateVariableMap()
{
    // Overwrites `m_variables` without releasing it. Callers reach this only when it is null or
    // has just been released.
    m_variables = new CVariableMap;
    m_variables->Init(kMapCapacity);
    m_mapWord = 0;
}

RValue* VXObjectBase::GetVarRef(int32_t slot) { return GetOrCreateVar(slot); }

// Uses only the map, whatever the slot array holds. A missing slot gets a fresh cell of the
// object's default kind.
RValue* VXObjectBase::GetOrCreateVar(int32_t slot)
{
    if (m_variables == nullptr)
        CreateVariableMap();
    if (RValue* value = m_variables->Find(slot))
        return value;
    RValue* cell = ValueCell_Take(m_defaultKind);
    m_variables->Insert(slot, cell);
    return cell;
}

// Creates an empty map if there is none, but never inserts: a missing slot gives null.
RValue* VXObjectBase::FindMapValue(int32_t slot)
{
    if (m_variables == nullptr)
        CreateVariableMap();
    return m_variables->Find(slot);
}

// Never adds a name. With a slot array, a slot past capacity gives null. On the map path, a
// missing slot gets a new cell.
RValue* VXObjectBase::FindVariable(const char* name)
{
    const int32_t slot = Variable_Slot_Find(this, name);
    if (slot < 0)
        return nullptr;
    if (m_slots != nullptr)
        return slot < m_slotCapacity ? &m_slots[slot] : nullptr;
    return GetOrCreateVar(slot);
}

// Adds the name if it is new. With capacity 8 and slot 11, the array grows to 12 and the count
// rises to 12.
RValue* VXObjectBase::GetVarByName(const char* name)
{
    const int32_t slot = Variable_Slot_FindOrAdd(this, name);
    if (slot < 0)
        return nullptr;
    if (m_slots != nullptr) {
        // A name added after the object was made lies past its array.
        if (slot >= m_slotCapacity)
            ResizeSlots(this, slot + 1, m_defaultKind);
        if (slot >= m_slotCount)
            m_slotCount = slot + 1;
        return &m_slots[slot];
    }
    return GetOrCreateVar(slot);
}

bool VXObjectBase::HasVariable(const char* name)
{
    // Only the map is consulted, and an unset value counts as absent.
    if (m_variables == nullptr)
        return false;
    const int32_t slot = Variable_Slot_Find(this, name);
    if (slot < 0)
        return false;
    const RValue* value = m_variables->Find(slot);
    return value != nullptr && Value_Kind(value) != VALUE_UNSET;
}

void VXObjectBase::CopyVariableMap(const VXObjectBase* source)
{
    // A source without a map leaves this object's variables untouched.
    if (source->m_variables == nullptr)
        return;
    // The old map's values are released rather than lost.
    if (m_variables != nullptr)
        ReleaseMap(m_variables, false, nullptr, nullptr);
    CreateVariableMap();
    // Each cell copy runs under a context scope naming this object. Keys are carried over
    // unchanged.
    GCContextScope context(this);
    CVariableMap* from = source->m_variables;
    int32_t position = 0;
    int32_t key = 0;
    while (CVariableMap::Entry* entry = from->GetNext(&position, &key)) {
        RValue* cell = ValueCell_Take(VALUE_UNDEFINED);
        *cell = *entry->value;
        m_variables->Insert(key, cell);
    }
}

RValue* VXObjectBase::PlaceFor(const char* name)
{
    // A non-extensible object gets null, so every `Add*` setter silently does nothing.
    if (!IsExtensible())
        return nullptr;
    return GetVarByName(name);
}

void VXObjectBase::AddString(const char* name, const char* text, uint32_t propertyFlags)
{
    RValue* place = PlaceFor(name);
    if (place == nullptr)
        return;
    // The old value is released before the string is built in its place.
    Value_Release(place);
    Value_InitString(place, text);
    place->flags = propertyFlags;
}

void VXObjectBase::AddValue(const char* name, const RValue* value, uint32_t propertyFlags)
{
    RValue* place = PlaceFor(name);
    if (place == nullptr)
        return;
    GCContextScope context(this);
    *place = *value;
    place->flags = propertyFlags;
}

namespace {

void StoreNumber(RValue* place, double number, uint32_t kind, uint32_t propertyFlags)
{
    Value_Release(place);
    place->val = number;
    place->kind = kind;
    place->flags = propertyFlags;
}

}  // namespace

// Integers are stored as doubles of kind `VALUE_NUMBER`, exactly as `AddReal` stores them.
void VXObjectBase::AddInt(const char* name, int32_t number, uint32_t propertyFlags)
{
    if (RValue* place = PlaceFor(name))
        StoreNumber(place, static_cast<double>(number), VALUE_NUMBER, propertyFlags);
}

void VXObjectBase::AddReal(const char* name, double number, uint32_t propertyFlags)
{
    if (RValue* place = PlaceFor(name))
        StoreNumber(place, number, VALUE_NUMBER, propertyFlags);
}

void VXObjectBase::AddBool(const char* name, bool flag, uint32_t propertyFlags)
{
    if (RValue* place = PlaceFor(name)) {
        Value_SetBool(place, flag);
        place->flags = propertyFlags;
    }
}

void VXObjectBase::AddObject(const char* name, VXObjectBase* object, uint32_t propertyFlags)
{
    RValue* place = PlaceFor(name);
    if (place == nullptr)
        return;
    Value_Release(place);
    place->pObject = object;
    place->kind = VALUE_OBJECT;
    place->flags = propertyFlags;
    // Tells the collector this object now refers to `object`, after the store.
    GC_WriteBarrier(this, object);
}

void VXObjectBase::AddPtr(const char* name, void* pointer, uint32_t propertyFlags)
{
    RValue* place = PlaceFor(name);
    if (place == nullptr)
        return;
    // Only the pointer is stored: ownership of what it points to is not taken.
    Value_Release(place);
    place->ptr = pointer;
    place->kind = VALUE_PTR;
    place->flags = propertyFlags;
}

// ---- marking ----------------------------------------------------------------

void VXObjectBase::Mark(VXObjectBase* object, uint32_t* bitmap, int32_t slotCount)
{
    if (object == nullptr)
        return;
    // The root flag is consumed by every call, so it covers only the object passed here. A root is
    // entered even when it is older than the generation limit.
    const bool root = GCMark.rootFlag;
    GCMark.rootFlag = false;
    if (!root && object->m_generation > GCMark.generationLimit)
        return;
    if (!EnterMark(object, bitmap, slotCount))
        return;
    // Depth-first over an explicit stack: chains of any length are safe.
    const int32_t base = g_markStack.count;
    g_markStack.Push(object);
    while (g_markStack.count > base) {
        VXObjectBase* next = g_markStack.items[--g_markStack.count];
        VisitChildren(next, bitmap, slotCount);
    }
}
