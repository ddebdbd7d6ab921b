/*
 * Keeps the object runtime's call table and the slot count that new objects are made with. Each
 * wrapper checks its call and, when it is missing, answers as if nothing converts or is callable.
 */
#include "runner/core/ScriptRuntime.h"

#include "runner/core/GCObject.h"

// The calls of the narrow interface are the script object runtime's
// (runner/script/), given by start-up; this file keeps them and the size new
// objects are made with.

namespace {
int32_t g_instanceSlotCount = 0;
ScriptObjectCalls g_objectCalls;
}  // namespace

// The whole table is replaced. A partly filled one is accepted, and HasObjectCalls reports whether
// all four calls are set.
void ScriptRuntime_SetObjectCalls(const ScriptObjectCalls& calls) { g_objectCalls = calls; }

bool ScriptRuntime_HasObjectCalls()
{
    return g_objectCalls.getProperty != nullptr && g_objectCalls.defaultValue != nullptr &&
           g_objectCalls.isCallable != nullptr && g_objectCalls.callValue != nullptr;
}

void ScriptRuntime_GetProperty(VXObjectBase* object, RValue* out, const char* name)
{
    if (g_objectCalls.getProperty != nullptr)
        g_objectCalls.getProperty(object, out, name);
}

int ScriptRuntime_DefaultValue(VXObjectBase* object, RValue* out, uint32_t hintKind)
{
    // 1 is the no-primitive status, the same value as JS_CONVERT_FAILED.
    return g_objectCalls.defaultValue != nullptr ? g_objectCalls.defaultValue(object, out, hintKind) : 1;
}

bool ScriptRuntime_IsCallable(const RValue* value)
{
    return g_objectCalls.isCallable != nullptr && g_objectCalls.isCallable(value);
}

int ScriptRuntime_CallValue(VXObjectBase* self, RValue* result, const RValue* function, int argumentCount,
                            RValue* arguments)
{
    if (g_objectCalls.callValue == nullptr)
        return 1;
    return g_objectCalls.callValue(self, result, function, argumentCount, arguments);
}

bool JS_IsFunctionObject(const VXObjectBase* object)
{
    // The kind is read from the object's collector header.
    return object != nullptr && GC_Header(object)->m_objectKind == OBJECT_KIND_SCRIPTREF;
}

int32_t ScriptRuntime_InstanceSlotCount() { return g_instanceSlotCount; }
// Negative counts become 0.
void ScriptRuntime_SetInstanceSlotCount(int32_t count) { g_instanceSlotCount = count > 0 ? count : 0; }

int32_t VXObjectBase_GetVisitStamp(const VXObjectBase* object) { return GC_Header(object)->m_visitStamp; }
void VXObjectBase_SetVisitStamp(VXObjectBase* object, int32_t stamp) { GC_Header(object)->m_visitStamp = stamp; }
