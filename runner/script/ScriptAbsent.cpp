// The script object runtime's calls whose parts are not built yet:
// instances get no accessor properties for their built-in variables.
#include "runner/script/ScriptAccessors.h"

// Answers for the native accessors, which come later: nothing to add.
void Instance_AddBuiltinAccessors(CInstance*) {}
