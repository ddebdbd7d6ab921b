#include "runner/core/ScriptRuntime.h"

// The `JS_*` calls answer as a runner without the interpreter's object
// runtime: no property is found and nothing is callable.

void JS_GetProperty(VXObjectBase*, RValue*, const char*) {}

bool JS_IsCallable(const RValue*) { return false; }

bool JS_IsFunctionObject(const VXObjectBase*) { return false; }

void JS_CallValue(VXObjectBase*, RValue*, const RValue*, int, RValue*) {}

// Answers for the script object runtime, still to be built: it holds no objects to drop.
void ScriptRuntime_ForgetObjects() {}

namespace {
int32_t g_instanceSlotCount = 0;
}  // namespace

int32_t ScriptRuntime_InstanceSlotCount() { return g_instanceSlotCount; }
void ScriptRuntime_SetInstanceSlotCount(int32_t count) { g_instanceSlotCount = count > 0 ? count : 0; }
