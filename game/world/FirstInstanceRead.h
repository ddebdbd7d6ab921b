#pragma once
// A game variable of an object's first instance, read as the game's code
// reads one: 0 when the object has no instance (the world's scroll `dY` of
// o_GameLogic outside a run, a spawner's counters when there is none).

#include <cstdint>

class CInstance;
struct CodeVariableRef;

namespace world_read {

double FirstOr0(CInstance* self, CInstance* other, int32_t object, const CodeVariableRef& variable);

}  // namespace world_read
