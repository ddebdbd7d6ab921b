#include "game/effects/Viewport.h"

#include "game/GameApi.h"
#include "game/GameVariables.h"

GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN_VARIABLE(view_camera)

namespace {

constexpr double kPlayHalfWidth = 90;

double Camera(const game::Builtin& query, CInstance* self, CInstance* other)
{
    return game::Call(query, self, other, {game::Get(self, bv::view_camera, 0)}).Real();
}

double Left(CInstance* self, CInstance* other) { return Camera(bi::camera_get_view_x, self, other); }
double Top(CInstance* self, CInstance* other) { return Camera(bi::camera_get_view_y, self, other); }
double Width(CInstance* self, CInstance* other) { return Camera(bi::camera_get_view_width, self, other); }
double Height(CInstance* self, CInstance* other) { return Camera(bi::camera_get_view_height, self, other); }
double CentreX(CInstance* self, CInstance* other) { return Left(self, other) + Width(self, other) / 2; }
double Bottom(CInstance* self, CInstance* other) { return Top(self, other) + Height(self, other); }

}  // namespace

RValue& kwl_Script_get_screen_left(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, Left(self, other));
}

RValue& kwl_Script_get_screen_top(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, Top(self, other));
}

RValue& kwl_Script_get_screen_right(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, Left(self, other) + Width(self, other));
}

RValue& kwl_Script_get_screen_bottom(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, Bottom(self, other));
}

RValue& kwl_Script_get_screencenter_x(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, CentreX(self, other));
}

RValue& kwl_Script_get_screencenter_y(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, Top(self, other) + Height(self, other) / 2);
}

RValue& kwl_Script_get_gamespace_left(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, CentreX(self, other) - kPlayHalfWidth);
}

RValue& kwl_Script_get_gamespace_right(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, CentreX(self, other) + kPlayHalfWidth);
}

RValue& kwl_Script_get_gamespace_top(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, Top(self, other) + game::Global(gv::topOffset).Real());
}

RValue& kwl_Script_get_gamespace_bottom(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, Bottom(self, other) - game::Global(gv::topOffset).Real());
}
