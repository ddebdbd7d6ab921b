#include "runner/core/ScriptRuntime.h"

// The `JS_*` calls answer as a runner without the interpreter's object
// runtime: no property is found and nothing is callable.

void JS_GetProperty(VXObjectBase*, RValue*, const char*) {}

bool JS_IsCallable(const RValue*) { return false; }

bool JS_IsFunctionObject(const VXObjectBase*) { return false; }

void JS_CallValue(VXObjectBase*, RValue*, const RValue*, int, RValue*) {}

// Objects come from the object base once it has installed its makers.
ScriptObjectHookTable ScriptObjects = {};

VXObjectBase* VXObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool withSlotArray)
{
    return ScriptObjects.Alloc != nullptr ? ScriptObjects.Alloc(slotCount, defaultKind, withSlotArray)
                                          : nullptr;
}

VXObjectBase* CScriptRef_Create(int32_t slotCount, uint32_t defaultKind)
{
    return ScriptObjects.CreateScriptRef != nullptr ? ScriptObjects.CreateScriptRef(slotCount, defaultKind)
                                                    : nullptr;
}

namespace {
int32_t g_instanceSlotCount = 0;
}  // namespace

int32_t ScriptRuntime_InstanceSlotCount() { return g_instanceSlotCount; }
void ScriptRuntime_SetInstanceSlotCount(int32_t count) { g_instanceSlotCount = count > 0 ? count : 0; }

int32_t VXObjectBase_GetVisitStamp(const VXObjectBase* object)
{
    return ScriptObjects.GetVisitStamp != nullptr ? ScriptObjects.GetVisitStamp(object) : 0;
}

void VXObjectBase_SetVisitStamp(VXObjectBase* object, int32_t stamp)
{
    if (ScriptObjects.SetVisitStamp != nullptr)
        ScriptObjects.SetVisitStamp(object, stamp);
}
