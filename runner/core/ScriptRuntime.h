#pragma once
// What the value layer needs of the script object runtime, as one narrow
// set of calls. Objects are made by the object base
// (runner/object/ObjectBase.h) and collected by the collector
// (runner/object/GarbageCollector.h).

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

// The script object runtime's calls that a value's conversions and calls
// make (runner/script/): start-up gives them once and checks it did.
struct ScriptObjectCalls {
    // Reads `name` through the object's get hook and prototype chain; `out`
    // stays as it was (unset) when the property is absent.
    void (*getProperty)(VXObjectBase* object, RValue* out, const char* name);
    // [[DefaultValue]]: the primitive that the object's "valueOf" or
    // "toString" answers, in the order the hint kind asks (VALUE_STRING:
    // text first; a number kind: number first; anything else: by class).
    // Status 0 done, 1 no primitive, 2 a method threw.
    int (*defaultValue)(VXObjectBase* object, RValue* out, uint32_t hintKind);
    // True for an object value holding a script function object.
    bool (*isCallable)(const RValue* value);
    // Calls a callable value with `self` as the instance; its result goes
    // to `result`. Status 1 when the value is no function, 2 when the call
    // threw, else 0.
    int (*callValue)(VXObjectBase* self, RValue* result, const RValue* function, int argumentCount,
                     RValue* arguments);
};
void ScriptRuntime_SetObjectCalls(const ScriptObjectCalls& calls);
// True when every call is given.
bool ScriptRuntime_HasObjectCalls();
// The calls as the value layer makes them. Until start-up gives them they
// answer as a runner without the object runtime: no property is found, no
// object converts and nothing is callable.
void ScriptRuntime_GetProperty(VXObjectBase* object, RValue* out, const char* name);
int ScriptRuntime_DefaultValue(VXObjectBase* object, RValue* out, uint32_t hintKind);
bool ScriptRuntime_IsCallable(const RValue* value);
int ScriptRuntime_CallValue(VXObjectBase* self, RValue* result, const RValue* function, int argumentCount,
                            RValue* arguments);

// True for a script function or method object.
bool JS_IsFunctionObject(const VXObjectBase* object);

// Number of instance variables a new object is sized for: the game's
// instance-variable count once its variable tables are sized, 0 before.
int32_t ScriptRuntime_InstanceSlotCount();
void ScriptRuntime_SetInstanceSlotCount(int32_t count);

// The object's text-conversion mark.
int32_t VXObjectBase_GetVisitStamp(const VXObjectBase* object);
void VXObjectBase_SetVisitStamp(VXObjectBase* object, int32_t stamp);
