// Properties of script objects as byte code reads, stores and deletes them
// through values on the stack.
#include "runner/vm/VMObjectVariables.h"

#include <cstdio>
#include <string>

#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ScriptAccessors.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/TypeConversion.h"
#include "runner/core/GCContext.h"
#include "runner/vm/VMFrame.h"

namespace {

// The name registered for instance variable `id`, or an empty string when none is, so error texts
// and name-based calls always get text.
const char* SlotName(int32_t id)
{
    const char* name = Variable_GetName(nullptr, VARSCOPE_INSTANCE, id);
    return name != nullptr ? name : "";
}

// The object a container value holds (converted with ToObject when it is
// a primitive) into `holder`; null with an exception thrown, or with
// `*none` set for a null object.
VXObjectBase* ContainerObject(const RValue* container, int32_t id, RValue* holder, bool* none)
{
    *none = false;
    const uint32_t kind = Value_Kind(container);
    if (kind == VALUE_OBJECT) {
        *none = container->pObject == nullptr;
        return container->pObject;
    }
    // Undefined throws a TypeError and unset throws a ReferenceError, both with the same message.
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) {
        char message[512];
        std::snprintf(message, sizeof message, "Variable %s.%s(%d, %d) cannot be resolved.",
                      kind == VALUE_UNDEFINED ? "undefined" : "unset", SlotName(id), id, -1);
        if (kind == VALUE_UNDEFINED)
            JS_ThrowTypeError(message);
        else
            JS_ThrowReferenceError(message);
        return nullptr;
    }
    // Other kinds are converted into `holder`, which then owns the object, so every caller
    // releases `holder` on every path.
    if (F_JS_ToObject(holder, container) != 0) {
        JS_ThrowTypeError("unable to convert to object");
        return nullptr;
    }
    return holder->pObject;
}

void SetUndefined(RValue* value)
{
    Value_Release(value);
    value->kind = VALUE_UNDEFINED;
}

// The key's text; false with an exception thrown or pending.
bool KeyText(const RValue* key, std::string* text)
{
    RValue converted;
    const int status = F_JS_ToString(&converted, key);
    // Status 0 is success; status 1 throws here; any other status returns false without throwing
    // here.
    if (status == 0) {
        const char* chars = Value_GetCString(&converted);
        *text = chars != nullptr ? chars : "";
    } else if (status == 1) {
        JS_ThrowTypeError("could not convert array-style access key to a string");
    }
    // Released on every path, because the key text has already been copied into `text`.
    Value_Release(&converted);
    return status == 0;
}

}  // namespace

// ContainerObject runs before result is set undefined, and each early return leaves result
// undefined. With no object, it answers true only for a null object; a thrown exception answers
// false.
bool VM_ReadPropertyOf(VMFrame*, const RValue* container, int32_t id, RValue* result)
{
    RValue holder;
    bool none = false;
    VXObjectBase* object = ContainerObject(container, id, &holder, &none);
    SetUndefined(result);
    if (object == nullptr) {
        Value_Release(&holder);
        return none;
    }
    // Slot indexes are ids offset by VARIABLE_ID_BASE, so id VARIABLE_ID_BASE + 3 reads slot 3.
    const int32_t slot = id - VARIABLE_ID_BASE;
    for (VXObjectBase* at = object; at != nullptr; at = at->m_prototype) {
        RValue* found = at->m_variables != nullptr ? at->m_variables->Find(slot) : nullptr;
        // Unset entries count as absent, so the search goes on into the prototype.
        if (found == nullptr || Value_Kind(found) == VALUE_UNSET)
            continue;
        // The getter runs on a local copy of the accessor, with the original object as receiver
        // rather than the prototype that held it. Result starts unset so that a getter producing
        // nothing ends up undefined below.
        if (JS_IsAccessorValue(found)) {
            RValue accessor = *found;
            Value_SetUnset(result);
            JS_CallGetter(object, result, &accessor);
            Value_Release(&accessor);
        } else {
            *result = *found;
            // The slot's property attribute bits stay with the slot and are not carried into the
            // pushed value.
            result->flags = 0;
        }
        break;
    }
    if (Value_Kind(result) == VALUE_UNSET)
        result->kind = VALUE_UNDEFINED;
    Value_Release(&holder);
    return true;
}

bool VM_ReadKeyedProperty(VMFrame*, const RValue* container, const RValue* key, int32_t id, RValue* result)
{
    RValue holder;
    bool none = false;
    VXObjectBase* object = ContainerObject(container, id, &holder, &none);
    SetUndefined(result);
    std::string name;
    if (object == nullptr || !KeyText(key, &name)) {
        Value_Release(&holder);
        // True only for a null object; a thrown exception or a failed key conversion answers
        // false.
        return object == nullptr && none;
    }
    JS_GetPropertyValue(object, result, name.c_str());
    if (Value_Kind(result) == VALUE_UNSET)
        result->kind = VALUE_UNDEFINED;
    Value_Release(&holder);
    return true;
}

bool VM_WritePropertyOf(VMFrame*, const RValue* container, const RValue* key, int32_t id, const RValue* value)
{
    // For a non-object, only ContainerObject's thrown errors matter; any converted object is
    // released unused and nothing is stored.
    if (Value_Kind(container) != VALUE_OBJECT) {
        RValue holder;
        bool none = false;
        ContainerObject(container, id, &holder, &none);
        Value_Release(&holder);
        return false;
    }
    VXObjectBase* object = container->pObject;
    // A store into a null object is dropped but still counts as success.
    if (object == nullptr)
        return true;
    // Keyed stores go by name through JS_PutProperty and skip the slot search below.
    if (key != nullptr) {
        std::string name;
        if (!KeyText(key, &name))
            return false;
        JS_PutProperty(object, value, name.c_str(), false);
        return true;
    }
    const int32_t slot = id - VARIABLE_ID_BASE;
    // The chain is walked only to find a setter. The first data property found stops the walk, and
    // the store then goes to the object's own slot.
    for (VXObjectBase* at = object; at != nullptr; at = at->m_prototype) {
        RValue* found = at->m_variables != nullptr ? at->m_variables->Find(slot) : nullptr;
        if (found == nullptr || Value_Kind(found) == VALUE_UNSET)
            continue;
        if (JS_IsAccessorValue(found)) {
            RValue accessor = *found;
            JS_CallSetter(object, value, &accessor);
            Value_Release(&accessor);
            return true;
        }
        break;
    }
    const char* name = SlotName(id);
    if (!JS_CanPut(object, name))
        return true;
    // Lives until return, so slot creation and the store both run inside the scope made for
    // `object`.
    GCContextScope owner(object);
    RValue* own = object->GetOrCreateVar(slot);
    const bool wasUnset = Value_Kind(own) == VALUE_UNSET;
    // A slot just created on a non-extensible object is left undefined and receives no value.
    if (wasUnset && !object->IsExtensible()) {
        own->kind = VALUE_UNDEFINED;
        return true;
    }
    if (!wasUnset && (own->flags & PROPERTY_WRITABLE) == 0)
        return true;
    // New properties get PROPERTY_ALL and existing ones keep their flags. The flags are captured
    // first because the copy below overwrites them.
    const uint32_t flags = wasUnset ? PROPERTY_ALL : own->flags;
    *own = *value;
    own->flags = flags;
    return true;
}

bool VM_DeletePropertyOf(VMFrame*, const RValue* container, const RValue* key, int32_t id, RValue* result)
{
    if (Value_Kind(container) == VALUE_UNSET) {
        JS_ThrowReferenceError("Cannot find variable to delete");
        return false;
    }
    // A non-object or null container deletes nothing, and result becomes the number 0.
    if (Value_Kind(container) != VALUE_OBJECT || container->pObject == nullptr) {
        Value_Release(result);
        result->kind = VALUE_NUMBER;
        result->val = 0.0;
        return true;
    }
    std::string name;
    if (key != nullptr) {
        if (!KeyText(key, &name))
            return false;
    } else {
        name = SlotName(id);
    }
    JS_DeleteProperty(container->pObject, result, name.c_str(), false);
    return true;
}
