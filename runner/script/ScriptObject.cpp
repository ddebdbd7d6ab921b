/*
 * Implements the property model of script objects on `VXObjectBase`. Reads, definitions and
 * deletions go through get-own, define and delete hooks, each taken from the nearest object along
 * the prototype chain that sets one. The default hooks keep each property in the variable slot of
 * its name, with its attributes in the value's flags word. An accessor property's value points to
 * an accessor object whose slots 0 and 1 hold the getter and setter. `JS_PutProperty` first asks
 * `JS_CanPut`, then either calls a setter found along the chain or defines a data property through
 * `JS_DefineOwnProperty`.
 */
#include "runner/script/ScriptObject.h"

#include <string_view>

#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableMap.h"
#include "runner/script/ScriptAccessors.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/ScriptTruth.h"

namespace {

// Returns the first non-null get hook from `object` upward, or null. Callers treat null as "no
// property", unlike the define and delete lookups, which fall back to a default.
ObjectGetOwnHook GetOwnHookOf(VXObjectBase* object)
{
    for (VXObjectBase* at = object; at != nullptr; at = at->m_prototype)
        if (at->m_getOwnHook != nullptr)
            return at->m_getOwnHook;
    return nullptr;
}

// Falls back to the default, so `JS_DefineOwnProperty` always has a function to call.
ObjectDefineHook DefineHookOf(VXObjectBase* object)
{
    for (VXObjectBase* at = object; at != nullptr; at = at->m_prototype)
        if (at->m_defineHook != nullptr)
            return at->m_defineHook;
    return JS_DefaultDefineOwnProperty;
}

ObjectDeleteHook DeleteHookOf(VXObjectBase* object)
{
    for (VXObjectBase* at = object; at != nullptr; at = at->m_prototype)
        if (at->m_deleteHook != nullptr)
            return at->m_deleteHook;
    return JS_DefaultDeleteProperty;
}

// A stored value of undefined counts as absent here, the same as an unset slot, so callers treat
// such a property like a missing one.
bool IsAbsent(const RValue* value)
{
    const uint32_t kind = Value_Kind(value);
    return kind == VALUE_UNSET || kind == VALUE_UNDEFINED;
}

// Data unless unset or an accessor object.
bool IsData(const RValue* value) { return Value_Kind(value) != VALUE_UNSET && !JS_IsAccessorValue(value); }

// The slot's storage, made when missing: the variable map.
RValue* StorageFor(VXObjectBase* object, int32_t slot) { return object->GetOrCreateVar(slot); }

// The `flags` passed in replace the descriptor's own, because the define path may have masked the
// attributes the descriptor asked for.
void StoreDescriptor(VXObjectBase* object, RValue* place, const RValue* descriptor, uint32_t flags)
{
    GCContextScope owner(object);
    *place = *descriptor;
    place->flags = flags;
}

}  // namespace

bool JS_IsAccessorValue(const RValue* value) { return JS_AccessorOf(value) != nullptr; }

VXObjectBase* JS_AccessorOf(const RValue* value)
{
    // A non-object value or a null object pointer is never an accessor.
    if (Value_Kind(value) != VALUE_OBJECT || value->pObject == nullptr)
        return nullptr;
    return value->pObject->m_objectKind == OBJECT_KIND_ACCESSOR ? value->pObject : nullptr;
}

// `which` is 0 for the getter and 1 for the setter. A missing slot, or a slot of any kind but
// accessor or object, gives null.
VXObjectBase* JS_AccessorFunction(VXObjectBase* accessor, int32_t which)
{
    RValue* slot = accessor->FindMapValue(which);
    if (slot == nullptr)
        return nullptr;
    const uint32_t kind = Value_Kind(slot);
    if (kind != VALUE_ACCESSOR && kind != VALUE_OBJECT)
        return nullptr;
    return slot->pObject;
}

VXObjectBase* JS_NewAccessorObject(VXObjectBase* getter, VXObjectBase* setter)
{
    // Two slots: 0 for the getter, 1 for the setter.
    VXObjectBase* accessor = VXObjectBase_Alloc(2, VALUE_UNSET, false);
    accessor->m_objectKind = OBJECT_KIND_ACCESSOR;
    accessor->m_className = "Accessor";
    VXObjectBase* parts[2] = {getter, setter};
    GCContextScope owner(accessor);
    for (int32_t i = 0; i < 2; ++i) {
        // A null part leaves its slot uncreated, so `JS_AccessorFunction` reports it as absent.
        // For example, `JS_NewAccessorObject(g, nullptr)` makes `JS_CanPut` answer false through
        // it.
        if (parts[i] == nullptr)
            continue;
        RValue* slot = accessor->GetOrCreateVar(i);
        slot->pObject = parts[i];
        slot->flags = 0;
        slot->kind = VALUE_ACCESSOR;
        GC_WriteBarrier(accessor, parts[i]);
    }
    return accessor;
}

void JS_SetReservedSlot(VXObjectBase* object, int32_t slot, VXObjectBase* value, uint32_t flags)
{
    GCContextScope owner(object);
    RValue* place = object->GetOrCreateVar(slot);
    // Releases the previous content before the slot is overwritten. The write barrier below runs
    // only for a non-null object.
    Value_Release(place);
    place->kind = VALUE_OBJECT;
    place->pObject = value;
    place->flags = flags;
    if (value != nullptr)
        GC_WriteBarrier(object, value);
}

VXObjectBase* JS_ReservedSlotObject(VXObjectBase* object, int32_t slot)
{
    const RValue* value = object->FindMapValue(slot);
    return value != nullptr && Value_Kind(value) == VALUE_OBJECT ? value->pObject : nullptr;
}

VXObjectBase* JS_NewPlainObject()
{
    VXObjectBase* object = VXObjectBase_Alloc(ScriptRuntime_InstanceSlotCount(), VALUE_UNSET, false);
    object->m_className = "Object";
    // `JS_Prototypes.object` is null until the standard objects are built, so objects made earlier
    // have no prototype and skip the barrier.
    object->m_prototype = JS_Prototypes.object;
    if (object->m_prototype != nullptr)
        GC_WriteBarrier(object, object->m_prototype);
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_getOwnHook = JS_DefaultGetOwnProperty;
    object->m_deleteHook = JS_DefaultDeleteProperty;
    object->m_defineHook = JS_DefaultDefineOwnProperty;
    return object;
}

bool JS_IsIndexName(const char* name, uint64_t* index)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    uint64_t value = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        // Once the value passes 0xFFFFFFFF, later digits are still checked but no longer added.
        // This keeps the value well inside 64 bits. For example, "42949672960" stops at 4294967296
        // and "007" gives 7. `*index` is left untouched when the answer is false.
        if (value <= 0xFFFFFFFFull)
            value = value * 10 + uint64_t(*p - '0');
    }
    *index = value;
    return true;
}

void JS_DefaultGetOwnProperty(VXObjectBase* object, RValue* out, const char* name)
{
    // `out` reads as unset (absent) whenever there is no variable map, no slot for the name, or no
    // stored value in that slot.
    Value_Release(out);
    Value_SetUnset(out);
    if (object->m_variables == nullptr)
        return;
    // Only names already known can be properties: a read never adds one.
    const int32_t slot = Variable_Slot_Find(object, name);
    if (slot < 0)
        return;
    if (const RValue* value = object->m_variables->Find(slot))
        JS_CopyStoredProperty(out, value);
}

void JS_CopyStoredProperty(RValue* out, const RValue* stored)
{
    *out = *stored;
    // What an owning value points to stays the object's: the copy only
    // borrows it, so releasing the copy deletes nothing.
    if (Value_Kind(out) == VALUE_PTR)
        out->flags &= ~VALUE_FLAG_OWNED;
}

// Compares the nearest hook along the chain with the default. Any custom hook nearer than the
// default makes this false.
bool JS_ReadsStoredProperties(VXObjectBase* object) { return GetOwnHookOf(object) == JS_DefaultGetOwnProperty; }

void JS_CallGetHook(VXObjectBase* object, RValue* out, const char* name)
{
    // With no hook anywhere on the chain, `out` becomes unset: the property is absent.
    if (ObjectGetOwnHook hook = GetOwnHookOf(object)) {
        hook(object, out, name);
        return;
    }
    Value_Release(out);
    Value_SetUnset(out);
}

void JS_GetProperty(VXObjectBase* object, RValue* out, const char* name)
{
    for (VXObjectBase* at = object; at != nullptr; at = at->m_prototype) {
        // Each level uses its own nearest hook, which may be inherited. The first result that is
        // not unset wins, so a stored undefined counts as found and stops the walk.
        if (ObjectGetOwnHook hook = GetOwnHookOf(at)) {
            hook(at, out, name);
            if (Value_Kind(out) != VALUE_UNSET)
                return;
        }
    }
    Value_Release(out);
    Value_SetUnset(out);
}

void JS_GetPropertyValue(VXObjectBase* object, RValue* out, const char* name)
{
    JS_GetProperty(object, out, name);
    // The accessor may have been found on a prototype, but the getter still runs with the original
    // `object` as this.
    VXObjectBase* accessor = JS_AccessorOf(out);
    if (accessor == nullptr)
        return;
    RValue getterSlot;
    if (RValue* slot = accessor->FindMapValue(0))
        getterSlot = *slot;
    Value_Release(out);
    // `out` becomes undefined before the getter runs, so an accessor without a getter reads as
    // undefined, not as the accessor object.
    out->kind = VALUE_UNDEFINED;
    out->v64 = 0;
    out->flags = 0;
    if (IsAbsent(&getterSlot))
        return;
    RValue accessorValue;
    accessorValue.kind = VALUE_OBJECT;
    accessorValue.pObject = accessor;
    JS_CallGetter(object, out, &accessorValue);
}

bool JS_CanPut(VXObjectBase* object, const char* name)
{
    RValue own;
    JS_CallGetHook(object, &own, name);
    bool answer;
    // For a missing own property, extensibility decides unless an inherited data property exists:
    // its writable bit then overrides. For example, a non-extensible object that inherits a
    // writable data property answers true. An inherited accessor leaves the extensibility answer.
    if (IsAbsent(&own)) {
        answer = object->IsExtensible();
        if (object->m_prototype != nullptr) {
            RValue inherited;
            JS_GetProperty(object, &inherited, name);
            if (!IsAbsent(&inherited) && !JS_IsAccessorValue(&inherited))
                answer = (inherited.flags & PROPERTY_WRITABLE) != 0;
            Value_Release(&inherited);
        }
    } else if (VXObjectBase* accessor = JS_AccessorOf(&own)) {
        // An own accessor accepts writes only when it has a setter.
        answer = JS_AccessorFunction(accessor, 1) != nullptr;
    } else {
        answer = (own.flags & PROPERTY_WRITABLE) != 0;
    }
    Value_Release(&own);
    return answer;
}

bool JS_PutProperty(VXObjectBase* object, const RValue* value, const char* name, bool throwFlag)
{
    // When refused, a TypeError is thrown only if `throwFlag` is set; false is returned either
    // way.
    if (!JS_CanPut(object, name)) {
        if (throwFlag)
            JS_ThrowTypeError("NoMessage");
        return false;
    }
    RValue own;
    JS_CallGetHook(object, &own, name);
    RValue descriptor = *value;
    // A missing or accessor own property sends the lookup up the chain. Any accessor found there
    // has its setter called with `object` as this. Otherwise a new own data property is made with
    // all attributes.
    if (Value_Kind(&own) == VALUE_UNSET || JS_IsAccessorValue(&own)) {
        RValue found;
        JS_GetProperty(object, &found, name);
        if (JS_IsAccessorValue(&found)) {
            JS_CallSetter(object, value, &found);
            Value_Release(&found);
            Value_Release(&own);
            Value_Release(&descriptor);
            return true;
        }
        Value_Release(&found);
        descriptor.flags = PROPERTY_ALL;
    } else {
        // An existing data property keeps its attributes, and only its value changes. Arguments
        // objects hand the write to `JS_Arguments_Put` instead of defining it.
        descriptor.flags = own.flags;
        if (object->m_className != nullptr && std::string_view(object->m_className) == "Arguments") {
            const bool done = JS_Arguments_Put(object, &descriptor, name);
            Value_Release(&own);
            Value_Release(&descriptor);
            return done;
        }
    }
    Value_Release(&own);
    const int result = JS_DefineOwnProperty(object, name, &descriptor, throwFlag);
    Value_Release(&descriptor);
    // The define hook only reports `JS_DEFINE_THROW`; the TypeError is thrown here.
    if (result == JS_DEFINE_THROW)
        JS_ThrowTypeError("NoMessage");
    return result == JS_DEFINE_DONE;
}

int JS_DefaultDefineOwnProperty(VXObjectBase* object, const char* name, const RValue* descriptor,
                                bool throwFlag)
{
    // The hook itself never throws. It returns `JS_DEFINE_THROW` in place of a refusal when
    // `throwFlag` is set, and the caller throws.
    const int refused = throwFlag ? JS_DEFINE_THROW : JS_DEFINE_REFUSED;
    GCContextScope owner(object);
    RValue current;
    JS_CallGetHook(object, &current, name);
    const uint32_t currentFlags = Value_Kind(&current) == VALUE_UNSET ? 0 : current.flags;
    // A new property (or one storing undefined) needs an extensible object and is stored with the
    // descriptor's own flags. A failed slot lookup still reports done, with nothing stored.
    if (IsAbsent(&current)) {
        Value_Release(&current);
        if (!object->IsExtensible())
            return refused;
        const int32_t slot = Variable_Slot_FindOrAdd(object, name);
        if (slot < 0)
            return JS_DEFINE_DONE;
        StoreDescriptor(object, StorageFor(object, slot), descriptor, descriptor->flags);
        return JS_DEFINE_DONE;
    }
    const uint32_t wanted = descriptor->flags;
    // An unset descriptor, or the same value with the same flags, is a no-op that succeeds. For
    // example, redefining value 5 with flags 7 over value 5 with flags 7 changes nothing.
    if (Value_Kind(descriptor) == VALUE_UNSET ||
        (JS_SameValue(descriptor, &current) && wanted == currentFlags)) {
        Value_Release(&current);
        return JS_DEFINE_DONE;
    }
    const bool configurable = (currentFlags & PROPERTY_CONFIGURABLE) != 0;
    // A non-configurable property may not become configurable or gain enumerable. For example,
    // current flags 4 (writable only) with wanted flags 5 is refused.
    if (!configurable && ((wanted & PROPERTY_CONFIGURABLE) != 0 ||
                          ((wanted & PROPERTY_ENUMERABLE) != 0 && (currentFlags & PROPERTY_ENUMERABLE) == 0))) {
        Value_Release(&current);
        return refused;
    }
    uint32_t flags = wanted;
    const bool newData = IsData(descriptor);
    const bool oldData = IsData(&current);
    if (newData != oldData) {
        if (!configurable) {
            Value_Release(&current);
            return refused;
        }
        // Switching between data and accessor keeps enumerable and configurable only if the
        // current property had them. For example, current flags 2 and wanted flags 7 give 7 & (2 |
        // ~3) = 6: enumerable is dropped.
        flags &= currentFlags | ~uint32_t(PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE);
    } else if (newData) {
        // A fixed, read-only data property may neither become writable nor take a different value.
        if (!configurable && (currentFlags & PROPERTY_WRITABLE) == 0 &&
            ((wanted & PROPERTY_WRITABLE) != 0 || !JS_SameValue(descriptor, &current))) {
            Value_Release(&current);
            return refused;
        }
    } else if (!configurable) {
        // Both accessors: a fixed accessor keeps its getter and setter.
        VXObjectBase* was = JS_AccessorOf(&current);
        VXObjectBase* now = JS_AccessorOf(descriptor);
        const bool same = JS_AccessorFunction(was, 0) == JS_AccessorFunction(now, 0) &&
                          JS_AccessorFunction(was, 1) == JS_AccessorFunction(now, 1);
        if (!same) {
            Value_Release(&current);
            return refused;
        }
    }
    Value_Release(&current);
    const int32_t slot = Variable_Slot_Find(object, name);
    // The current value may have come from a hook rather than a stored slot, so the name can lack
    // a slot. It is then added through `AddValue` with the settled flags.
    if (slot < 0) {
        RValue copy = *descriptor;
        object->AddValue(name, &copy, flags);
        Value_Release(&copy);
        return JS_DEFINE_DONE;
    }
    // The settled `flags`, not `descriptor->flags`, are stored.
    StoreDescriptor(object, StorageFor(object, slot), descriptor, flags);
    return JS_DEFINE_DONE;
}

int JS_DefineOwnProperty(VXObjectBase* object, const char* name, const RValue* descriptor, bool throwFlag)
{
    return DefineHookOf(object)(object, name, descriptor, throwFlag);
}

int JS_DefineOwnPropertyByValue(VXObjectBase* object, const RValue* name, const RValue* descriptor,
                                bool throwFlag)
{
    const char* text = Value_GetCString(name);
    // A name with no text is defined under the empty name.
    return JS_DefineOwnProperty(object, text != nullptr ? text : "", descriptor, throwFlag);
}

void JS_DeleteProperty(VXObjectBase* object, RValue* result, const char* name, bool strict)
{
    DeleteHookOf(object)(object, result, name, strict);
}

void JS_DefaultDeleteProperty(VXObjectBase* object, RValue* result, const char* name, bool strict)
{
    uint64_t index = 0;
    const std::string_view className = object->m_className != nullptr ? object->m_className : "";
    // For an Array or Arguments object, an index name only clears the element to undefined; the
    // slot is kept and no configurability check is made. For example, with 3 element slots,
    // deleting "1" gives true and deleting "5" gives false, with nothing changed.
    if (JS_IsIndexName(name, &index) && (className == "Array" || className == "Arguments")) {
        VXObjectBase* store = JS_ElementStore(object);
        const bool inside = store != nullptr && index < uint64_t(store->m_slotCount);
        RValue* element = inside ? JS_ElementSlot(store, uint32_t(index)) : nullptr;
        if (element != nullptr) {
            Value_Release(element);
            element->kind = VALUE_UNDEFINED;
            element->v64 = 0;
            element->flags = 0;
        }
        Value_Release(result);
        Value_SetBool(result, inside);
        return;
    }
    // A missing or unset named property deletes successfully.
    bool answer = true;
    const int32_t slot = Variable_Slot_Find(object, name);
    RValue* value = slot >= 0 && object->m_variables != nullptr ? object->m_variables->Find(slot) : nullptr;
    if (value != nullptr && Value_Kind(value) != VALUE_UNSET) {
        // A non-configurable property gives false, after a TypeError in strict mode. Otherwise the
        // slot is set to unset, which later reads as absent.
        if ((value->flags & PROPERTY_CONFIGURABLE) == 0) {
            if (strict)
                JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
            answer = false;
        } else {
            Value_Release(value);
            Value_SetUnset(value);
        }
    }
    Value_Release(result);
    Value_SetBool(result, answer);
}

void JS_AddProperty(VXObjectBase* object, const char* name, const RValue* value, uint32_t flags)
{
    RValue descriptor = *value;
    descriptor.flags = flags;
    // The define result is ignored, so a refusal here is silent.
    JS_DefineOwnProperty(object, name, &descriptor, false);
    Value_Release(&descriptor);
}

void JS_AddObjectProperty(VXObjectBase* object, const char* name, VXObjectBase* value, uint32_t flags)
{
    RValue descriptor;
    descriptor.kind = VALUE_OBJECT;
    descriptor.pObject = value;
    descriptor.flags = flags;
    // As in `JS_AddProperty`, a refused definition is silently ignored.
    JS_DefineOwnProperty(object, name, &descriptor, false);
}
