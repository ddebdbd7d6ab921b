/*
 * Queries the runner on each call, so the result follows the camera as it moves.
 */
#include "game/effects/ScreenEdges.h"

#include "game/GameApi.h"

GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN_VARIABLE(view_camera)

RValue& kwl_Script_get_screen_bottom(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // Element 0 of the view_camera array, the camera of view 0.
    const game::Value camera = game::Get(self, bv::view_camera, 0);
    const double top = game::Call(bi::camera_get_view_y, self, other, {camera}).Real();
    return game::Return(result, top + game::Call(bi::camera_get_view_height, self, other, {camera}).Real());
}
