#pragma once
// What the value layer needs of the script object runtime and its garbage
// collector, as one narrow set of calls.
//
// Until the object runtime is present these answer as a runner that has
// none: no object is ever made, no property is found, nothing is callable,
// and the write barrier has nothing to record because no collector runs.

#include <cstdint>

struct RValue;
class VXObjectBase;

// Root of every engine object that a pointer value can own: such a value
// deletes its object through this virtual destructor when released. The
// object runtime builds its object classes on this root.
class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
};

// Reads `name` through the object's get hook and prototype chain; `out`
// stays as it was (unset) when the property is absent.
void JS_GetProperty(VXObjectBase* object, RValue* out, const char* name);
// True for an object value holding a script function object.
bool JS_IsCallable(const RValue* value);
// True for a script function or method object.
bool JS_IsFunctionObject(const VXObjectBase* object);
// Calls a callable value with `self` as the instance; its result goes to
// `result`.
void JS_CallValue(VXObjectBase* self, RValue* result, const RValue* function, int argumentCount,
                  RValue* arguments);

// Called whenever an object reference is stored into `container` (null for
// engine-owned storage).
void GC_WriteBarrier(VXObjectBase* container, VXObjectBase* stored);
// The object whose storage is being written, or null.
VXObjectBase* GCContext_Top();

// A new empty plain object with `slotCount` variables of `defaultKind`;
// null while there is no object runtime.
VXObjectBase* VXObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool withSlotArray);
// A new script function reference object built the same way, or null.
VXObjectBase* CScriptRef_Create(int32_t slotCount, uint32_t defaultKind);
// Number of instance variables a new object is sized for.
int32_t ScriptRuntime_InstanceSlotCount();

// The object's text-conversion mark.
int32_t VXObjectBase_GetVisitStamp(const VXObjectBase* object);
void VXObjectBase_SetVisitStamp(VXObjectBase* object, int32_t stamp);
