#pragma once
// The tables the build generates from the manifest in content/ (GameTable.cpp
// in the build folder): every routine of the game in the order of the data
// file's code entries, and the game's own variables in slot order.

#include <cstdint>

#include "runner/core/CodeLink.h"

extern const CompiledFunctionPair GameRoutineTable[];
extern const int32_t GameRoutineCount;

// Null-terminated; entry N names slot N.
extern CodeVariableRef* const GameVariableList[];
extern const int32_t GameVariableCount;
