#pragma once
// What the value layer needs of the script object runtime and its garbage
// collector, as one narrow set of calls.
//
// Until the interpreter's object runtime is built the `JS_*` calls answer
// as a runner that has none: no property is found and nothing is callable.
// Objects are made by the object base (runner/object/ObjectBase.cpp).

#include <cstdint>
#include <vector>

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
// [[DefaultValue]]: the primitive that the object's "valueOf" or
// "toString" answers, in the order the hint kind asks (VALUE_STRING: text
// first; a number kind: number first; anything else: by class). Status 0
// done, 1 no primitive, 2 a method threw.
int JS_Object_DefaultValue(VXObjectBase* object, RValue* out, uint32_t hintKind);
// True for an object value holding a script function object.
bool JS_IsCallable(const RValue* value);
// True for a script function or method object.
bool JS_IsFunctionObject(const VXObjectBase* object);
// Calls a callable value with `self` as the instance; its result goes to
// `result`.
// Status 1 when the value is no function, 2 when the call threw, else 0.
int JS_CallValue(VXObjectBase* self, RValue* result, const RValue* function, int argumentCount,
                 RValue* arguments);

// Called whenever an object reference is stored into `container` (null for
// engine-owned storage): records an old-to-young reference for the
// collector (runner/object/GarbageCollector.h).
void GC_WriteBarrier(VXObjectBase* container, VXObjectBase* stored);
// Generational collection on (the collector's switch, GarbageCollector.h).
bool GC_IsGenerational();
// The object whose storage is being written, or null (GCContext.h).
VXObjectBase* GCContext_Top();

// Appends every object the runtime holds outside objects (its prototypes,
// the pending exception, live for-in iterations): roots for the collector.
void ScriptRuntime_AppendRoots(std::vector<VXObjectBase*>* roots);

// Shut-down, once every object is freed: the runtime drops its global
// object, scope-chain head and cached objects.
void ScriptRuntime_ForgetObjects();

// A new empty plain object with `slotCount` variables of `defaultKind`,
// in the object table.
VXObjectBase* VXObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool withSlotArray);
// A new script function reference object built the same way.
VXObjectBase* CScriptRef_Create(int32_t slotCount, uint32_t defaultKind);
// Number of instance variables a new object is sized for: the game's
// instance-variable count once its variable tables are sized, 0 before.
int32_t ScriptRuntime_InstanceSlotCount();
void ScriptRuntime_SetInstanceSlotCount(int32_t count);

// The object's text-conversion mark.
int32_t VXObjectBase_GetVisitStamp(const VXObjectBase* object);
void VXObjectBase_SetVisitStamp(VXObjectBase* object, int32_t stamp);
