#include "runner/script/ScriptPrototypes.h"

#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/DateObject.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/ForInIteration.h"
#include "runner/script/FunctionObject.h"
#include "runner/script/GlobalFunctions.h"
#include "runner/script/JsonObject.h"
#include "runner/script/MathObject.h"
#include "runner/script/NumberObject.h"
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
    JS_CreateMathObject();
    JS_CreateBooleanObject();
    JS_CreateErrorTypes();
    JS_CreateNumberObject();
    JS_CreateDateObject();
    JS_CreateRegExpObject();
    JS_CreateJSONObject();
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
                                  p.arrayConstructor, p.arrayLength, p.date,      p.regExp,         p.engineScope};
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
