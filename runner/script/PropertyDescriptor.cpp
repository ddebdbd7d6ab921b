/*
 * Converts between a property value as the object model stores it and a descriptor object that
 * scripts see. The stored form is either a plain value or an accessor object, with slots 0 and 1
 * holding the getter and setter and the attributes kept as flags. JS_FromPropertyDescriptor builds
 * a new plain object member by member through the local helpers. JS_ToPropertyDescriptor reads the
 * members back with JS_GetProperty, collecting the flags first and the accessor parts last.
 */
#include "runner/script/PropertyDescriptor.h"

#include "runner/core/GCContext.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptTruth.h"

namespace {

void DefineMember(VXObjectBase* object, const char* name, const RValue* value)
{
    RValue member = *value;
    // Every descriptor member gets PROPERTY_ALL, whatever flags the copied value carried, and the
    // local copy is released once it is defined.
    member.flags = PROPERTY_ALL;
    JS_DefineOwnProperty(object, name, &member, false);
    Value_Release(&member);
}

void DefineFlag(VXObjectBase* object, const char* name, bool truth)
{
    RValue member;
    Value_SetBool(&member, truth);
    DefineMember(object, name, &member);
}

void DefineFunctionMember(VXObjectBase* object, const char* name, VXObjectBase* function)
{
    RValue member;
    if (function != nullptr) {
        member.kind = VALUE_OBJECT;
        member.pObject = function;
    } else {
        // A missing getter or setter becomes an undefined member rather than being left out of the
        // descriptor.
        member.kind = VALUE_UNDEFINED;
    }
    DefineMember(object, name, &member);
}

// A getter or setter member: callable or undefined, else invalid.
bool AcceptableAccessorPart(const RValue* member)
{
    return Value_Kind(member) == VALUE_UNDEFINED || JS_IsCallable(member);
}

void PutAccessorPart(RValue* out, const RValue* member, int32_t which)
{
    // The first get or set member turns `out` into an accessor object with neither part set, and
    // the flags gathered by the attribute loop are carried across the release.
    if (JS_AccessorOf(out) == nullptr) {
        const uint32_t flags = out->flags;
        Value_Release(out);
        out->kind = VALUE_OBJECT;
        out->pObject = JS_NewAccessorObject(nullptr, nullptr);
        out->flags = flags;
    }
    // An undefined part leaves its slot unset, so {get: undefined} still yields an accessor
    // property, just one without a getter.
    if (Value_Kind(member) != VALUE_OBJECT)
        return;
    VXObjectBase* accessor = out->pObject;
    GCContextScope owner(accessor);
    RValue* slot = accessor->GetOrCreateVar(which);
    *slot = *member;
    // Slot `which` is 0 for the getter and 1 for the setter, the same indexes JS_AccessorFunction
    // reads them back by.
    slot->kind = VALUE_ACCESSOR;
}

}  // namespace

void JS_FromPropertyDescriptor(RValue* out, const RValue* property)
{
    const uint32_t kind = Value_Kind(property);
    Value_Release(out);
    // Absent or undefined input leaves `out` released, with no descriptor object made.
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET)
        return;
    VXObjectBase* descriptor = JS_NewPlainObject();
    out->kind = VALUE_OBJECT;
    out->pObject = descriptor;
    if (VXObjectBase* accessor = JS_AccessorOf(property)) {
        DefineFunctionMember(descriptor, "get", JS_AccessorFunction(accessor, 0));
        DefineFunctionMember(descriptor, "set", JS_AccessorFunction(accessor, 1));
    } else {
        // The stored value itself becomes "value"; DefineMember replaces its flags.
        DefineMember(descriptor, "value", property);
        DefineFlag(descriptor, "writable", (property->flags & PROPERTY_WRITABLE) != 0);
    }
    DefineFlag(descriptor, "enumerable", (property->flags & PROPERTY_ENUMERABLE) != 0);
    DefineFlag(descriptor, "configurable", (property->flags & PROPERTY_CONFIGURABLE) != 0);
}

int JS_ToPropertyDescriptor(RValue* out, const RValue* descriptor)
{
    Value_Release(out);
    if (Value_Kind(descriptor) != VALUE_OBJECT || descriptor->pObject == nullptr)
        return 1;
    VXObjectBase* object = descriptor->pObject;
    bool isData = false;
    RValue member;
    JS_GetProperty(object, &member, "value");
    if (Value_Kind(&member) != VALUE_UNSET) {
        *out = member;
        isData = true;
    }
    // Flags are cleared after "value" is copied, so the flags that value was stored with do not
    // carry over and only the attributes below set bits.
    out->flags = 0;
    struct Attribute {
        const char* name;
        uint32_t bit;
    };
    static constexpr Attribute kAttributes[] = {
        {"enumerable", PROPERTY_ENUMERABLE}, {"configurable", PROPERTY_CONFIGURABLE}, {"writable", PROPERTY_WRITABLE}};
    for (const Attribute& attribute : kAttributes) {
        Value_Release(&member);
        Value_SetUnset(&member);
        JS_GetProperty(object, &member, attribute.name);
        if (Value_Kind(&member) == VALUE_UNSET)
            continue;
        if (JS_ToBoolean(&member))
            out->flags |= attribute.bit;
        // A present "writable" marks a data descriptor even when it is false, so {writable: false,
        // get: f} is rejected below.
        if (attribute.bit == PROPERTY_WRITABLE)
            isData = true;
    }
    static constexpr const char* kParts[] = {"get", "set"};
    for (int32_t which = 0; which < 2; ++which) {
        Value_Release(&member);
        Value_SetUnset(&member);
        JS_GetProperty(object, &member, kParts[which]);
        if (Value_Kind(&member) == VALUE_UNSET)
            continue;
        // Attributes are read before get and set so that isData already reflects both "value" and
        // "writable"; a get next to a value, for example, returns 1.
        if (isData || !AcceptableAccessorPart(&member)) {
            Value_Release(&member);
            return 1;
        }
        PutAccessorPart(out, &member, which);
    }
    Value_Release(&member);
    return 0;
}
