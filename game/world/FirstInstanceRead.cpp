/*
 * Answers 0 without reading when the object has no instance, and otherwise the variable of its
 * first instance as a real.
 */
#include "game/world/FirstInstanceRead.h"

#include "game/GameApi.h"

GAME_BUILTIN(instance_exists)

namespace world_read {

double FirstOr0(CInstance* self, CInstance* other, int32_t object, const CodeVariableRef& variable)
{
    if (!game::Call(bi::instance_exists, self, other, {object}).Bool())
        return 0;
    return game::GetOf(object, variable).Real();
}

}  // namespace world_read
