/*
 * Asks instance_exists with no self or other before reading with GetOf; index defaults to no array
 * element.
 */
#include "game/world/ReadOrZero.h"

GAME_BUILTIN(instance_exists)

namespace world {

game::Value ReadOrZero(int32_t object, const CodeVariableRef& variable, int32_t index)
{
    if (!game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool())
        return 0;
    return game::GetOf(object, variable, index);
}

}  // namespace world
