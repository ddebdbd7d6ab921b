/*
 * Draws the saved high score after its localised caption, bobbing. Create reads the caption and
 * picks a depth in front of the screen gradient filter when one exists. Step advances a phase on
 * game time and derives the two bob offsets. Draw_0 adds these offsets to the position, picks
 * font, spacing and scale by locale, and draws three layers of the text, into o_GfxPreprocessing's
 * mSurface2 when that surface exists.
 */
#include "game/scores/HiScoreLabel.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/scores/ScoresSupport.h"

GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_transformed_color)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(string)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN(surface_set_target)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kInFrontOfGradient = -101;
constexpr double kBobRate = 5;
constexpr double kBob = 2;
constexpr double kLineDown = 16;
constexpr double kIndent = 12;
constexpr double kWrap = 135;
constexpr double kShade = 0.7;
constexpr double kAlignLeft = 0;

}  // namespace

void kwl_Object_o_HiScoreLabel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mCaption, game::Run(kwl_Script_get_text, self, other, {"hiscore_label"}));
    game::Set(self, gv::mOffsetX, 0);
    game::Set(self, gv::mOffsetY, 0);
    game::Set(self, gv::mElapsed, 0);
    // The depth is -101 only when the gradient filter exists, and 0 otherwise.
    game::Set(self, bv::depth, game::Exists(self, other, obj::o_ScreenGradientFilter) ? kInFrontOfGradient : 0);
}

void kwl_Object_o_HiScoreLabel_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real() * kBobRate;
    game::Set(self, gv::mElapsed, elapsed);
    // The offsets are at most ±2 px; y runs 1.5 times faster than x, so the label traces a looping
    // path.
    game::Set(self, gv::mOffsetX, std::sin(elapsed) * kBob);
    game::Set(self, gv::mOffsetY, std::sin(elapsed * 1.5) * kBob);
}

void kwl_Object_o_HiScoreLabel_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Into the colour pass's surface while it has one, so that the pass
    // greys the label with the game.
    game::Value surface;
    if (game::Exists(self, other, obj::o_GfxPreprocessing))
        surface = game::GetOf(obj::o_GfxPreprocessing, gv::mSurface2);
    // Draws into the surface only while it exists; the reset at the end runs only when the target
    // was set, which keeps set and reset paired.
    const bool processed = !surface.IsUndefined() && game::Call(bi::surface_exists, self, other, {surface}).Bool();
    if (processed)
        game::Call(bi::surface_set_target, self, other, {surface});
    game::Call(bi::draw_set_halign, self, other, {kAlignLeft});
    const game::Value locale = game::Run(kwl_Script_get_locale, self, other);
    game::CallScript(scr::set_font, self, other, {locale, fnt::fnt_menu});
    // Line spacing is 12 for Latin-based scripts and 16 for others.
    const double separation = game::CallScript(scr::is_latin_based, self, other).Bool() ? 12 : 16;
    // Russian text is drawn at 0.75, and a wrap of 135 / 0.75 = 180 in text units keeps the
    // wrapped width at 135 px on screen.
    const double k = std::string(locale.Text()) == "ru" ? 0.75 : 1;
    // The caption and the score are joined by a space; for example, a highscore of 42 gives the
    // caption followed by " 42".
    const std::string text = std::string(game::Get(self, gv::mCaption).Text()) + " " +
                             game::Call(bi::string, self, other, {game::GetOf(obj::o_SaveData, gv::highscore)}).Text();
    const double x = game::Get(self, bv::x).Real() + kIndent + game::Get(self, gv::mOffsetX).Real();
    const double top = game::Get(self, bv::y).Real() + kLineDown + game::Get(self, gv::mOffsetY).Real();
    // Every layer fades with image_alpha.
    const game::Value alpha = game::Get(self, bv::image_alpha);
    const auto layer = [&](double below, double colour) {
        game::Call(bi::draw_text_ext_transformed_color, self, other,
                   {x, top + below, text.c_str(), separation, kWrap / k, k, k, 0, colour, colour, colour, colour, alpha});
    };
    // Each component is truncated to a whole number by the colour maker.
    const double shadow = game::Call(bi::make_colour_rgb, self, other, {187 * kShade, 63 * kShade, 8 * kShade}).Real();
    // The shadow is drawn at 2 px and 1 px down and the face on top at 0; after shading, the
    // shadow is (130, 44, 5) and the face (178, 165, 81).
    layer(2, shadow);
    layer(1, shadow);
    layer(0, game::Call(bi::make_colour_rgb, self, other, {255 * kShade, 236 * kShade, 117 * kShade}).Real());
    if (processed)
        game::Call(bi::surface_reset_target, self, other);
}

void kwl_Object_o_HiScoreLabel_Draw_64(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_HiScoreLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
