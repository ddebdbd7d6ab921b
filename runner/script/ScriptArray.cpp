/*
 * Implements the script runtime's arrays. JS_NewArrayObject builds an object of class "Array"
 * whose reserved slot 1 holds an element store: a bare object whose slot array holds the values by
 * index and whose m_slotCount is the length. Keyed reads and writes go through JS_ArrayGetElement
 * and JS_ArraySetElement, which sort each key into an element index or a property name. The
 * array's get-own and define hooks send index names to the same store, and JS_ElementStorePut
 * writes single elements and grows the store when needed. JS_CreateArrayObject has to run before
 * arrays get a prototype, because JS_NewArrayObject links one only once JS_Prototypes.array is
 * set.
 */
#include "runner/script/ScriptArray.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "runner/core/Arguments.h"
#include "runner/core/GCContext.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ArrayMethods.h"
#include "runner/script/GenericArrayMethods.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"

// One cap for both kinds of array the scripts see.
static_assert(JS_ARRAY_MAX_LENGTH == uint32_t(ARRAY_MAX_ELEMENTS));

namespace {

// Element attributes: written by the store (writable, configurable) and by
// literals and the index-defining methods (enumerable too).
constexpr uint32_t kStoreFlags = PROPERTY_HIDDEN;

void SetArrayResultValue(RValue* out, VXObjectBase* object)
{
    Value_Release(out);
    out->kind = VALUE_OBJECT;
    out->pObject = object;
    out->flags = 0;
}

void SetElementUndefined(RValue* out)
{
    Value_Release(out);
    out->kind = VALUE_UNDEFINED;
}

// Resizes the store's slot array to exactly `capacity` slots: slots cut off
// are released, added ones hold `addedKind`.
void ResizeElementStore(VXObjectBase* store, uint32_t capacity, uint32_t addedKind)
{
    // A store without a slot array counts as having zero slots, whatever m_slotCapacity says, so
    // both the release loop and the fill loop then start from 0.
    const uint32_t old = store->m_slots != nullptr ? uint32_t(store->m_slotCapacity) : 0;
    for (uint32_t i = capacity; i < old; ++i)
        Value_Release(&store->m_slots[i]);
    // Shrinking to zero frees the array and nulls the pointer, which JS_ElementSlot and the
    // capacity checks read as having no slot array.
    if (capacity == 0) {
        MemoryManager_Free(store->m_slots);
        store->m_slots = nullptr;
    } else {
        // The realloc may move the slots, so any pointer into them goes stale across this call;
        // JS_ElementStorePut copies its value out of the store before it grows the store.
        const auto bytes = uint32_t(size_t(capacity) * sizeof(RValue));
        store->m_slots = static_cast<RValue*>(MemoryManager_Realloc(store->m_slots, bytes, __FILE__, __LINE__));
    }
    // New slots are made unset first and then given `addedKind`: unset for holes, or undefined
    // when a "length" write grows the array.
    for (uint32_t i = old; i < capacity; ++i) {
        Value_SetUnset(&store->m_slots[i]);
        store->m_slots[i].kind = addedKind;
    }
    store->m_slotCapacity = int32_t(capacity);
}

VXObjectBase* NewElementStore(uint32_t capacity)
{
    // The store starts with no slots, no class and no prototype, so JS_IsArrayObject is false for
    // it.
    VXObjectBase* store = VXObjectBase_Alloc(0, VALUE_UNSET, false);
    store->m_className = nullptr;
    store->m_prototype = nullptr;
    store->m_slotCount = 0;
    store->m_slotCapacity = 0;
    if (capacity > 0)
        ResizeElementStore(store, capacity, VALUE_UNSET);
    return store;
}

// The accessor that every array's "length" holds.
VXObjectBase* ArrayLengthAccessor()
{
    // Built once and cached in JS_Prototypes.arrayLength, so every array shares one accessor
    // object, and its getter and setter act on the store of whichever `self` they are called on.
    if (JS_Prototypes.arrayLength == nullptr) {
        CScriptRef* getter = JS_NewBuiltinFunction(JS_Array_GetLength, 0);
        CScriptRef* setter = JS_NewBuiltinFunction(JS_Array_SetLength, 0);
        JS_Prototypes.arrayLength = JS_NewAccessorObject(getter, setter);
    }
    return JS_Prototypes.arrayLength;
}

// Stores an object value under `name` directly (no hooks run).
void StoreArrayProperty(VXObjectBase* owner, const char* name, VXObjectBase* value, uint32_t flags)
{
    // A slot below 0 means no slot could be found or added, and nothing is stored.
    const int32_t slot = Variable_Slot_FindOrAdd(owner, name);
    if (slot < 0)
        return;
    // The write runs under the owner's GC context, and GC_WriteBarrier is then told of the new
    // reference from owner to value.
    GCContextScope scope(owner);
    RValue* place = owner->GetOrCreateVar(slot);
    Value_Release(place);
    place->kind = VALUE_OBJECT;
    place->pObject = value;
    place->flags = flags;
    GC_WriteBarrier(owner, value);
}

// How a key addresses an array: an element index, or a property name.
struct ArrayKey {
    // True: `index` addresses an element. False: `text` holds the property name.
    bool isIndex = false;
    uint64_t index = 0;  // beyond every length when the number is no index
    // Filled only when the key went through ArrayKeyText; a key taken as a number leaves it empty,
    // and JS_ArraySetElement checks for that.
    char text[64] = {};
};

// The key's text for a property name; false with an exception pending.
bool ArrayKeyText(const RValue* key, char* text, size_t size)
{
    // Numbers get their script text, integers their decimal digits, and strings are copied; the
    // snprintf branches cut any longer text to fit the 64 bytes.
    switch (Value_Kind(key)) {
    case VALUE_NUMBER:
        JS_NumberToText(key->val, text, int32_t(size));
        return true;
    case VALUE_INT32:
        std::snprintf(text, size, "%d", key->v32);
        return true;
    case VALUE_INT64:
        std::snprintf(text, size, "%lld", static_cast<long long>(key->v64));
        return true;
    case VALUE_STRING: {
        const char* chars = Value_GetCString(key);
        std::snprintf(text, size, "%s", chars != nullptr ? chars : "");
        return true;
    }
    default: {
        RValue converted;
        // Status 0 from F_JS_ToString is success and 1 throws a TypeError here; any other nonzero
        // status just gives false, with no new throw.
        const int status = F_JS_ToString(&converted, key);
        const char* chars = status == 0 ? Value_GetCString(&converted) : nullptr;
        std::snprintf(text, size, "%s", chars != nullptr ? chars : "");
        Value_Release(&converted);
        if (status == 1)
            JS_ThrowTypeError("could not convert array-style access key to a string");
        return status == 0;
    }
    }
}

// A whole number from 0 up, as an element index.
bool WholeElementIndex(double number, uint64_t* index)
{
    // The negated test also turns away NaN, and 4294967294 is the largest index allowed: 2.5 and
    // -1 fail, while 7.0 gives 7.
    if (!(number >= 0.0) || number > 4294967294.0 || std::trunc(number) != number)
        return false;
    *index = uint64_t(number);
    return true;
}

// The key of a write: whole numbers and index texts are elements.
bool ElementWriteKey(const RValue* key, ArrayKey* out)
{
    const uint32_t kind = Value_Kind(key);
    // A double must be whole and within index range, so 3.5 falls through to ArrayKeyText and
    // becomes a property name; negative integers fall through the same way.
    if (kind == VALUE_NUMBER && WholeElementIndex(key->val, &out->index)) {
        out->isIndex = true;
        return true;
    }
    if ((kind == VALUE_INT32 && key->v32 >= 0) || (kind == VALUE_INT64 && key->v64 >= 0)) {
        out->isIndex = true;
        out->index = kind == VALUE_INT32 ? uint64_t(key->v32) : uint64_t(key->v64);
        return true;
    }
    if (!ArrayKeyText(key, out->text, sizeof out->text))
        return false;
    // A text key is an element only when JS_IsIndexName accepts it.
    out->isIndex = JS_IsIndexName(out->text, &out->index);
    return true;
}

// The key of a read: numbers are truncated toward zero; a negative one or
// one out of range lies past every length.
bool ElementReadKey(const RValue* key, ArrayKey* out)
{
    constexpr uint64_t kPastEveryLength = ~uint64_t(0);
    switch (Value_Kind(key)) {
    case VALUE_NUMBER:
    case VALUE_BOOL: {
        // A numeric read key is always an index after truncation: 2.9 reads element 2, and -0.5
        // truncates to -0, which compares >= 0, so it reads element 0. Booleans are read through
        // `val`.
        const double truncated = std::trunc(key->val);
        out->isIndex = true;
        // Values out of range, such as -1.5 (truncated to -1), map to the all-ones index. No store
        // length reaches it, so the read gives undefined instead of wrapping.
        out->index = truncated >= 0.0 && truncated < 4294967296.0 ? uint64_t(truncated) : kPastEveryLength;
        return true;
    }
    case VALUE_INT32:
        out->isIndex = true;
        out->index = key->v32 >= 0 ? uint64_t(key->v32) : kPastEveryLength;
        return true;
    case VALUE_INT64:
        out->isIndex = true;
        out->index = key->v64 >= 0 ? uint64_t(key->v64) : kPastEveryLength;
        return true;
    default:
        if (!ArrayKeyText(key, out->text, sizeof out->text))
            return false;
        out->isIndex = JS_IsIndexName(out->text, &out->index);
        return true;
    }
}

// `out` becomes a copy of the object's own variable `name` (no hooks, no
// prototypes, no name added); false when it has none.
bool ReadOwnElementName(VXObjectBase* object, const char* name, RValue* out)
{
    // Only the object's own slot is consulted: the direct slot array when the slot falls inside
    // it, otherwise the variable map. An unset value counts as absent.
    const int32_t slot = Variable_Slot_Find(object, name);
    if (slot < 0)
        return false;
    const RValue* found = nullptr;
    if (object->HasSlotArray() && slot < object->m_slotCapacity)
        found = &object->m_slots[slot];
    else if (object->m_variables != nullptr)
        found = object->m_variables->Find(slot);
    if (found == nullptr || Value_Kind(found) == VALUE_UNSET)
        return false;
    *out = *found;
    return true;
}

// The element `index` of the array into `out`: a hole gives unset, past
// the length undefined.
void ReadArrayElement(VXObjectBase* array, uint64_t index, RValue* out)
{
    // Indexes at or past m_slotCount give undefined. An index below it returns the slot as stored,
    // so a hole comes back unset.
    VXObjectBase* store = JS_ElementStore(array);
    const RValue* slot = store != nullptr && index < uint64_t(store->m_slotCount)
                             ? JS_ElementSlot(store, uint32_t(index))
                             : nullptr;
    if (slot == nullptr) {
        SetElementUndefined(out);
        return;
    }
    *out = *slot;
}

// True, with a RangeError thrown, when `length` is over JS_ARRAY_MAX_LENGTH; a length equal to the
// cap passes.
bool RefuseArrayLength(uint64_t length)
{
    if (length <= JS_ARRAY_MAX_LENGTH)
        return false;
    JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
    return true;
}

// The array made by the constructor for one number: `length` holes.
void ConstructArrayWithLength(RValue* result, uint64_t length)
{
    if (RefuseArrayLength(length))
        return;
    VXObjectBase* array = JS_NewArrayObject(uint32_t(length));
    // The new store already holds `length` unset slots, so raising m_slotCount gives that many
    // holes: a constructor call with 3 yields length 3 and no elements.
    JS_ElementStore(array)->m_slotCount = int32_t(length);
    SetArrayResultValue(result, array);
}

// Wraps `body` as a built-in function with the given `length` and adds it to `owner` under `name`;
// the function is returned to the caller.
CScriptRef* AddArrayMethod(VXObjectBase* owner, const char* name, ScriptRefNativeFn body, int32_t length,
                      uint32_t flags)
{
    CScriptRef* function = JS_NewBuiltinFunction(body, length);
    JS_AddObjectProperty(owner, name, function, flags);
    return function;
}

}  // namespace

bool JS_IsArrayObject(const VXObjectBase* object)
{
    // The class is compared by its text, so the prototype (class "[[Array]]") and element stores
    // (class null) are not arrays.
    return object != nullptr && object->m_className != nullptr && std::string_view(object->m_className) == "Array";
}

uint32_t JS_ArrayLength(VXObjectBase* array)
{
    if (!JS_IsArrayObject(array))
        return 0;
    VXObjectBase* store = JS_ElementStore(array);
    return store != nullptr ? uint32_t(store->m_slotCount) : 0;
}

RValue* JS_ElementSlot(VXObjectBase* store, uint32_t index)
{
    // The length is checked before the capacity, so slots between the length and the capacity are
    // never handed out.
    if (store == nullptr || uint64_t(index) >= uint64_t(uint32_t(store->m_slotCount)))
        return nullptr;
    // With a slot array, an index inside the length but past the capacity gives null rather than a
    // read past the allocation.
    if (store->m_slots != nullptr)
        return index < uint32_t(store->m_slotCapacity) ? &store->m_slots[index] : nullptr;
    // Arguments objects keep their values in the store's variable map.
    return store->FindMapValue(int32_t(index));
}

VXObjectBase* JS_NewArrayObject(uint32_t capacity)
{
    // A capacity over the cap is clamped without a throw; only the length and index checks throw.
    if (capacity > JS_ARRAY_MAX_LENGTH)
        capacity = JS_ARRAY_MAX_LENGTH;
    VXObjectBase* array = JS_NewPlainObject();
    array->m_className = "Array";
    if (JS_Prototypes.array != nullptr) {
        array->m_prototype = JS_Prototypes.array;
        GC_WriteBarrier(array, JS_Prototypes.array);
    }
    // These hooks send index names such as "0" to the element store, so they never become ordinary
    // named properties.
    array->m_getOwnHook = JS_Array_GetOwnProperty;
    array->m_defineHook = JS_Array_DefineOwnProperty;
    // "length" holds the shared accessor with hidden flags, so reading it calls JS_Array_GetLength
    // and writing it calls JS_Array_SetLength.
    StoreArrayProperty(array, "length", ArrayLengthAccessor(), PROPERTY_HIDDEN);
    // Reserved slot 0 gets a separate object whose prototype is the Object prototype and whose
    // "constructor" points back at this array.
    VXObjectBase* link = VXObjectBase_Alloc(ScriptRuntime_InstanceSlotCount(), VALUE_UNSET, false);
    link->m_prototype = JS_Prototypes.object;
    if (link->m_prototype != nullptr)
        GC_WriteBarrier(link, link->m_prototype);
    StoreArrayProperty(link, "constructor", array, PROPERTY_HIDDEN);
    JS_SetReservedSlot(array, 0, link, 0);
    // Reserved slot 1 is the element store that JS_ElementStore returns for this array.
    JS_SetReservedSlot(array, 1, NewElementStore(capacity), 0);
    return array;
}

void JS_CreateArray(RValue* out, VXObjectBase*, VXObjectBase*, uint32_t capacity, RValue*)
{
    SetArrayResultValue(out, JS_NewArrayObject(capacity));
}

void JS_ArrayFromValues(RValue* out, int32_t count, const RValue* values)
{
    // A negative count gives an empty array; a count over the cap throws and leaves `out`
    // untouched.
    if (count < 0)
        count = 0;
    if (RefuseArrayLength(uint64_t(count)))
        return;
    VXObjectBase* array = JS_NewArrayObject(uint32_t(count));
    SetArrayResultValue(out, array);
    VXObjectBase* store = JS_ElementStore(array);
    // Values are copied slot by slot into the fresh store under the store's GC context, each with
    // flags PROPERTY_ALL, and the length is set after the copy. For a count of 0 the store has no
    // slot array and the loop does not run.
    GCContextScope owner(store);
    for (int32_t i = 0; i < count; ++i) {
        store->m_slots[i] = values[i];
        store->m_slots[i].flags = PROPERTY_ALL;
    }
    store->m_slotCount = count;
}

bool JS_ElementStorePut(VXObjectBase* store, uint32_t index, const RValue* value)
{
    // The cap is checked before any growth, so an index at JS_ARRAY_MAX_LENGTH throws instead of
    // resizing.
    if (index >= JS_ARRAY_MAX_LENGTH) {
        JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
        return false;
    }
    GCContextScope owner(store);
    const uint32_t capacity = store->m_slots != nullptr ? uint32_t(store->m_slotCapacity) : 0;
    RValue held;
    if (index >= capacity) {
        // The value may live in the slots that the growth moves.
        const bool inside = capacity > 0 && value >= store->m_slots && value < store->m_slots + capacity;
        if (inside) {
            held = *value;
            value = &held;
        }
        // The store grows by half, or to index + 1 when that is not enough, then is clamped to the
        // cap. Capacity 4 with index 4 gives 6 slots, capacity 10 with index 100 gives 101, and
        // capacity 0 with index 0 gives 1.
        uint64_t grown = uint64_t(capacity) * 3 / 2;
        if (grown <= index)
            grown = uint64_t(index) + 1;
        if (grown > JS_ARRAY_MAX_LENGTH)
            grown = JS_ARRAY_MAX_LENGTH;
        ResizeElementStore(store, uint32_t(grown), VALUE_UNSET);
    }
    const uint32_t length = uint32_t(store->m_slotCount);
    if (index >= length) {
        // Writing past the length turns the unset slots between the old length and `index` into
        // undefined. Writing index 5 into a length-2 array makes elements 2 to 4 undefined, not
        // holes.
        for (uint32_t i = length; i < index; ++i) {
            if (Value_Kind(&store->m_slots[i]) == VALUE_UNSET)
                store->m_slots[i].kind = VALUE_UNDEFINED;
        }
        // The length only grows here; a write below it leaves m_slotCount alone.
        store->m_slotCount = int32_t(index + 1);
    }
    RValue* slot = &store->m_slots[index];
    *slot = *value;
    // The copied value takes kStoreFlags, replacing whatever flags it came with.
    slot->flags = kStoreFlags;
    Value_Release(&held);
    return true;
}

bool JS_ArrayPush(VXObjectBase* array, const RValue* value)
{
    VXObjectBase* store = JS_ElementStore(array);
    // Appends at m_slotCount, the current length; an array without a store gives false.
    return store != nullptr && JS_ElementStorePut(store, uint32_t(store->m_slotCount), value);
}

bool JS_ArrayGetElement(const RValue* container, const RValue* index, RValue* out)
{
    if (Value_Kind(container) != VALUE_OBJECT || container->pObject == nullptr)
        return false;
    VXObjectBase* object = container->pObject;
    ArrayKey key;
    if (JS_IsArrayObject(object)) {
        const uint32_t keyKind = Value_Kind(index);
        // On an array, undefined and unset keys read as undefined rather than being turned into a
        // name.
        if (keyKind == VALUE_UNDEFINED || keyKind == VALUE_UNSET) {
            SetElementUndefined(out);
            return true;
        }
        if (!ElementReadKey(index, &key))
            return false;
        // Index keys read the store directly. Other keys go through JS_GetPropertyValue, so named
        // properties such as "length" come through the normal lookup.
        if (key.isIndex)
            ReadArrayElement(object, key.index, out);
        else
            JS_GetPropertyValue(object, out, key.text);
        return true;
    }
    // Any other object: the key's text names an own variable, a number
    // by its ToString text (1 names "1", never the slot of some name).
    if (!ArrayKeyText(index, key.text, sizeof key.text))
        return false;
    RValue found;
    // On a non-array, an absent or unset own variable gives false and leaves `out` untouched.
    if (!ReadOwnElementName(object, key.text, &found))
        return false;
    Value_Release(out);
    *out = found;
    Value_Release(&found);
    return true;
}

bool JS_ArraySetElement(const RValue* container, const RValue* index, const RValue* value)
{
    if (Value_Kind(container) != VALUE_OBJECT || container->pObject == nullptr)
        return false;
    VXObjectBase* object = container->pObject;
    ArrayKey key;
    if (!ElementWriteKey(index, &key))
        return false;
    // Only arrays treat index keys as elements; any other object receives them as names.
    if (JS_IsArrayObject(object) && key.isIndex) {
        // The cap check comes before the store lookup, so an over-cap index throws even when the
        // array has no store.
        if (key.index >= JS_ARRAY_MAX_LENGTH) {
            JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
            return false;
        }
        VXObjectBase* store = JS_ElementStore(object);
        return store != nullptr && JS_ElementStorePut(store, uint32_t(key.index), value);
    }
    // A key taken as a number has no text yet, so its index is printed in decimal to name the
    // property: 7 gives "7".
    if (key.text[0] == '\0' && key.isIndex)
        std::snprintf(key.text, sizeof key.text, "%llu", static_cast<unsigned long long>(key.index));
    // Names, and any key on a non-array, are added only when the object is extensible. False is
    // returned either way, since no element was written.
    if (object->IsExtensible())
        object->AddValue(key.text, value, 0);
    return false;
}

void JS_Array_GetOwnProperty(VXObjectBase* array, RValue* out, const char* name)
{
    uint64_t index = 0;
    // Index names read the store the same way a numeric key does: a hole gives unset, and past the
    // length gives undefined. Other names use the default lookup.
    if (JS_IsIndexName(name, &index)) {
        ReadArrayElement(array, index, out);
        return;
    }
    JS_DefaultGetOwnProperty(array, out, name);
}

int JS_Array_DefineOwnProperty(VXObjectBase* array, const char* name, const RValue* descriptor, bool throwFlag)
{
    uint64_t index = 0;
    if (!JS_IsIndexName(name, &index))
        return JS_DefaultDefineOwnProperty(array, name, descriptor, throwFlag);
    // An index name at or over the cap throws a RangeError. Both index paths return
    // JS_DEFINE_DONE, so the caller never goes on to define a named property.
    if (index >= JS_ARRAY_MAX_LENGTH) {
        JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
        return JS_DEFINE_DONE;
    }
    if (VXObjectBase* store = JS_ElementStore(array))
        JS_ElementStorePut(store, uint32_t(index), descriptor);
    return JS_DEFINE_DONE;
}

bool JS_ArrayPutByName(VXObjectBase* array, const RValue* value, const char* name)
{
    uint64_t index = 0;
    // Index names go to the store with the same cap check. Other names go through
    // JS_DefineOwnProperty with the throw flag clear, and the result is true only when it reports
    // JS_DEFINE_DONE.
    if (JS_IsIndexName(name, &index)) {
        if (index >= JS_ARRAY_MAX_LENGTH) {
            JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
            return false;
        }
        VXObjectBase* store = JS_ElementStore(array);
        return store != nullptr && JS_ElementStorePut(store, uint32_t(index), value);
    }
    return JS_DefineOwnProperty(array, name, value, false) == JS_DEFINE_DONE;
}

void JS_Array_GetLength(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    // The result is the store's m_slotCount as a number; a non-array reads 0.
    result->val = double(JS_ArrayLength(self));
}

void JS_Array_SetLength(RValue*, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    // The write needs one argument and an array with a store; otherwise it is ignored.
    if (argc < 1 || !JS_IsArrayObject(self))
        return;
    VXObjectBase* store = JS_ElementStore(self);
    if (store == nullptr)
        return;
    // A number above the cap is refused before VXGU32 converts it; RefuseArrayLength then checks
    // the converted value as well.
    if (Value_Kind(&args[0]) == VALUE_NUMBER && args[0].val > double(JS_ARRAY_MAX_LENGTH)) {
        JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
        return;
    }
    const uint32_t length = VXGU32(args, 0);
    if (RefuseArrayLength(length))
        return;
    GCContextScope owner(store);
    const uint32_t capacity = store->m_slots != nullptr ? uint32_t(store->m_slotCapacity) : 0;
    // Capacity is resized to exactly the new length: shrinking releases the cut slots, and growing
    // fills the new ones with undefined. Slots between the old length and the old capacity keep
    // their state. With capacity 6 and length 2, setting length 4 resizes nothing and leaves
    // elements 2 and 3 as holes, while setting length 10 makes slots 6 to 9 undefined and leaves 2
    // to 5 unset.
    if (length < capacity)
        ResizeElementStore(store, length, VALUE_UNSET);
    else if (length > capacity)
        ResizeElementStore(store, length, VALUE_UNDEFINED);
    store->m_slotCount = int32_t(length);
}

void JS_Array_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    // Any argument count other than one builds the array from the arguments: none gives an empty
    // array, two give a two-element array.
    if (argc != 1) {
        JS_ArrayFromValues(result, argc, args);
        return;
    }
    const uint32_t kind = Value_Kind(&args[0]);
    if (kind == VALUE_NUMBER) {
        const double length = VXGR(args, 0);
        // A single number must be a whole value from 0 to 4294967295, or a RangeError "NoMessage"
        // is thrown, so 3.5 and -1 throw. A value that passes is still checked against the cap:
        // 200000000 passes here and then throws JS_ARRAY_TOO_LONG.
        if (!(length >= 0.0) || length > 4294967295.0 || double(uint32_t(length)) != length) {
            JS_ThrowRangeError("NoMessage");
            return;
        }
        ConstructArrayWithLength(result, uint64_t(length));
        return;
    }
    if (kind == VALUE_INT32 || kind == VALUE_INT64) {
        const int64_t length = VXGInt64(args, 0);
        // Integer kinds get the same range test; they need no whole-number check.
        if (length < 0 || length > 4294967295LL) {
            JS_ThrowRangeError("NoMessage");
            return;
        }
        ConstructArrayWithLength(result, uint64_t(length));
        return;
    }
    // Any other single argument, such as the string "3", becomes the one element of a new array.
    JS_ArrayFromValues(result, 1, args);
}

void JS_Array_IsArray(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    // False with no argument or with a non-object. The prototype does not count, since its class
    // is "[[Array]]".
    const bool answer = argc > 0 && Value_Kind(&args[0]) == VALUE_OBJECT && JS_IsArrayObject(args[0].pObject);
    Value_SetBool(result, answer);
}

void JS_CreateArrayObject()
{
    VXObjectBase* prototype = JS_NewPlainObject();
    // The class "[[Array]]" keeps JS_IsArrayObject false for the prototype, and it gets no hooks
    // and no element store.
    prototype->m_className = "[[Array]]";
    // Set before the constructor is built, so arrays made from here on link to this prototype; the
    // shared length accessor is built at once too.
    JS_Prototypes.array = prototype;
    ArrayLengthAccessor();
    struct Method {
        const char* name;
        ScriptRefNativeFn body;
        int32_t length;
    };
    static constexpr Method kMethods[] = {
        {"toString", JS_Array_ToString, 0},  {"toLocaleString", JS_Array_ToLocaleString, 0},
        {"concat", JS_Array_Concat, 1},      {"join", JS_Array_Join, 0},
        {"pop", JS_Array_Pop, 0},            {"push", JS_Array_Push, 1},
        {"reverse", JS_Array_Reverse, 0},    {"shift", JS_Array_Shift, 0},
        {"slice", JS_Array_Slice, 2},        {"sort", JS_Array_Sort, 1},
        {"splice", JS_Array_Splice, 2},      {"unshift", JS_Array_Unshift, 1},
        {"indexOf", JS_Array_IndexOf, 1},    {"lastIndexOf", JS_Array_LastIndexOf, 1},
        {"every", JS_Array_Every, 1},        {"some", JS_Array_Some, 1},
        {"forEach", JS_Array_ForEach, 1},    {"map", JS_Array_Map, 1},
        {"filter", JS_Array_Filter, 1},      {"reduce", JS_Array_Reduce, 1},
        {"reduceRight", JS_Array_ReduceRight, 1},
    };
    for (const Method& method : kMethods)
        AddArrayMethod(prototype, method.name, method.body, method.length, PROPERTY_HIDDEN);
    // JS_Array_Construct is both the call entry and the construct entry, so calling Array and
    // constructing with it behave alike.
    CScriptRef* constructor = JS_NewBuiltinFunction(JS_Array_Construct, 0, JS_Array_Construct);
    JS_Prototypes.arrayConstructor = constructor;
    // isArray hangs on the constructor, not on the prototype, with flags 0.
    AddArrayMethod(constructor, "isArray", JS_Array_IsArray, 0, 0);
    JS_AddObjectProperty(prototype, "constructor", constructor, 0);
    // Reserved slot 0 of the constructor holds the prototype.
    JS_SetReservedSlot(constructor, 0, prototype, 0);
    // The global binding is skipped when there is no global object yet.
    if (Variable_GlobalObject != nullptr)
        JS_AddObjectProperty(Variable_GlobalObject, "Array", constructor, 0);
}
