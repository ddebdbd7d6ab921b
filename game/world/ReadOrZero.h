#pragma once
// A game variable of another object's first live instance, read the way the
// game's compiled code reads one: 0 when no instance of the object (or of
// its children) lives, instead of the runtime's "no instance" error.

#include <cstdint>

#include "game/GameApi.h"

namespace world {

game::Value ReadOrZero(int32_t object, const CodeVariableRef& variable, int32_t index = ARRAY_INDEX_NONE);

}  // namespace world
