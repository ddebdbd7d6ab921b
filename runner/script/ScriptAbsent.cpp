// The script object runtime's calls as they are until that runtime is
// built: instances get no accessor properties.
#include "runner/script/ScriptAccessors.h"

// Answers for the script object runtime, which comes later: nothing to add.
void Instance_AddBuiltinAccessors(CInstance*) {}
