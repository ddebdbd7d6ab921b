/*
 * Runs o_CoinLabel, which shows its caption followed by the saved coin count and wobbles like the
 * character name. SetUp builds a Label on every draw, so the count is always current. Draw_0 draws
 * when mDrawGUI is off, or when o_GfxPreprocessing exists; it then targets that object's second
 * surface. It draws with colours darkened by kInRoomShade and skips drawing while
 * o_UnlockAnimation exists. Draw_64 draws only when mDrawGUI is on and there is no preprocessing,
 * adding two half-transparent black copies behind the label. At most one of the two events draws
 * in any frame.
 */
#include "game/player/CoinLabel.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/player/OutlinedCaption.h"

GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(string)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN(surface_set_target)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_alpha)

namespace {

constexpr double kGradientDepth = -101;
constexpr double kWobbleRate = 5;
constexpr double kWobble = 2;
constexpr double kLineDown = 16;
constexpr double kWrap = 135;
constexpr double kInRoomShade = 0.7;
constexpr double kBlack = 0;
constexpr double kBackAlpha = 0.5;


// The caption and the coin count, set up once for every line of a draw.
struct Label {
    game::Value text;
    double x, top;
    double separation;
    double scale;

    // The wrap width is divided by the scale, so the scaled text keeps about 135 on-screen pixels.
    // For example, "ru" at 0.75 wraps at 180.
    void Line(CInstance* self, CInstance* other, double a, double b, double colour, const game::Value& alpha) const
    {
        outlined_caption::Pass(self, other, x + a, top + b, text, separation, kWrap / scale, scale, scale, colour,
                               alpha);
    }
};

Label SetUp(CInstance* self, CInstance* other)
{
    game::Call(bi::draw_set_halign, self, other, {0});
    const std::string locale = outlined_caption::Locale(self, other);
    game::Run(kwl_Script_set_font, self, other, {locale.c_str(), 1});
    Label label;
    // Line separation is 12 for Latin-based text and 16 for any other script. Only "ru" shrinks
    // the label, to 0.75.
    label.separation = game::Run(kwl_Script_is_latin_based, self, other).Bool() ? 12 : 16;
    label.scale = locale == "ru" ? 0.75 : 1;
    const std::string coins = game::Call(bi::string, self, other, {game::GetOf(obj::o_SaveData, gv::coins)}).Text();
    label.text = game::Value((std::string(game::Get(self, gv::mCaption).Text()) + " " + coins).c_str());
    label.x = game::Get(self, bv::x).Real() + game::Get(self, gv::mOffsetX).Real();
    // The label starts 16 pixels below the instance, shifted by the wobble offset.
    label.top = game::Get(self, bv::y).Real() + kLineDown + game::Get(self, gv::mOffsetY).Real();
    return label;
}

double Rgb(CInstance* self, CInstance* other, double r, double g, double b)
{
    return game::Call(bi::make_colour_rgb, self, other, {r, g, b}).Real();
}

}  // namespace

void kwl_Object_o_CoinLabel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mCaption, game::Run(kwl_Script_get_text, self, other, {"coins_label"}));
    game::Set(self, gv::mOffsetX, 0);
    game::Set(self, gv::mOffsetY, 0);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mDrawGUI, false);
    // With o_ScreenGradientFilter present the label moves to depth -101; without it the depth is
    // 0.
    game::Set(self, bv::depth, game::Exists(self, other, obj::o_ScreenGradientFilter) ? kGradientDepth : 0);
}

void kwl_Object_o_CoinLabel_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real() * kWobbleRate;
    game::Set(self, gv::mElapsed, elapsed);
    game::Set(self, gv::mOffsetX, kWobble * std::sin(elapsed));
    game::Set(self, gv::mOffsetY, kWobble * std::sin(1.5 * elapsed));
}

void kwl_Object_o_CoinLabel_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const bool processed = game::Exists(self, other, obj::o_GfxPreprocessing);
    // With mDrawGUI on and no preprocessing, Draw_64 does the drawing instead. The unlock
    // animation hides only this room-space route.
    if ((game::Get(self, gv::mDrawGUI).Bool() && !processed) || game::Exists(self, other, obj::o_UnlockAnimation))
        return;
    // The surface target is set and reset under the same condition, so the target is always reset
    // before this event ends.
    if (processed)
        game::Call(bi::surface_set_target, self, other, {game::GetOf(obj::o_GfxPreprocessing, gv::mSurface2)});
    const Label label = SetUp(self, other);
    const game::Value alpha = game::Get(self, bv::image_alpha);
    // Colours are scaled by 0.7; for example, red 130 becomes 91. The room-space label is a darker
    // copy of the GUI colours.
    const double shadow = Rgb(self, other, 130 * kInRoomShade, 44 * kInRoomShade, 5 * kInRoomShade);
    label.Line(self, other, 12, 2, shadow, alpha);
    label.Line(self, other, 12, 1, shadow, alpha);
    label.Line(self, other, 12, 0, Rgb(self, other, 178 * kInRoomShade, 165 * kInRoomShade, 81 * kInRoomShade), alpha);
    if (processed)
        game::Call(bi::surface_reset_target, self, other);
}

void kwl_Object_o_CoinLabel_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Get(self, gv::mDrawGUI).Bool() || game::Exists(self, other, obj::o_GfxPreprocessing))
        return;
    // Just above the post-processing pass when there is one; without it
    // the label keeps its depth.
    if (game::Exists(self, other, obj::o_GfxPostprocessing))
        game::Set(self, bv::depth, game::GetOf(obj::o_GfxPostprocessing, bv::depth).Real() - 2);
    const Label label = SetUp(self, other);
    const game::Value alpha = game::Get(self, bv::image_alpha);
    // Two black copies at half alpha, one up-left and one down-right, are drawn first so they sit
    // behind the shadow and face passes.
    label.Line(self, other, 11, -1, kBlack, kBackAlpha);
    label.Line(self, other, 13, 3, kBlack, kBackAlpha);
    const double shadow = Rgb(self, other, 187, 63, 8);
    label.Line(self, other, 12, 2, shadow, alpha);
    label.Line(self, other, 12, 1, shadow, alpha);
    label.Line(self, other, 12, 0, Rgb(self, other, 255, 236, 117), alpha);
}

// Runs only the parent's create event.
void kwl_Object_o_CoinLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
