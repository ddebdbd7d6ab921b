#pragma once
// The variable reflection built-ins of the miscellaneous group: global and
// instance variables tested, read and written by name, and the names an
// instance or the global object holds. Main thread only.

#include <cstdint>

class CInstance;
struct RValue;

// True when the name resolves on the instance and reading it gives a value
// that is set.
bool Variable_InstanceExists(CInstance* instance, const char* name);

namespace variable_builtins {

void F_VariableGlobalExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_VariableGlobalGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_VariableGlobalSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_VariableInstanceExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_VariableInstanceGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_VariableInstanceSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_VariableInstanceGetNames(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_VariableInstanceNamesCount(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

}  // namespace variable_builtins
