#include "runner/script/GlobalFunctions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Constants.h"
#include "runner/core/GCContext.h"
#include "runner/core/ScriptNumber.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/ScriptRef.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/NumberText.h"
#include "runner/script/ResourceObject.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"

namespace {

void AnswerParsed(RValue* result, double number)
{
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = number;
}

// ToNumber of the first argument; what cannot be converted counts as +0.
double FirstAsNumber(int argc, const RValue* args)
{
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    RValue number;
    const int status = F_JS_ToNumber(&number, argc > 0 ? &args[0] : &undefined);
    const double x = status == 0 && Value_Kind(&number) == VALUE_NUMBER ? number.val : 0.0;
    Value_Release(&number);
    return x;
}

// The parse functions skip tab, line feed, form feed, carriage return and
// space; the vertical tab is not white space to them.
bool IsParseSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// ToString of the first argument into `text`; false after a throw or with
// an exception pending.
bool FirstAsText(const RValue* first, const char* refusal, RValue* text)
{
    const int status = F_JS_ToString(text, first);
    if (status == 1)
        JS_ThrowTypeError(refusal);
    return status == 0;
}

void AddGlobalFunction(VXObjectBase* global, const char* name, ScriptRefNativeFn body)
{
    JS_AddObjectProperty(global, name, JS_NewBuiltinFunction(body, 0), PROPERTY_HIDDEN);
}

// A built-in of the engine's table as a function object. Built-ins take
// (result, self, other, argc, args) as native bodies do, the result by
// reference at the result pointer's address and an instance at its
// object's, so the entry serves as the body.
CScriptRef* WrapEngineBuiltin(BuiltinFunctionPtr function, int32_t argc)
{
    using AnyFunction = void (*)();
    return JS_NewBuiltinFunction(reinterpret_cast<ScriptRefNativeFn>(reinterpret_cast<AnyFunction>(function)),
                                 argc);
}

// Stores `value` as `object`'s own enumerable property, replacing an
// earlier one of the same name.
void StoreEnumerable(VXObjectBase* object, const char* name, const RValue* value)
{
    GCContextScope owner(object);
    RValue* place = object->GetVarByName(name);
    if (place == nullptr)
        return;
    *place = *value;
    place->flags = PROPERTY_ENUMERABLE;
}

// The engine's built-in global variables (score, room, ...) as enumerable
// accessor properties of `object`; with `keepExisting` a name `object`
// already holds keeps its property.
void AddBuiltInGlobalAccessors(VXObjectBase* object, bool keepExisting)
{
    RValue value;
    for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) {
        const BuiltinVariable* variable = Variable_BuiltIn_Get(i);
        if (variable == nullptr || !Variable_IsBuiltInGlobalName(variable->name) ||
            (keepExisting && object->HasVariable(variable->name)))
            continue;
        value.kind = VALUE_OBJECT;
        value.pObject = JS_CreateAccessor(variable->getter, variable->setter);
        StoreEnumerable(object, variable->name, &value);
    }
}

VXObjectBase* MakeEngineScope()
{
    VXObjectBase* scope = JS_NewPlainObject();
    RValue value;
    for (int32_t i = 0; i < Function_Count; ++i) {
        const char* name = nullptr;
        BuiltinFunctionPtr function = nullptr;
        int32_t argc = 0;
        Function_GetEntry(i, &name, &function, &argc);
        if (name == nullptr || name[0] == '\0' || function == nullptr)
            continue;
        value.kind = VALUE_OBJECT;
        value.pObject = WrapEngineBuiltin(function, argc);
        StoreEnumerable(scope, name, &value);
    }
    for (int32_t i = 0; i < Code_Constant_Count(); ++i) {
        const char* name = Code_Constant_NameAt(i);
        const RValue* constant = Code_Constant_ValueAt(i);
        if (name == nullptr || constant == nullptr || std::strcmp(name, "global") == 0)
            continue;
        StoreEnumerable(scope, name, constant);
    }
    AddBuiltInGlobalAccessors(scope, false);
    return scope;
}

}  // namespace

void JS_Global_IsNaN(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    Value_SetBool(result, std::isnan(FirstAsNumber(argc, args)));
}

void JS_Global_IsFinite(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    Value_SetBool(result, std::isfinite(FirstAsNumber(argc, args)));
}

void JS_Global_ParseInt(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (argc < 1) {
        AnswerParsed(result, nan);
        return;
    }
    RValue text;
    if (!FirstAsText(&args[0], "parseInt expects a string as the first argument", &text)) {
        Value_Release(&text);
        return;
    }
    const char* at = Value_GetCString(&text);
    if (at == nullptr)
        at = "";
    while (IsParseSpace(*at))
        ++at;
    const double sign = *at == '-' ? -1.0 : 1.0;
    if (*at == '-' || *at == '+')
        ++at;
    RValue radixValue;
    int32_t radix = 0;
    const int status = argc > 1 ? F_JS_ToInt32(&radixValue, &args[1]) : 0;
    if (argc > 1 && status == 0)
        radix = int32_t(Value_ToReal(&radixValue));
    Value_Release(&radixValue);
    if (status == 2) {
        Value_Release(&text);
        return;
    }
    const bool hexPrefix = at[0] == '0' && (at[1] == 'x' || at[1] == 'X');
    if (radix == 0) {
        radix = 10;
        if (hexPrefix) {
            radix = 16;
            at += 2;
        }
    } else if (radix < 2 || radix > 36) {
        radix = 0;
    } else if (radix == 16 && hexPrefix) {
        at += 2;
    }
    if (radix == 0 || !JS_IsDigitOfRadix(*at, radix)) {
        Value_Release(&text);
        AnswerParsed(result, nan);
        return;
    }
    double value = 0.0;
    for (; JS_IsDigitOfRadix(*at, radix); ++at)
        value = value * radix + JS_DigitValue(*at, radix);
    Value_Release(&text);
    AnswerParsed(result, sign * value);
}

void JS_Global_ParseFloat(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (argc < 1) {
        AnswerParsed(result, nan);
        return;
    }
    RValue text;
    if (!FirstAsText(&args[0], "parseFloat expects a string as the first argument", &text)) {
        Value_Release(&text);
        return;
    }
    const char* start = Value_GetCString(&text);
    if (start == nullptr)
        start = "";
    while (IsParseSpace(*start))
        ++start;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(start, &end);
    const bool overflow = errno == ERANGE && std::isinf(value);
    Value_Release(&text);
    AnswerParsed(result, end == start || overflow ? nan : value);
}

void JS_UnimplementedFunction(RValue*, VXObjectBase*, VXObjectBase*, int, RValue*)
{
    JS_ThrowReferenceError("unimplemented function");
}

void JS_CreateGlobalFunctions()
{
    VXObjectBase* global = Variable_GlobalObject;
    if (global == nullptr)
        return;
    global->m_className = "Object";
    global->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    global->m_getOwnHook = JS_DefaultGetOwnProperty;
    global->m_deleteHook = JS_DefaultDeleteProperty;
    global->m_defineHook = JS_DefaultDefineOwnProperty;
    global->m_prototype = JS_Prototypes.object;
    if (global->m_prototype != nullptr)
        GC_WriteBarrier(global, global->m_prototype);
    RValue value;
    value.kind = VALUE_UNDEFINED;
    JS_AddProperty(global, "undefined", &value, 0);
    // The quiet NaN with every exponent and fraction bit set and the sign
    // clear.
    value.kind = VALUE_NUMBER;
    value.v64 = 0x7FFFFFFFFFFFFFFFll;
    JS_AddProperty(global, "NaN", &value, 0);
    value.val = std::numeric_limits<double>::infinity();
    JS_AddProperty(global, "Infinity", &value, 0);
    AddGlobalFunction(global, "isNaN", JS_Global_IsNaN);
    AddGlobalFunction(global, "isFinite", JS_Global_IsFinite);
    AddGlobalFunction(global, "parseInt", JS_Global_ParseInt);
    AddGlobalFunction(global, "parseFloat", JS_Global_ParseFloat);
    AddGlobalFunction(global, "decodeURI", JS_UnimplementedFunction);
    AddGlobalFunction(global, "decodeURIComponent", JS_UnimplementedFunction);
    AddGlobalFunction(global, "encodeURI", JS_UnimplementedFunction);
    AddGlobalFunction(global, "encodeURIComponent", JS_UnimplementedFunction);
    VXObjectBase* engineScope = MakeEngineScope();
    JS_Prototypes.engineScope = engineScope;
    JS_AddObjectProperty(global, "kw", engineScope, PROPERTY_ENUMERABLE);
    JS_AddObjectProperty(global, "global", global, PROPERTY_ENUMERABLE);
    // The global scope carries the built-in globals too, so that a write
    // of one through the global object (global.score, or score at global
    // scope) runs the engine's setter rather than making a plain property
    // that hides it.
    AddBuiltInGlobalAccessors(global, true);
    // Names the global scope chain does not hold are looked up on the
    // engine scope object.
    if (VXObjectBase* head = Variable_ScopeHead) {
        head->m_outerScope = engineScope;
        GC_WriteBarrier(head, engineScope);
    }
    engineScope->m_outerScope = nullptr;
}

void JS_CreateErrorTypes()
{
    ScriptPrototypes& p = JS_Prototypes;
    p.errorConstructors[0] = JS_MakeErrorType("Error", JS_Error_Construct, &p.error, p.object);
    p.errorConstructors[1] = JS_MakeErrorType("EvalError", JS_EvalError_Construct, &p.evalError, p.error);
    p.errorConstructors[2] = JS_MakeErrorType("RangeError", JS_RangeError_Construct, &p.rangeError, p.error);
    p.errorConstructors[3] =
        JS_MakeErrorType("ReferenceError", JS_ReferenceError_Construct, &p.referenceError, p.error);
    p.errorConstructors[4] = JS_MakeErrorType("SyntaxError", JS_SyntaxError_Construct, &p.syntaxError, p.error);
    p.errorConstructors[5] = JS_MakeErrorType("TypeError", JS_TypeError_Construct, &p.typeError, p.error);
    p.errorConstructors[6] = JS_MakeErrorType("URIError", JS_URIError_Construct, &p.uriError, p.error);
    static constexpr const char* kNames[] = {"Error",          "EvalError",   "RangeError", "ReferenceError",
                                             "SyntaxError",    "TypeError",   "URIError"};
    if (Variable_GlobalObject == nullptr)
        return;
    for (int i = 0; i < 7; ++i)
        JS_AddObjectProperty(Variable_GlobalObject, kNames[i], p.errorConstructors[i], 0);
}
