/*
 * Implements the Object constructor, its static functions and Object.prototype. The static
 * functions take their target from the first argument through RequiredObject, which throws a
 * TypeError for anything that is not an object. Property names go through F_JS_ToString. Own names
 * are listed by CPropertyIterator under an attribute mask, and each property is read through
 * JS_CallGetHook as a value whose flags carry its attributes. Redefinitions go through
 * JS_DefineOwnProperty or JS_DefaultDefineOwnProperty, and a JS_DEFINE_THROW answer becomes a
 * TypeError. JS_CreateObjectObject links Function.prototype to Object.prototype only if that
 * prototype already exists.
 */
#include "runner/script/ObjectConstructor.h"

#include <string>
#include <utility>
#include <vector>

#include "runner/core/GCContext.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/PropertyDescriptor.h"
#include "runner/script/PropertyIterator.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"

namespace {

// Setting flags to 0 clears whatever attribute bits the old value carried.
void AnswerObject(RValue* result, VXObjectBase* object)
{
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = object;
    result->flags = 0;
}

void AnswerNumber(RValue* result, double number)
{
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = number;
}

// The first argument's object, or null after throwing the TypeError every
// Object function gives a non-object.
VXObjectBase* RequiredObject(int argc, const RValue* args)
{
    // A value of object kind whose pointer is null also counts as no object.
    if (argc > 0 && Value_Kind(&args[0]) == VALUE_OBJECT && args[0].pObject != nullptr)
        return args[0].pObject;
    JS_ThrowTypeError("NoMessage");
    return nullptr;
}

// The text of a property-name argument; false after a throw (or with an
// exception pending from a conversion).
bool NameArgument(int argc, const RValue* args, int index, const char* refusal, std::string* name)
{
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    RValue text;
    // A missing argument converts as undefined.
    const int status = F_JS_ToString(&text, index < argc ? &args[index] : &undefined);
    // Status 0 is a finished conversion and status 1 a failure that throws `refusal`. Any other
    // status throws nothing new and leaves the pending exception in place.
    if (status == 0) {
        const char* chars = Value_GetCString(&text);
        *name = chars != nullptr ? chars : "";
    } else if (status == 1) {
        JS_ThrowTypeError(refusal);
    }
    Value_Release(&text);
    return status == 0;
}

// Mask 0 lists every own name, and PROPERTY_ENUMERABLE lists only the enumerable ones. Names are
// copied into std::string before any caller changes a property.
std::vector<std::string> OwnNames(VXObjectBase* object, uint32_t mask)
{
    std::vector<std::string> names;
    CPropertyIterator iterator(object, mask);
    RValue name;
    while (iterator.Next(&name)) {
        const char* text = Value_GetCString(&name);
        names.emplace_back(text != nullptr ? text : "");
    }
    Value_Release(&name);
    return names;
}

void NamesArray(RValue* result, VXObjectBase* object, uint32_t mask)
{
    const std::vector<std::string> names = OwnNames(object, mask);
    // The values are handed to JS_ArrayFromValues and then released here.
    std::vector<RValue> values(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        Value_SetString(&values[i], names[i].c_str());
    JS_ArrayFromValues(result, int32_t(values.size()), values.data());
    for (RValue& value : values)
        Value_Release(&value);
}

// Takes `lose` from every own property's attributes, then makes the object
// inextensible; a refused redefinition throws and leaves it extensible.
void RestrictAll(RValue* result, int argc, RValue* args, uint32_t lose)
{
    VXObjectBase* object = RequiredObject(argc, args);
    if (object == nullptr)
        return;
    // Every own property, enumerable or not, is read with its attributes, loses the `lose` bits
    // and is redefined. For example, freeze clears configurable and writable, so a writable,
    // configurable property becomes read-only and fixed.
    for (const std::string& name : OwnNames(object, 0)) {
        RValue property;
        JS_CallGetHook(object, &property, name.c_str());
        property.flags &= ~lose;
        const int answer = JS_DefaultDefineOwnProperty(object, name.c_str(), &property, true);
        Value_Release(&property);
        if (answer == JS_DEFINE_THROW) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    // Extensibility is cleared only after every redefinition has succeeded.
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    AnswerObject(result, object);
}

// isSealed and isFrozen look at the enumerable own properties only.
void TestRestricted(RValue* result, int argc, RValue* args, bool frozen)
{
    VXObjectBase* object = RequiredObject(argc, args);
    if (object == nullptr)
        return;
    bool answer = true;
    // True needs every enumerable own property to be non-configurable (and, for frozen, none to be
    // a writable data property), and the object to be inextensible. An inextensible object with no
    // enumerable properties is both sealed and frozen.
    for (const std::string& name : OwnNames(object, PROPERTY_ENUMERABLE)) {
        RValue property;
        JS_CallGetHook(object, &property, name.c_str());
        // Accessor properties count as not writable, whatever their flags say.
        const bool writableData = !JS_IsAccessorValue(&property) && (property.flags & PROPERTY_WRITABLE) != 0;
        if ((property.flags & PROPERTY_CONFIGURABLE) != 0 || (frozen && writableData))
            answer = false;
        Value_Release(&property);
        if (!answer)
            break;
    }
    Value_SetBool(result, answer && !object->IsExtensible());
}

void AddFunction(VXObjectBase* holder, const char* name, ScriptRefNativeFn body, int32_t length)
{
    JS_AddObjectProperty(holder, name, JS_NewBuiltinFunction(body, length), PROPERTY_HIDDEN);
}

}  // namespace

void JS_Object_Call(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    // Object(v) with undefined, null or no argument makes a new plain object. Anything else goes
    // through JS_ObjectCtor_ToObject, and an answer of 1 throws.
    const uint32_t kind = argc > 0 ? Value_Kind(&args[0]) : VALUE_UNDEFINED;
    if (kind != VALUE_UNDEFINED && kind != VALUE_NULL) {
        if (JS_ObjectCtor_ToObject(result, argc, &args[0]) == 1)
            JS_ThrowTypeError("NoMessage");
        return;
    }
    AnswerObject(result, JS_NewPlainObject());
}

void JS_Object_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    const uint32_t kind = argc > 0 ? Value_Kind(&args[0]) : VALUE_UNDEFINED;
    // Primitive kinds are wrapped by F_JS_ToObject, and an object argument is answered as itself.
    // Every other kind, null and undefined included, gives a new plain object.
    if (kind == VALUE_NUMBER || kind == VALUE_STRING || kind == VALUE_INT32 || kind == VALUE_INT64 ||
        kind == VALUE_BOOL) {
        if (F_JS_ToObject(result, &args[0]) == 1)
            JS_ThrowTypeError("Could not convert argument to new Object");
        return;
    }
    if (kind == VALUE_OBJECT && args[0].pObject != nullptr) {
        AnswerObject(result, args[0].pObject);
        return;
    }
    AnswerObject(result, JS_NewPlainObject());
}

void JS_Object_GetPrototypeOf(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    VXObjectBase* object = RequiredObject(argc, args);
    if (object == nullptr)
        return;
    // An object without a prototype answers null.
    if (object->m_prototype != nullptr) {
        AnswerObject(result, object->m_prototype);
        return;
    }
    Value_Release(result);
    result->kind = VALUE_NULL;
}

void JS_Object_GetOwnPropertyDescriptor(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    VXObjectBase* object = RequiredObject(argc, args);
    std::string name;
    if (object == nullptr || !NameArgument(argc, args, 1, "Could not convert property name to a string", &name))
        return;
    RValue property;
    // The property is read with its attributes, and JS_FromPropertyDescriptor turns it into the
    // descriptor object.
    JS_CallGetHook(object, &property, name.c_str());
    JS_FromPropertyDescriptor(result, &property);
    Value_Release(&property);
}

void JS_Object_GetOwnPropertyNames(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    if (VXObjectBase* object = RequiredObject(argc, args))
        NamesArray(result, object, 0);
}

void JS_Object_Keys(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    if (VXObjectBase* object = RequiredObject(argc, args))
        NamesArray(result, object, PROPERTY_ENUMERABLE);
}

void JS_Object_Create(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args)
{
    // No argument reads as unset and throws, like every non-object other than null.
    const uint32_t kind = argc > 0 ? Value_Kind(&args[0]) : VALUE_UNSET;
    const bool isObject = kind == VALUE_OBJECT && args[0].pObject != nullptr;
    if (!isObject && kind != VALUE_NULL) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    VXObjectBase* made = JS_NewPlainObject();
    // A null argument gives an object with no prototype.
    made->m_prototype = isObject ? args[0].pObject : nullptr;
    if (made->m_prototype != nullptr)
        GC_WriteBarrier(made, made->m_prototype);
    AnswerObject(result, made);
    // `result` already holds the new object, so it keeps that object even if a definition throws.
    // The properties go through defineProperties with the new object as its first argument, so the
    // same checks and throws apply.
    if (argc >= 2) {
        RValue pair[2];
        pair[0].kind = VALUE_OBJECT;
        pair[0].pObject = made;
        pair[1] = args[1];
        RValue ignored;
        JS_Object_DefineProperties(&ignored, self, other, 2, pair);
        Value_Release(&ignored);
        Value_Release(&pair[1]);
    }
}

void JS_Object_DefineProperty(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    VXObjectBase* object = RequiredObject(argc, args);
    std::string name;
    if (object == nullptr || !NameArgument(argc, args, 1, "NoMessage", &name))
        return;
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    RValue descriptor;
    // A missing descriptor converts as undefined, and a conversion that fails throws a TypeError.
    if (JS_ToPropertyDescriptor(&descriptor, argc > 2 ? &args[2] : &undefined) != 0) {
        Value_Release(&descriptor);
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // Passing true asks JS_DefineOwnProperty to report a refusal, which becomes a TypeError here.
    const int answer = JS_DefineOwnProperty(object, name.c_str(), &descriptor, true);
    Value_Release(&descriptor);
    if (answer == JS_DEFINE_THROW) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    AnswerObject(result, object);
}

void JS_Object_DefineProperties(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    VXObjectBase* object = RequiredObject(argc, args);
    if (object == nullptr)
        return;
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    RValue list;
    // The second argument must end up as an object; anything else throws a TypeError.
    if (F_JS_ToObjectNoWrap(&list, argc > 1 ? &args[1] : &undefined) != 0 || Value_Kind(&list) != VALUE_OBJECT) {
        Value_Release(&list);
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // Every descriptor is read and checked before the first is defined.
    std::vector<std::pair<std::string, RValue>> pairs;
    bool valid = true;
    for (std::string& name : OwnNames(list.pObject, PROPERTY_ENUMERABLE)) {
        RValue member;
        JS_GetPropertyValue(list.pObject, &member, name.c_str());
        // Members that read as unset are skipped.
        if (Value_Kind(&member) != VALUE_UNSET) {
            RValue descriptor;
            // A descriptor that fails to convert, or that leaves an exception unwinding, stops the
            // reading. It is still stored, so the loop below releases it.
            valid = JS_ToPropertyDescriptor(&descriptor, &member) == 0 && !JS_ExceptionUnwinding();
            pairs.emplace_back(std::move(name), descriptor);
        }
        Value_Release(&member);
        if (!valid)
            break;
    }
    Value_Release(&list);
    // Those defined before a refused one stay defined.
    for (auto& [name, descriptor] : pairs) {
        // After the first refusal the remaining descriptors are only released, not defined. For
        // example, if a, b and c are given and b is refused, c is never defined.
        if (valid && JS_DefineOwnProperty(object, name.c_str(), &descriptor, true) == JS_DEFINE_THROW)
            valid = false;
        Value_Release(&descriptor);
    }
    if (!valid) {
        // An exception already unwinding from a conversion is kept instead of being replaced by a
        // TypeError.
        if (!JS_ExceptionUnwinding())
            JS_ThrowTypeError("NoMessage");
        return;
    }
    AnswerObject(result, object);
}

void JS_Object_Seal(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    RestrictAll(result, argc, args, PROPERTY_CONFIGURABLE);
}

void JS_Object_Freeze(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    RestrictAll(result, argc, args, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
}

void JS_Object_PreventExtensions(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    if (VXObjectBase* object = RequiredObject(argc, args)) {
        // Only the extensible flag changes; the attributes of existing properties stay as they
        // were.
        object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
        AnswerObject(result, object);
    }
}

void JS_Object_IsSealed(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    TestRestricted(result, argc, args, false);
}

void JS_Object_IsFrozen(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    TestRestricted(result, argc, args, true);
}

void JS_Object_IsExtensible(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    if (VXObjectBase* object = RequiredObject(argc, args))
        Value_SetBool(result, object->IsExtensible());
}

void JS_ObjectProto_ToString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    // Example: an object with class name "Number" gives "[object Number]", and a null self gives
    // "[object ]".
    const std::string text =
        std::string("[object ") + (self != nullptr && self->m_className != nullptr ? self->m_className : "") + "]";
    Value_SetString(result, text.c_str());
}

void JS_ObjectProto_ToLocaleString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    RValue method;
    // Calls self's own "toString" with no arguments. A null self, or a value that is not a
    // function, throws a TypeError.
    if (self != nullptr)
        JS_GetProperty(self, &method, "toString");
    CScriptRef* function = JS_FunctionOf(&method);
    Value_Release(&method);
    if (function == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_CallFunctionObject(self, result, function, 0, nullptr);
}

void JS_ObjectProto_ValueOf(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (self != nullptr)
        AnswerObject(result, self);
}

void JS_ObjectProto_HasOwnProperty(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string name;
    if (!NameArgument(argc, args, 0, "Could not convert property name to a string", &name))
        return;
    bool hookFound = false;
    // Without a get-own hook on self or on any of its prototypes, the answer is false and no
    // lookup is made.
    for (VXObjectBase* at = self; at != nullptr && !hookFound; at = at->m_prototype)
        hookFound = at->m_getOwnHook != nullptr;
    RValue property;
    if (hookFound)
        JS_CallGetHook(self, &property, name.c_str());
    // An own property holding undefined counts as present.
    Value_SetBool(result, hookFound && Value_Kind(&property) != VALUE_UNSET);
    Value_Release(&property);
}

void JS_ObjectProto_IsPrototypeOf(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    if (argc < 1 || Value_Kind(&args[0]) != VALUE_OBJECT || args[0].pObject == nullptr) {
        AnswerNumber(result, 0.0);
        return;
    }
    bool found = false;
    // The walk starts at the argument's prototype, so an object is never a prototype of itself.
    for (VXObjectBase* at = args[0].pObject->m_prototype; at != nullptr && !found; at = at->m_prototype)
        found = at == self;
    Value_SetBool(result, found);
}

void JS_ObjectProto_PropertyIsEnumerable(RValue* result, VXObjectBase* self, VXObjectBase*, int argc,
                                         RValue* args)
{
    std::string name;
    if (!NameArgument(argc, args, 0, "Could not convert property name to a string", &name))
        return;
    RValue property;
    if (self != nullptr)
        JS_CallGetHook(self, &property, name.c_str());
    const uint32_t kind = Value_Kind(&property);
    // A property that reads as undefined counts as not enumerable, whatever its flags say. The
    // answer is the number 1 or 0.
    const bool enumerable =
        kind != VALUE_UNSET && kind != VALUE_UNDEFINED && (property.flags & PROPERTY_ENUMERABLE) != 0;
    Value_Release(&property);
    AnswerNumber(result, enumerable ? 1.0 : 0.0);
}

void JS_CreateObjectObject()
{
    VXObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "[[Object]]";
    // Object.prototype ends every prototype chain, so its own prototype is null.
    prototype->m_prototype = nullptr;
    JS_Prototypes.object = prototype;
    // Length 1. JS_Object_Call handles plain calls and JS_Object_Construct handles new.
    CScriptRef* constructor = JS_NewBuiltinFunction(JS_Object_Call, 1, JS_Object_Construct);
    JS_AddObjectProperty(prototype, "constructor", constructor, PROPERTY_HIDDEN);
    AddFunction(prototype, "toString", JS_ObjectProto_ToString, 0);
    AddFunction(prototype, "toLocaleString", JS_ObjectProto_ToLocaleString, 0);
    AddFunction(prototype, "valueOf", JS_ObjectProto_ValueOf, 0);
    AddFunction(prototype, "hasOwnProperty", JS_ObjectProto_HasOwnProperty, 0);
    AddFunction(prototype, "isPrototypeOf", JS_ObjectProto_IsPrototypeOf, 0);
    AddFunction(prototype, "propertyIsEnumerable", JS_ObjectProto_PropertyIsEnumerable, 0);
    // Reserved slot 0 of the constructor holds the prototype, stored with hidden attributes.
    JS_SetReservedSlot(constructor, 0, prototype, PROPERTY_HIDDEN);
    struct Entry {
        const char* name;
        ScriptRefNativeFn body;
        int32_t length;
    };
    // The static functions with their lengths, each added hidden to the constructor.
    static constexpr Entry kFunctions[] = {
        {"getPrototypeOf", JS_Object_GetPrototypeOf, 1},
        {"getOwnPropertyDescriptor", JS_Object_GetOwnPropertyDescriptor, 2},
        {"getOwnPropertyNames", JS_Object_GetOwnPropertyNames, 1},
        {"create", JS_Object_Create, 2},
        {"defineProperty", JS_Object_DefineProperty, 3},
        {"defineProperties", JS_Object_DefineProperties, 2},
        {"seal", JS_Object_Seal, 1},
        {"freeze", JS_Object_Freeze, 1},
        {"preventExtensions", JS_Object_PreventExtensions, 1},
        {"isSealed", JS_Object_IsSealed, 1},
        {"isFrozen", JS_Object_IsFrozen, 1},
        {"isExtensible", JS_Object_IsExtensible, 1},
        {"keys", JS_Object_Keys, 1},
    };
    for (const Entry& entry : kFunctions)
        AddFunction(constructor, entry.name, entry.body, entry.length);
    if (Variable_GlobalObject != nullptr)
        JS_AddObjectProperty(Variable_GlobalObject, "Object", constructor, 0);
    // Function.prototype, made first, gets its prototype now.
    if (VXObjectBase* functions = JS_Prototypes.function) {
        functions->m_prototype = prototype;
        GC_WriteBarrier(functions, prototype);
    }
}
