#include "runner/core/ScriptRuntime.h"

// The answers of a runner without the script object runtime. No object can
// exist, so nothing here ever receives a real one.

void JS_GetProperty(VXObjectBase*, RValue*, const char*) {}

bool JS_IsCallable(const RValue*) { return false; }

bool JS_IsFunctionObject(const VXObjectBase*) { return false; }

void JS_CallValue(VXObjectBase*, RValue*, const RValue*, int, RValue*) {}

// Without a collector there are no generations to keep apart.
void GC_WriteBarrier(VXObjectBase*, VXObjectBase*) {}

VXObjectBase* GCContext_Top() { return nullptr; }

VXObjectBase* VXObjectBase_Alloc(int32_t, uint32_t, bool) { return nullptr; }

VXObjectBase* CScriptRef_Create(int32_t, uint32_t) { return nullptr; }

int32_t ScriptRuntime_InstanceSlotCount() { return 0; }

int32_t VXObjectBase_GetVisitStamp(const VXObjectBase*) { return 0; }

void VXObjectBase_SetVisitStamp(VXObjectBase*, int32_t) {}
