#include "runner/script/ScriptPrototypes.h"

#include "runner/core/GarbageCollector.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/DateObject.h"
#include "runner/script/ForInIteration.h"
#include "runner/script/JsonObject.h"
#include "runner/script/MathObject.h"
#include "runner/script/NumberObject.h"
#include "runner/script/RegExpObject.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptAccessors.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/StringObject.h"

ScriptPrototypes JS_Prototypes;

namespace {

bool g_standardObjectsWanted = false;

// A prototype object of the runtime: no prototype of its own unless given,
// the default hooks.
VXObjectBase* NewPrototype(const char* className, VXObjectBase* parent)
{
    VXObjectBase* object = JS_NewPlainObject();
    object->m_className = className;
    object->m_prototype = parent;
    if (parent != nullptr)
        GC_WriteBarrier(object, parent);
    return object;
}

// Nothing runs: the body of Function.prototype.
void EmptyFunction(RValue*, VXObjectBase*, VXObjectBase*, int, RValue*) {}

void AppendObject(VXObjectBase* object, std::vector<VXObjectBase*>* roots)
{
    if (object != nullptr)
        roots->push_back(object);
}

}  // namespace

bool JS_RuntimeReady() { return JS_Prototypes.object != nullptr; }

void JS_BuildStandardObjects()
{
    if (JS_RuntimeReady())
        return;
    JS_Prototypes.object = NewPrototype("[[Object]]", nullptr);
    // Function.prototype is itself a function that does nothing.
    CScriptRef* functionPrototype = JS_NewBuiltinFunction(EmptyFunction, 0);
    functionPrototype->m_className = "[[Function]]";
    functionPrototype->m_prototype = JS_Prototypes.object;
    GC_WriteBarrier(functionPrototype, JS_Prototypes.object);
    JS_Prototypes.function = functionPrototype;
    JS_CreateArrayObject();
    JS_CreateStringObject();
    JS_CreateMathObject();
    JS_CreateBooleanObject();
    ScriptPrototypes& p = JS_Prototypes;
    p.errorConstructors[0] = JS_MakeErrorType("Error", JS_Error_Construct, &p.error, p.object);
    p.errorConstructors[1] = JS_MakeErrorType("EvalError", JS_EvalError_Construct, &p.evalError, p.error);
    p.errorConstructors[2] = JS_MakeErrorType("RangeError", JS_RangeError_Construct, &p.rangeError, p.error);
    p.errorConstructors[3] =
        JS_MakeErrorType("ReferenceError", JS_ReferenceError_Construct, &p.referenceError, p.error);
    p.errorConstructors[4] = JS_MakeErrorType("SyntaxError", JS_SyntaxError_Construct, &p.syntaxError, p.error);
    p.errorConstructors[5] = JS_MakeErrorType("TypeError", JS_TypeError_Construct, &p.typeError, p.error);
    p.errorConstructors[6] = JS_MakeErrorType("URIError", JS_URIError_Construct, &p.uriError, p.error);
    JS_CreateNumberObject();
    JS_CreateDateObject();
    JS_CreateRegExpObject();
    JS_CreateJSONObject();
}

void JS_CreateStandardObjects()
{
    // The header is read before the variable chunk sizes the name table
    // that property slots index: the objects are built after the load.
    g_standardObjectsWanted = true;
}

void JS_CreateResourceObject()
{
    if (g_standardObjectsWanted)
        JS_BuildStandardObjects();
    // The resource object itself comes with the native accessors.
}

void ScriptRuntime_AppendRoots(std::vector<VXObjectBase*>* roots)
{
    const ScriptPrototypes& p = JS_Prototypes;
    VXObjectBase* const held[] = {p.object, p.function, p.boolean, p.number, p.string, p.error, p.evalError,
                                  p.rangeError, p.referenceError, p.syntaxError, p.typeError, p.uriError,
                                  p.booleanConstructor, p.array, p.arrayConstructor, p.arrayLength,
                                  p.date, p.regExp};
    for (VXObjectBase* object : held)
        AppendObject(object, roots);
    for (VXObjectBase* object : p.errorConstructors)
        AppendObject(object, roots);
    if (Value_Kind(&JS_Exception.pending) == VALUE_OBJECT)
        AppendObject(JS_Exception.pending.pObject, roots);
    ForIn_AppendLive(roots);
}

void ScriptRuntime_ForgetObjects()
{
    JS_Prototypes = ScriptPrototypes{};
    JS_ClearException();
    ForIn_EndAll();
    g_standardObjectsWanted = false;
}
