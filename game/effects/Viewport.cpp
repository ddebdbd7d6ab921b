/*
 * Edges of the view and of the play area, and the fitting of the frame to the display. Each edge
 * getter asks for view 0's camera and reads its position or size anew, with nothing cached; the
 * play area comes from those edges, a 90 px half width about the view's centre and the global
 * topOffset. adjust_viewport fixes the camera's view at 569 x 320 and sets the view port from the
 * display, then sizes the window and the application surface to that port and the room to the
 * view.
 */
#include "game/effects/Viewport.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameVariables.h"

GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(camera_set_view_size)
GAME_BUILTIN(display_get_height)
GAME_BUILTIN(display_get_width)
GAME_BUILTIN(display_set_gui_size)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN(string)
GAME_BUILTIN(surface_resize)
GAME_BUILTIN(view_get_camera)
GAME_BUILTIN(window_get_fullscreen)
GAME_BUILTIN(window_set_size)
GAME_BUILTIN_VARIABLE(application_surface)
GAME_BUILTIN_VARIABLE(room_height)
GAME_BUILTIN_VARIABLE(room_width)
GAME_BUILTIN_VARIABLE(view_hport)
GAME_BUILTIN_VARIABLE(view_wport)

namespace {

// Half the play column's width: the play area is 180 px wide.
constexpr double kPlayHalfWidth = 90;
constexpr double kViewWidth = 569;
constexpr double kViewHeight = 320;

// View 0's camera, asked of the view itself: the same camera `view_camera[0]`
// names, whoever the caller is.
double Camera(const game::Builtin& query, CInstance* self, CInstance* other)
{
    return game::Call(query, self, other, {game::Call(bi::view_get_camera, self, other, {0})}).Real();
}

double Left(CInstance* self, CInstance* other) { return Camera(bi::camera_get_view_x, self, other); }
double Top(CInstance* self, CInstance* other) { return Camera(bi::camera_get_view_y, self, other); }
double Width(CInstance* self, CInstance* other) { return Camera(bi::camera_get_view_width, self, other); }
double Height(CInstance* self, CInstance* other) { return Camera(bi::camera_get_view_height, self, other); }
double CentreX(CInstance* self, CInstance* other) { return Left(self, other) + Width(self, other) / 2; }
double Bottom(CInstance* self, CInstance* other) { return Top(self, other) + Height(self, other); }

// The runtime's own string() formats the debug line's numbers, so they read as a script's would.
std::string ScriptText(CInstance* self, CInstance* other, double number)
{
    return game::Call(bi::string, self, other, {number}).Text();
}

// The largest whole scale that fits the frame by height, or by width when
// that is too wide; at least 1, so that a tiny or absent display never
// gives a window or surface of size 0.
double WindowScale(double displayWidth, double displayHeight)
{
    // Example: a 1920 x 1080 display gives floor(1080 / 320) = 3, and 3 x 569 = 1707 fits its
    // width, so 3; a 1280 x 1024 display also gives 3 by height, but 1707 is too wide, so
    // floor(1280 / 569) = 2.
    double scale = std::floor(displayHeight / kViewHeight);
    if (game::Greater(scale * kViewWidth, displayWidth))
        scale = std::floor(displayWidth / kViewWidth);
    return std::max(scale, 1.0);
}

}  // namespace

RValue& kwl_Script_adjust_viewport(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // topOffset and the default view size are globals that other scripts read; topOffset 0 makes
    // the play area as tall as the view.
    game::SetGlobal(gv::topOffset, 0);
    game::SetGlobal(gv::defaultViewWidth, kViewWidth);
    game::SetGlobal(gv::defaultViewHeight, kViewHeight);
    const game::Value camera = game::Call(bi::view_get_camera, self, other, {0});
    game::Call(bi::camera_set_view_size, self, other, {camera, kViewWidth, kViewHeight});
    const double displayWidth = game::Call(bi::display_get_width, self, other).Real();
    const double displayHeight = game::Call(bi::display_get_height, self, other).Real();
    if (game::Call(bi::window_get_fullscreen, self, other).Bool()) {
        // Full screen: the port fills the whole display, whatever its aspect, and the GUI layer is
        // laid out in display pixels.
        game::Set(self, bv::view_wport, displayWidth, 0);
        game::Set(self, bv::view_hport, displayHeight, 0);
        game::Call(bi::display_set_gui_size, self, other, {displayWidth, displayHeight});
    } else {
        const double scale = WindowScale(displayWidth, displayHeight);
        const std::string line = ">>>>>>" + ScriptText(self, other, displayWidth) + " " + ScriptText(self, other, displayHeight) + "   " +
                                 ScriptText(self, other, scale);
        game::Call(bi::show_debug_message, self, other, {line.c_str()});
        // In a window the port is a whole multiple of the frame, while the GUI layer stays at the
        // frame's 569 x 320, so GUI drawing keeps frame coordinates at any scale.
        game::Set(self, bv::view_wport, scale * kViewWidth, 0);
        game::Set(self, bv::view_hport, scale * kViewHeight, 0);
        game::Call(bi::display_set_gui_size, self, other,
                   {game::Global(gv::defaultViewWidth), game::Global(gv::defaultViewHeight)});
    }
    // The port size is read back from view 0, so the window and the surface get exactly what the
    // branch above stored.
    const game::Value portWidth = game::Get(self, bv::view_wport, 0);
    const game::Value portHeight = game::Get(self, bv::view_hport, 0);
    game::Call(bi::window_set_size, self, other, {portWidth, portHeight});
    game::Call(bi::surface_resize, self, other, {game::Get(self, bv::application_surface), portWidth, portHeight});
    // The room is made the size of the camera's view, which was just set to 569 x 320.
    game::Set(self, bv::room_width, Width(self, other));
    game::Set(self, bv::room_height, Height(self, other));
    return game::Return(result, 0);
}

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

// The play column is centred on the view's centre, not on the room, so it follows the camera.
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
    // topOffset is taken off both ends of the view: the top getter adds it, the bottom getter
    // subtracts it.
    return game::Return(result, Top(self, other) + game::Global(gv::topOffset).Real());
}

RValue& kwl_Script_get_gamespace_bottom(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, Bottom(self, other) - game::Global(gv::topOffset).Real());
}
