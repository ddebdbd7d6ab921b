#pragma once
// The built-in variable table: the variables the engine defines for every
// instance (`x`, `sprite_index`, ...) and for the game (`room`, `score`,
// ...), each backed by a getter and a setter instead of a stored value.
// A variable's index is its registration position and serves as its
// variable id (below 10000): callers look a name up once and call the
// entry by index afterwards. Main thread only.

#include <cstdint>

class CInstance;
struct RValue;

// The instance is the one the access is for (global built-ins ignore it);
// the array index is row * 32000 + column, or `ARRAY_INDEX_NONE`.
using BuiltinVariableGetter = bool (*)(CInstance* self, int32_t arrayIndex, RValue* out);
using BuiltinVariableSetter = bool (*)(CInstance* self, int32_t arrayIndex, const RValue* value);

struct BuiltinVariable {
    const char* name;              // the table's own copy
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;  // null for a read-only variable
    bool settable;                 // exactly when a setter is present
};

// The table never grows past this many entries.
constexpr int32_t VARIABLE_BUILTIN_CAPACITY = 500;

// Indexes below it are instance variables (the built-in functions fill the
// table at start-up, `Variable_BuiltIn_Init`).
extern int32_t Variable_BuiltIn_FirstGlobal;

// Registers one variable under the next index. The name text is looked up
// as the caller passed it, so it must stay valid (callers pass literals).
// A full table reports "INTERNAL ERROR: Adding too many variables" and
// registers nothing.
void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// The index of a registered name, or -1.
int32_t Variable_BuiltIn_Find(const char* name);
// The entry's name, or "<unknown built-in variable>" outside the table.
const char* Variable_BuiltIn_GetName(int32_t index);
// The entry with the index; null outside the table.
const BuiltinVariable* Variable_BuiltIn_Get(int32_t index);
int32_t Variable_BuiltIn_Count();
// Shut-down: every entry and name freed, the count 0, and the per-slot
// global flags freed with the table.
void Variable_BuiltIn_Clear();
