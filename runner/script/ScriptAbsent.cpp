// The script object runtime's calls as they are until that runtime is
// built: instances get no accessor properties.
#include "runner/script/ScriptAccessors.h"

#include "runner/core/Value.h"

// Answers for the script object runtime, which comes later: nothing to add.
void Instance_AddBuiltinAccessors(CInstance*) {}

// Answers for the script object runtime, which comes later: no getter runs,
// so the accessor object value itself is what was read.
void JS_CallGetter(VXObjectBase*, RValue* out, const RValue* accessor) { *out = *accessor; }

// Answers for the script object runtime, which comes later: no setter runs.
bool JS_CallSetter(VXObjectBase*, const RValue*, RValue*) { return false; }

// Answers for the script object runtime, which comes later: there are no standard objects to build.
void JS_CreateStandardObjects() {}

// Answers for the script object runtime, which comes later: there is no resource object to build.
void JS_CreateResourceObject() {}
