#pragma once
// The global "resource" object (asset names to indexes) and the wrapping of
// the engine's native entries as function and accessor objects, through
// which built-in variables appear as accessor properties of instances and
// of the engine scope object.

#include "runner/object/ScriptRef.h"
#include "runner/object/VariableBuiltIn.h"

struct RValue;
class VXObjectBase;

// Builds the standard objects the header asked for (their property slots
// need the variable chunk, so they wait for the end of the load), then the
// resource object, stored on the global object as "resource".
void JS_CreateResourceObject();

// A function object with neither script nor native body whose
// "[[Call_Cpp_Builtin]]" holds `entry`: a built-in variable's getter
// (`length` 0) or setter (`length` 1).
CScriptRef* JS_WrapCppBuiltin(void* entry, int32_t length);
// An accessor object over a built-in variable's getter and setter; a null
// entry leaves its slot unset.
VXObjectBase* JS_CreateAccessor(BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// An accessor object whose getter and setter are native function bodies.
VXObjectBase* JS_CreateNativeAccessor(ScriptRefNativeFn getter, ScriptRefNativeFn setter);
// new on a wrapped native entry: a new plain object.
void JS_ConstructPlainObject(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);

// True for the names of the built-in variables that belong to the game
// rather than to each instance (exact bytes).
bool Variable_IsBuiltInGlobalName(const char* name);
