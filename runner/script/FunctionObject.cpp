/*
 * Implements Function.prototype's toString, apply, call and bind, and builds that prototype and
 * the Function constructor. Each method first makes sure self is a script ref through CallableSelf
 * and throws a TypeError otherwise; apply and call then make a this object with JS_ThisArgument
 * and run the target through JS_CallFunctionObject. bind makes a new built-in sharing the target's
 * native body, script and code, copies the target's own properties past the define hook, then
 * overwrites caller, arguments and length. It stores the bound this in m_bound[1] and the bound
 * arguments as an array under "[[BoundArgs]]".
 */
#include "runner/script/FunctionObject.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "runner/core/GCContext.h"
#include "runner/core/Script.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/ScriptRef.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/PropertyIterator.h"
#include "runner/script/ResourceObject.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"

namespace {

// Room for the toString text; snprintf cuts a longer function name short instead of overrunning.
constexpr int32_t kTextCapacity = 1024;

// Null for a null self or any object that is not a script ref; each method uses this to refuse a
// non-callable this.
CScriptRef* CallableSelf(VXObjectBase* self)
{
    return self != nullptr && self->m_objectKind == OBJECT_KIND_SCRIPTREF ? static_cast<CScriptRef*>(self)
                                                                           : nullptr;
}

void AnswerFunction(RValue* result, VXObjectBase* object)
{
    // The old result is released before the object is stored over it.
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = object;
    result->flags = 0;
}

// "length" of an array-like for apply: the whole part of a number, 1 or 0
// for a bool, 0 for anything else or below 1.
double ArrayLikeLength(VXObjectBase* object)
{
    RValue length;
    JS_GetPropertyValue(object, &length, "length");
    double count = 0.0;
    const uint32_t kind = Value_Kind(&length);
    if (kind == VALUE_NUMBER || kind == VALUE_BOOL || kind == VALUE_INT32 || kind == VALUE_INT64)
        count = std::trunc(Value_ToReal(&length));
    Value_Release(&length);
    // Examples: a length of 3.7 gives 3, -2 gives 0, and a string "5" gives 0 because only number,
    // bool and integer kinds are read.
    return count >= 1.0 ? count : 0.0;
}

// The body of both the getter and the setter that bind installs for caller and arguments: any
// access throws a TypeError.
void ThrowAccessRefused(RValue*, VXObjectBase*, VXObjectBase*, int, RValue*) { JS_ThrowTypeError("NoMessage"); }

// Stores a copy of `value` with `flags` as `object`'s own property, past
// the define hook: a bound function's copies keep the target's attributes,
// read-only ones included.
void StoreOwn(VXObjectBase* object, const char* name, const RValue* value, uint32_t flags)
{
    // The slot is found and written inside a GCContextScope for the object, as every write into
    // the bound function in this file is.
    GCContextScope owner(object);
    RValue* place = object->GetVarByName(name);
    // No slot could be had for the name: the copy is skipped without an error.
    if (place == nullptr)
        return;
    *place = *value;
    place->flags = flags;
}

void CopyOwnProperties(VXObjectBase* from, VXObjectBase* to)
{
    CPropertyIterator names(from, 0);
    // The walk includes internal names as well, so those properties are copied too.
    names.m_includeInternal = true;
    RValue name;
    while (names.Next(&name)) {
        const char* text = Value_GetCString(&name);
        RValue value;
        // Each value is read through the get hook; a name without text is read under the empty
        // name and then not stored.
        JS_CallGetHook(from, &value, text != nullptr ? text : "");
        // Unset values are skipped; the stored copy keeps the flags the value came back with.
        if (Value_Kind(&value) != VALUE_UNSET && text != nullptr)
            StoreOwn(to, text, &value, value.flags);
        Value_Release(&value);
    }
    Value_Release(&name);
}

}  // namespace

VXObjectBase* JS_ThisArgument(int argc, const RValue* args)
{
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    // A missing first argument is treated as undefined.
    const RValue* given = argc > 0 ? &args[0] : &undefined;
    if (Value_Kind(given) == VALUE_OBJECT && given->pObject != nullptr)
        return given->pObject;
    // A primitive is wrapped by F_JS_ToObject; only status 0 with an object result is used, any
    // other outcome falls through to the scope head.
    if (JS_IsPrimitive(given)) {
        RValue wrapped;
        if (F_JS_ToObject(&wrapped, given) == 0 && Value_Kind(&wrapped) == VALUE_OBJECT)
            return wrapped.pObject;
        Value_Release(&wrapped);
    }
    return Variable_ScopeHead;
}

void JS_Function_ReturnUndefined(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue*)
{
    Value_Release(result);
}

void JS_Function_Construct(RValue*, VXObjectBase*, VXObjectBase*, int, RValue*) {}

void JS_Function_ToString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    CScriptRef* function = CallableSelf(self);
    // Only a script ref whose class name is exactly "Function" is accepted; Function.prototype
    // itself, renamed "[[Function]]" below, throws here.
    if (function == nullptr || self->m_className == nullptr || std::string_view(self->m_className) != "Function") {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    char text[kTextCapacity];
    if (function->m_script != nullptr) {
        const char* name = function->m_script->name;
        // Example: a script function named foo gives "function foo() {}"; a null name gives
        // "function () {}".
        std::snprintf(text, sizeof text, "function %s() {}", name != nullptr ? name : "");
    } else {
        // The address of the native body names a built-in: the only
        // identity it has.
        std::snprintf(text, sizeof text, "function %p() {}", reinterpret_cast<void*>(function->m_native));
    }
    Value_SetString(result, text);
}

void JS_Function_Apply(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    CScriptRef* function = CallableSelf(self);
    if (function == nullptr) {
        JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
        return;
    }
    VXObjectBase* thisObject = JS_ThisArgument(argc, args);
    // A missing second argument counts as undefined.
    const uint32_t kind = argc > 1 ? Value_Kind(&args[1]) : VALUE_UNDEFINED;
    // An undefined or null argument list calls the target with no arguments at all.
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL) {
        JS_CallFunctionObject(thisObject, result, function, 0, nullptr);
        return;
    }
    if (kind != VALUE_OBJECT || args[1].pObject == nullptr) {
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        return;
    }
    VXObjectBase* list = args[1].pObject;
    // Example: {length: 2.9} gives two arguments, read from properties "0" and "1".
    const double length = ArrayLikeLength(list);
    // Checked before any allocation, so an oversized length never reaches the vector below.
    if (length > JS_APPLY_ARGUMENT_LIMIT) {
        JS_ThrowRangeError("Function.prototype.apply: too many arguments");
        return;
    }
    const int32_t count = int32_t(length);
    std::vector<RValue> values(static_cast<size_t>(count));
    char name[16];
    // Reading stops as soon as a getter leaves an exception unwinding; the target is then not
    // called, but every value read so far is still released.
    for (int32_t i = 0; i < count && !JS_ExceptionUnwinding(); ++i) {
        std::snprintf(name, sizeof name, "%d", i);
        JS_GetPropertyValue(list, &values[size_t(i)], name);
        // A missing element is passed as undefined, so the callee never sees an unset value.
        if (Value_Kind(&values[size_t(i)]) == VALUE_UNSET)
            values[size_t(i)].kind = VALUE_UNDEFINED;
    }
    if (!JS_ExceptionUnwinding())
        JS_CallFunctionObject(thisObject, result, function, count, values.data());
    for (RValue& value : values)
        Value_Release(&value);
}

void JS_Function_Call(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    CScriptRef* function = CallableSelf(self);
    if (function == nullptr) {
        JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
        return;
    }
    VXObjectBase* thisObject = JS_ThisArgument(argc, args);
    // The first argument is the this; the rest shift down one. Example: f.call(o, 1, 2) passes
    // count 2 starting at args + 1.
    JS_CallFunctionObject(thisObject, result, function, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
}

void JS_Function_Bind(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    CScriptRef* target = CallableSelf(self);
    if (target == nullptr) {
        JS_ThrowTypeError("Using Function.prototype.bind on a non-callable object");
        return;
    }
    // The bound function shares the target's native body; the result holds it from this point on.
    CScriptRef* bound = JS_NewBuiltinFunction(target->m_native, 0);
    AnswerFunction(result, bound);
    bound->m_script = target->m_script;
    bound->m_code = target->m_code;
    {
        GCContextScope owner(bound);
        // The target's first bound slot is copied as it stands.
        bound->m_bound[0] = target->m_bound[0];
    }
    CopyOwnProperties(target, bound);
    // One accessor object serves both caller and arguments.
    VXObjectBase* refused = JS_CreateNativeAccessor(ThrowAccessRefused, ThrowAccessRefused);
    RValue accessor;
    accessor.kind = VALUE_OBJECT;
    accessor.pObject = refused;
    StoreOwn(bound, "caller", &accessor, 0);
    StoreOwn(bound, "arguments", &accessor, 0);
    RValue targetLength;
    JS_CallGetHook(bound, &targetLength, "length");
    // The target's length is read from bound, where CopyOwnProperties placed it. argc counts the
    // this argument too, hence the + 1: a target of length 3 bound with (o, 1) gets 3 + 1 − 2 = 2,
    // and bound with (o, 1, 2, 3, 4) gets 0 rather than a negative.
    const int64_t remaining = int64_t(Value_Kind(&targetLength) == VALUE_UNSET ? 0 : Value_ToInt32(&targetLength)) +
                              1 - int64_t(argc);
    Value_Release(&targetLength);
    RValue length;
    length.kind = VALUE_NUMBER;
    length.val = remaining > 0 ? double(remaining) : 0.0;
    StoreOwn(bound, "length", &length, 0);
    {
        GCContextScope owner(bound);
        // The previous bound this is released first, then the new object is recorded with the
        // collector's write barrier.
        Value_Release(&bound->m_bound[1]);
        bound->m_bound[1].kind = VALUE_OBJECT;
        bound->m_bound[1].flags = 0;
        bound->m_bound[1].pObject = JS_ThisArgument(argc, args);
        if (bound->m_bound[1].pObject != nullptr)
            GC_WriteBarrier(bound, bound->m_bound[1].pObject);
    }
    RValue boundArguments;
    // The arguments after the this become an array; with only a this, or nothing, the count is 0.
    JS_ArrayFromValues(&boundArguments, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
    StoreOwn(bound, "[[BoundArgs]]", &boundArguments, 0);
    Value_Release(&boundArguments);
}

void JS_CreateFunctionObject()
{
    // Function.prototype is itself a function that answers undefined; the
    // Object prototype does not exist yet, so it has no prototype until the
    // Object set-up links it.
    CScriptRef* prototype = JS_NewBuiltinFunction(JS_Function_ReturnUndefined, 0);
    // The class name differs from "Function", so JS_Function_ToString refuses the prototype
    // itself.
    prototype->m_className = "[[Function]]";
    prototype->m_prototype = nullptr;
    JS_Prototypes.function = prototype;
    JS_AddObjectProperty(prototype, "toString", JS_NewBuiltinFunction(JS_Function_ToString, 0), PROPERTY_HIDDEN);
    JS_AddObjectProperty(prototype, "apply", JS_NewBuiltinFunction(JS_Function_Apply, 1), PROPERTY_HIDDEN);
    JS_AddObjectProperty(prototype, "call", JS_NewBuiltinFunction(JS_Function_Call, 1), PROPERTY_HIDDEN);
    JS_AddObjectProperty(prototype, "bind", JS_NewBuiltinFunction(JS_Function_Bind, 1), PROPERTY_HIDDEN);
    // JS_Function_Construct is passed both as the body and as the constructing body, so Function()
    // and new Function() both leave the result alone.
    CScriptRef* constructor = JS_NewBuiltinFunction(JS_Function_Construct, 0, JS_Function_Construct);
    JS_AddObjectProperty(prototype, "constructor", constructor, 0);
    // The constructor's reserved slot 0 points back to the prototype as a hidden value.
    JS_SetReservedSlot(constructor, 0, prototype, PROPERTY_HIDDEN);
    // With no global object yet, "Function" is not stored anywhere.
    if (Variable_GlobalObject != nullptr)
        JS_AddObjectProperty(Variable_GlobalObject, "Function", constructor, 0);
}
