// Variables by name: the name resolves to a built-in variable's index or
// to its slot + 100000, then the variable access functions read or write.

#include "runner/functions/VariableBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"

namespace variable_builtins {
namespace {

using Args = RValue*;

// Null when the global object is not a CInstance. Resolving then gives VARIABLE_ID_NONE, so the
// global built-ins below read undefined or false and write nothing.
CInstance* GlobalInstance() { return dynamic_cast<CInstance*>(Variable_GlobalObject); }

// The variable id of a name on an object for reading: -1 when it does not
// resolve.
int32_t ResolveForReading(VXObjectBase* object, const char* name)
{
    if (name == nullptr || object == nullptr)
        return VARIABLE_ID_NONE;
    // Built-ins are checked first, so a name that is a built-in never reaches the object's slot
    // table.
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0)
        return builtin;
    const int32_t slot = Variable_Slot_Find(object, name);
    // Slot 3 gives VARIABLE_ID_BASE + 3. A negative slot means the name is not on the object.
    return slot >= 0 ? slot + VARIABLE_ID_BASE : VARIABLE_ID_NONE;
}

// For writing a new name gets a slot.
int32_t ResolveForWriting(VXObjectBase* object, const char* name)
{
    if (name == nullptr || object == nullptr)
        return VARIABLE_ID_NONE;
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0)
        return builtin;
    // A new name gets a slot here, so writing an unknown name creates the variable instead of
    // failing. Only a negative result from the slot table gives VARIABLE_ID_NONE.
    const int32_t slot = Variable_Slot_FindOrAdd(object, name);
    return slot >= 0 ? slot + VARIABLE_ID_BASE : VARIABLE_ID_NONE;
}

bool ReadsSetValue(CInstance* instance, int32_t id)
{
    if (instance == nullptr || id == VARIABLE_ID_NONE)
        return false;
    // Starts as UNSET, so a read that leaves it untouched still counts as not set.
    RValue value;
    value.v64 = 0;
    value.flags = 0;
    value.kind = VALUE_UNSET;
    const bool read = Variable_GetInstanceValue(instance, id, ARRAY_INDEX_NONE, &value);
    // A read that succeeds but yields UNSET counts as absent. The value is released on both paths
    // before returning.
    const bool set = read && Value_Kind(&value) != VALUE_UNSET;
    Value_Release(&value);
    return set;
}

void UndefinedIfUnset(RValue& result)
{
    // Scripts see undefined, never UNSET, for a missing variable. Every other kind passes through
    // as read.
    if (Value_Kind(&result) == VALUE_UNSET) {
        result.v64 = 0;
        result.flags = 0;
        result.kind = VALUE_UNDEFINED;
    }
}

void MakeUnset(RValue& result)
{
    // Releases whatever the result held before it is overwritten, so each getter starts from
    // UNSET.
    Value_Release(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_UNSET;
}

bool IsBuiltinId(int32_t id) { return id >= 0 && id < VARIABLE_BUILTIN_LIMIT; }

// Instance ids only: the self, other and all targets and object indexes
// are not resolved here.
CInstance* InstanceById(int32_t id) { return id >= 0 ? Instance_FindById(id) : nullptr; }

// -5 the global object, an id its instance.
VXObjectBase* NamesOwner(int32_t target, int32_t* scope)
{
    // TARGET_GLOBAL selects the global object and scope. Any other target is looked up as an
    // instance id, so any other negative target gives null.
    if (target == TARGET_GLOBAL) {
        *scope = VARSCOPE_GLOBAL;
        return Variable_GlobalObject;
    }
    *scope = VARSCOPE_INSTANCE;
    return InstanceById(target);
}

}  // namespace

void F_VariableGlobalExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    CInstance* global = GlobalInstance();
    Value_SetBool(&result, ReadsSetValue(global, ResolveForReading(global, VXGS(args, 0))));
}

void F_VariableGlobalGet(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const char* name = VXGS(args, 0);
    CInstance* global = GlobalInstance();
    // Every path that reads nothing leaves UNSET here, which UndefinedIfUnset turns into
    // undefined.
    MakeUnset(result);
    const int32_t id = ResolveForReading(global, name);
    if (IsBuiltinId(id)) {
        // Instance built-ins have no meaning on the global object.
        if (id >= Variable_BuiltIn_FirstGlobal)
            Variable_GetInstanceValue(global, id, ARRAY_INDEX_NONE, &result);
    } else if (id != VARIABLE_ID_NONE) {
        // Passed the full id (slot + base), not the bare slot.
        Variable_GetGlobal(id, ARRAY_INDEX_NONE, &result);
    }
    UndefinedIfUnset(result);
}

void F_VariableGlobalSet(RValue&, CInstance*, CInstance*, int, Args args)
{
    const char* name = VXGS(args, 0);
    CInstance* global = GlobalInstance();
    if (global == nullptr || name == nullptr)
        return;
    // A built-in name is written only when it is a global one. Either way the function returns
    // without adding a slot.
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) {
        if (builtin >= Variable_BuiltIn_FirstGlobal)
            Variable_SetInstanceValue(global, builtin, ARRAY_INDEX_NONE, &args[1]);
        return;
    }
    const int32_t id = ResolveForWriting(global, name);
    if (id != VARIABLE_ID_NONE)
        Variable_SetGlobal(id, ARRAY_INDEX_NONE, &args[1]);
}

void F_VariableInstanceExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    CInstance* instance = InstanceById(VXGI32(args, 0));
    const char* name = VXGS(args, 1);
    // A dead instance reports false even when the variable is set. The short-circuit keeps IsLive
    // from running on a null instance.
    Value_SetBool(&result, instance != nullptr && instance->IsLive() && ReadsSetValue(instance, ResolveForReading(instance, name)));
}

void F_VariableInstanceGet(RValue& result, CInstance*, CInstance*, int, Args args)
{
    CInstance* instance = InstanceById(VXGI32(args, 0));
    const char* name = VXGS(args, 1);
    MakeUnset(result);
    const int32_t id = ResolveForReading(instance, name);
    // An unknown instance makes ResolveForReading return VARIABLE_ID_NONE, so the result is
    // undefined.
    if (id != VARIABLE_ID_NONE)
        Variable_GetInstanceValue(instance, id, ARRAY_INDEX_NONE, &result);
    UndefinedIfUnset(result);
}

void F_VariableInstanceSet(RValue&, CInstance*, CInstance*, int, Args args)
{
    CInstance* instance = InstanceById(VXGI32(args, 0));
    const char* name = VXGS(args, 1);
    // Adds a slot to the instance when the name is new. A missing instance gives VARIABLE_ID_NONE
    // and nothing is written.
    const int32_t id = ResolveForWriting(instance, name);
    if (id != VARIABLE_ID_NONE)
        Variable_SetInstanceValue(instance, id, ARRAY_INDEX_NONE, &args[2]);
}

void F_VariableInstanceGetNames(RValue& result, CInstance*, CInstance*, int, Args args)
{
    int32_t scope = VARSCOPE_INSTANCE;
    VXObjectBase* owner = NamesOwner(VXGI32(args, 0), &scope);
    // The result becomes an empty array before the map is consulted, so a missing owner or map
    // still returns an empty array rather than undefined.
    Value_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = RefArray_Create(&result);
    CVariableMap* map = owner != nullptr ? owner->VariableMap() : nullptr;
    if (map == nullptr)
        return;
    int32_t position = 0;
    int32_t key = 0;
    int32_t index = 0;
    // GetNext advances position and yields each slot key in map order. The key plus
    // VARIABLE_ID_BASE is the id passed to Variable_GetName for that scope, and names fill the
    // array from index 0 upward.
    while (map->GetNext(&position, &key) != nullptr) {
        const char* name = Variable_GetName(nullptr, scope, key + VARIABLE_ID_BASE);
        RValue text;
        text.flags = 0;
        // A slot with no name becomes an empty string, so the array has no holes.
        Value_InitString(&text, name != nullptr ? name : "");
        Value_ArraySetElement(&result, &text, index++);
        Value_Release(&text);
    }
}

void F_VariableInstanceNamesCount(RValue& result, CInstance*, CInstance*, int, Args args)
{
    int32_t scope = VARSCOPE_INSTANCE;
    VXObjectBase* owner = NamesOwner(VXGI32(args, 0), &scope);
    CVariableMap* map = owner != nullptr ? owner->VariableMap() : nullptr;
    // -1 separates a missing owner or map from an owner that holds zero variables.
    Builtin_SetNumber(result, map != nullptr ? double(map->Count()) : -1.0);
}

}  // namespace variable_builtins

bool Variable_InstanceExists(CInstance* instance, const char* name)
{
    using namespace variable_builtins;
    // No liveness test here, unlike F_VariableInstanceExists: a dead instance with the variable
    // set still returns true.
    return ReadsSetValue(instance, ResolveForReading(instance, name));
}
