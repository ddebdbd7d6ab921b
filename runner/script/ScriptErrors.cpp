/*
 * Builds the Boolean wrapper type and the prototypes and constructors of the error types, and
 * throws the runtime's own errors as new error objects of a named type. A wrapper object keeps its
 * primitive in a "[[PrimitiveValue]]" property. It also gets a slot-0 object whose hidden
 * "constructor" points back at the wrapper. Boolean methods check the class name "Boolean" before
 * reading the primitive. Each error constructor holds its prototype in reserved slot 0.
 * Error.prototype.toString reads "name" and "message" through [[Get]], so values found further up
 * the prototype chain are used too.
 */
#include "runner/script/ScriptErrors.h"

#include <string>
#include <string_view>

#include "runner/core/GCContext.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/ScriptTruth.h"
#include "runner/script/TypeConversion.h"

namespace {

// The error object is built with the message as its one argument. Both local values are released
// after the throw, and the caller returns with the exception pending.
void ThrowNew(const char* name, VXObjectBase* prototype, const char* message)
{
    RValue text;
    Value_SetString(&text, message);
    RValue error;
    JS_MakeErrorObject(name, prototype, &error, 1, &text);
    JS_Throw(&error);
    Value_Release(&error);
    Value_Release(&text);
}

// The test goes by class name, so Boolean.prototype, which has that class too, passes as well as
// real Boolean objects.
bool IsBooleanObject(const VXObjectBase* object)
{
    return object != nullptr && object->m_className != nullptr && std::string_view(object->m_className) == "Boolean";
}

// A text property of an error read through [[Get]], `fallback` when
// undefined.
std::string TextMember(VXObjectBase* object, const char* name, const char* fallback, int* status)
{
    RValue value;
    JS_GetPropertyValue(object, &value, name);
    std::string text = fallback;
    const uint32_t kind = Value_Kind(&value);
    // Undefined and unset leave the fallback. Any other value, null included, goes through
    // ToString, and its status is handed back for the caller to act on. If the conversion yields
    // no C string, the fallback stays.
    if (kind != VALUE_UNDEFINED && kind != VALUE_UNSET) {
        RValue converted;
        *status = F_JS_ToString(&converted, &value);
        if (const char* chars = Value_GetCString(&converted))
            text = chars;
        Value_Release(&converted);
    }
    Value_Release(&value);
    return text;
}

}  // namespace

void JS_ThrowRangeError(const char* message) { ThrowNew("RangeError", JS_Prototypes.rangeError, message); }
void JS_ThrowReferenceError(const char* message)
{
    ThrowNew("ReferenceError", JS_Prototypes.referenceError, message);
}
void JS_ThrowSyntaxError(const char* message) { ThrowNew("SyntaxError", JS_Prototypes.syntaxError, message); }
void JS_ThrowTypeError(const char* message) { ThrowNew("TypeError", JS_Prototypes.typeError, message); }

void JS_PrimitiveValueOf(VXObjectBase* object, RValue* out)
{
    // `out` is cleared to unset first, so an object without the property, or without a variable
    // map, answers unset.
    Value_Release(out);
    Value_SetUnset(out);
    const int32_t slot = Variable_Slot_Find(object, "[[PrimitiveValue]]");
    if (slot < 0 || object->m_variables == nullptr)
        return;
    if (const RValue* value = object->m_variables->Find(slot))
        *out = *value;
}

void JS_AttachConstructorLink(VXObjectBase* object)
{
    VXObjectBase* link = VXObjectBase_Alloc(ScriptRuntime_InstanceSlotCount(), VALUE_UNSET, false);
    link->m_prototype = JS_Prototypes.object;
    // The prototype pointer stored in the new object goes through the write barrier; when there is
    // no Object prototype yet, there is nothing to report.
    if (link->m_prototype != nullptr)
        GC_WriteBarrier(link, link->m_prototype);
    link->m_className = "Object";
    JS_AddObjectProperty(link, "constructor", object, PROPERTY_HIDDEN);
    // Slot 0 of `object` now holds the link object, whose hidden "constructor" names `object`
    // itself.
    JS_SetReservedSlot(object, 0, link, PROPERTY_HIDDEN);
}

void JS_SetPrimitiveValue(VXObjectBase* object, const RValue* value)
{
    JS_AddProperty(object, "[[PrimitiveValue]]", value, 0);
    JS_AttachConstructorLink(object);
}

VXObjectBase* JS_NewBooleanObject(bool truth)
{
    VXObjectBase* object = JS_NewPlainObject();
    object->m_className = "Boolean";
    // Class and prototype are set before the primitive value, whose setter also attaches the
    // slot-0 link.
    object->m_prototype = JS_Prototypes.boolean;
    if (object->m_prototype != nullptr)
        GC_WriteBarrier(object, object->m_prototype);
    RValue value;
    Value_SetBool(&value, truth);
    JS_SetPrimitiveValue(object, &value);
    return object;
}

void JS_Boolean_Call(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    // With no argument the answer is false. Otherwise it is ToBoolean of the first argument, and
    // any further arguments are ignored.
    Value_SetBool(result, argc > 0 && JS_ToBoolean(&args[0]));
}

void JS_Boolean_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    VXObjectBase* object = JS_NewBooleanObject(argc > 0 && JS_ToBoolean(&args[0]));
    // The old result is released before it is overwritten with the new object value.
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = object;
    result->flags = 0;
}

void JS_Boolean_ToString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (!IsBooleanObject(self)) {
        JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
        return;
    }
    RValue primitive;
    JS_PrimitiveValueOf(self, &primitive);
    // An object that passes the class check but holds no primitive answers "unknown-bool". A
    // payload of zero gives "false", anything else "true".
    if (Value_Kind(&primitive) == VALUE_UNSET)
        Value_SetString(result, "unknown-bool");
    else
        Value_SetString(result, primitive.val == 0.0 ? "false" : "true");
    Value_Release(&primitive);
}

void JS_Boolean_ValueOf(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (!IsBooleanObject(self)) {
        JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
        return;
    }
    RValue primitive;
    JS_PrimitiveValueOf(self, &primitive);
    // With no primitive, the result is left as the caller passed it.
    if (Value_Kind(&primitive) != VALUE_UNSET)
        Value_SetBool(result, primitive.v64 != 0);
    Value_Release(&primitive);
}

void JS_CreateBooleanObject()
{
    VXObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "Boolean";
    JS_Prototypes.boolean = prototype;
    RValue initial;
    Value_SetBool(&initial, false);
    // The prototype holds false itself, so toString and valueOf called on Boolean.prototype answer
    // "false" and false.
    JS_AddProperty(prototype, "[[PrimitiveValue]]", &initial, 0);
    JS_AddObjectProperty(prototype, "toString", JS_NewBuiltinFunction(JS_Boolean_ToString, 0), 0);
    JS_AddObjectProperty(prototype, "valueOf", JS_NewBuiltinFunction(JS_Boolean_ValueOf, 0), 0);
    CScriptRef* constructor = JS_NewBuiltinFunction(JS_Boolean_Call, 0, JS_Boolean_Construct);
    JS_AddObjectProperty(prototype, "constructor", constructor, 0);
    // Slot 0 of the constructor holds the prototype, which is where JS_Construct and
    // JS_HasInstance look for it.
    JS_SetReservedSlot(constructor, 0, prototype, PROPERTY_HIDDEN);
    JS_Prototypes.booleanConstructor = constructor;
    // Without a global object, the constructor is reachable only through JS_Prototypes.
    if (Variable_GlobalObject != nullptr)
        JS_AddObjectProperty(Variable_GlobalObject, "Boolean", constructor, 0);
}

CScriptRef* JS_MakeErrorType(const char* name, ScriptRefNativeFn routine, VXObjectBase** place,
                             VXObjectBase* parent)
{
    VXObjectBase* prototype = JS_NewPlainObject();
    *place = prototype;
    // The class "[[Error]]" differs from "Error", so JS_Error_ToString refuses the prototypes
    // themselves.
    prototype->m_className = "[[Error]]";
    prototype->m_prototype = parent;
    if (parent != nullptr)
        GC_WriteBarrier(prototype, parent);
    RValue text;
    Value_SetString(&text, name);
    JS_AddProperty(prototype, "name", &text, PROPERTY_HIDDEN);
    // "message" starts as the empty string, so an error without a message of its own prints as its
    // name alone.
    Value_SetString(&text, "");
    JS_AddProperty(prototype, "message", &text, PROPERTY_HIDDEN);
    Value_Release(&text);
    JS_AddObjectProperty(prototype, "toString", JS_NewBuiltinFunction(JS_Error_ToString, 0), PROPERTY_HIDDEN);
    // The same routine serves as both the call entry and the construct entry.
    CScriptRef* constructor = JS_NewBuiltinFunction(routine, 0, routine);
    JS_AddObjectProperty(prototype, "constructor", constructor, 0);
    JS_SetReservedSlot(constructor, 0, prototype, PROPERTY_HIDDEN);
    return constructor;
}

void JS_Error_ToString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    // Error objects have the class "Error"; the prototypes ("[[Error]]")
    // and any other object are refused.
    if (self == nullptr || self->m_className == nullptr || std::string_view(self->m_className) != "Error") {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // A failed "name" read skips the "message" read. Status 1 becomes a TypeError. Status 2 leaves
    // the pending exception to the caller, and no result is set.
    int status = 0;
    const std::string name = TextMember(self, "name", "undefined", &status);
    if (status == 0) {
        const std::string message = TextMember(self, "message", "undefined", &status);
        if (status == 0) {
            // For example, name "TypeError" with message "bad" gives "TypeError: bad". An empty
            // message gives "TypeError", an empty name gives "bad", and both empty give "".
            const std::string text = name.empty() ? message : message.empty() ? name : name + ": " + message;
            Value_SetString(result, text.c_str());
        }
    }
    if (status == 1)
        JS_ThrowTypeError("NoMessage");
}
