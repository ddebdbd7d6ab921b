/*
 * Answers layout and platform questions from view camera 0 and the runner's os_type. The view's
 * width-to-height ratio is tested against two open bands, and the platform checks compare os_type
 * with fixed codes. Every script returns through result without setting anything.
 * is_capturing_screen passes on the player's mToCaptureScreen value as it is.
 */
#include "game/foundation/ScreenShape.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(extension_stubfunc_real)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(switch_get_operation_mode)
GAME_BUILTIN_VARIABLE(os_type)
GAME_BUILTIN_VARIABLE(view_camera)

namespace {

constexpr double kOsWindows = 0;
constexpr double kOsMac = 1;
constexpr double kOsIos = 3;
constexpr double kOsSwitch = 21;

// The longest screens (0.4615 and below) stay out of the long-screen band;
// 9:16 (0.5625) is in neither band.
constexpr double kLongScreenLow = 0.461548461538462;
constexpr double kLongScreenHigh = 0.5625;
constexpr double kTabletLow = 0.562501;
constexpr double kTabletHigh = 0.697673418604651;

// Width over height of the camera in view_camera[0]. A portrait view of 1080 by 1920 gives 0.5625,
// and 1080 by 2160 gives 0.5.
double WidthRatio(CInstance* self)
{
    const game::Value camera = game::Get(self, bv::view_camera, 0);
    const double width = game::Call(bi::camera_get_view_width, self, self, {camera}).Real();
    const double height = game::Call(bi::camera_get_view_height, self, self, {camera}).Real();
    return width / height;
}

double OsType(CInstance* self) { return game::Get(self, bv::os_type).Real(); }

}  // namespace

RValue& kwl_Script_get_width_ratio(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, WidthRatio(self));
}

// Both bounds are strict, so the band is open at both ends. A ratio of 0.5 gives 1, while exactly
// 0.5625 fails the first test and gives 0.
RValue& kwl_Script_is_long_screen_not_ipX(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    if (game::Less(WidthRatio(self), kLongScreenHigh))
        return game::Return(result, game::Greater(WidthRatio(self), kLongScreenLow) ? 1 : 0);
    return game::Return(result, 0);
}

// Also an open band. A 2:3 portrait view (0.6667) gives 1, while 3:4 (0.75) lies above the upper
// bound and gives 0.
RValue& kwl_Script_is_thinner_tablet(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    if (game::Greater(WidthRatio(self), kTabletLow))
        return game::Return(result, game::Less(WidthRatio(self), kTabletHigh) ? 1 : 0);
    return game::Return(result, 0);
}

RValue& kwl_Script_has_forcetouch(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // The force-touch query belongs to a phone extension; the desktop build
    // answers through the extension stub.
    if (game::Equal(OsType(self), kOsIos))
        return game::Return(result, game::Call(bi::extension_stubfunc_real, self, self).Real());
    return game::Return(result, 0);
}

// Only on Switch, and only when the operation mode comes back as the string "handheld". Any other
// string, or a value that is not a string, gives 0.
RValue& kwl_Script_is_handheld_mode(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    if (game::Equal(OsType(self), kOsSwitch)) {
        const game::Value mode = game::Call(bi::switch_get_operation_mode, self, self);
        return game::Return(result, mode.IsString() && std::string(mode.Text()) == "handheld" ? 1 : 0);
    }
    return game::Return(result, 0);
}

// 1 for Windows or Mac, 0 for every other os_type.
RValue& kwl_Script_for_pc(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const double os = OsType(self);
    return game::Return(result, game::Equal(os, kOsWindows) || game::Equal(os, kOsMac) ? 1 : 0);
}

// Without a player instance the answer is 0.
RValue& kwl_Script_is_capturing_screen(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    if (game::Call(bi::instance_exists, self, self, {obj::o_Player}).Bool()) {
        // The old contents of result are released before the player's variable is copied straight
        // over it. The value is returned as is, not turned into 0 or 1.
        Value_Release(&result);
        result = game::GetOf(obj::o_Player, gv::mToCaptureScreen).Raw();
        return result;
    }
    return game::Return(result, 0);
}
