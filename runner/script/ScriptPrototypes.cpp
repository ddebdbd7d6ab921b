#include "runner/script/ScriptPrototypes.h"

#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/ForInIteration.h"
#include "runner/script/FunctionObject.h"
#include "runner/script/GlobalFunctions.h"
#include "runner/script/ObjectConstructor.h"
#include "runner/script/RegExpObject.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptAccessors.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/StringObject.h"

ScriptPrototypes JS_Prototypes;

namespace {

bool g_standardObjectsWanted = false;

// The prototypes the other standard objects' steps have not taken over yet.
VXObjectBase* NewPrototype(const char* className)
{
    VXObjectBase* object = JS_NewPlainObject();
    object->m_className = className;
    return object;
}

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
    // One call per standard object, in this order: each step takes the
    // prototypes the earlier ones left. The Function prototype comes first
    // and gets its own prototype from the Object step.
    JS_CreateFunctionObject();
    JS_CreateGlobalFunctions();
    JS_CreateObjectObject();
    JS_CreateArrayObject();
    JS_CreateStringObject();
    // Math
    JS_CreateBooleanObject();
    JS_CreateErrorTypes();
    JS_Prototypes.number = NewPrototype("Number");  // until Number has its own step
    // Date
    JS_CreateRegExpObject();
    // JSON
}

bool JS_BuildWantedStandardObjects()
{
    if (g_standardObjectsWanted)
        JS_BuildStandardObjects();
    return JS_RuntimeReady();
}

void JS_CreateStandardObjects()
{
    // The header is read before the variable chunk sizes the name table
    // that property slots index: the objects are built after the load.
    g_standardObjectsWanted = true;
}

void ScriptRuntime_AppendRoots(std::vector<VXObjectBase*>* roots)
{
    const ScriptPrototypes& p = JS_Prototypes;
    VXObjectBase* const held[] = {p.object,      p.function,         p.boolean,   p.number,         p.string,
                                  p.error,       p.evalError,        p.rangeError, p.referenceError, p.syntaxError,
                                  p.typeError,   p.uriError,         p.booleanConstructor, p.array,
                                  p.arrayConstructor, p.arrayLength, p.regExp,    p.engineScope};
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
