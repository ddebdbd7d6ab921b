/*
 * The caption is looked up once at creation and kept in `mCaption`. Step advances a wobble phase
 * and a flicker timer on the global `dt`. Draw combines them, offsetting the text by `mOffsetX`
 * and `mOffsetY` and multiplying `image_alpha` by `mFlickerAlpha`, with a locale scale on top of
 * the instance's own.
 */
#include "game/ui/EndlessModeLabel.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/ui/HudText.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kFlickerSeconds = 0.05;
constexpr double kDimmed = 0.65;

double ScaleFor(const std::string& locale)
{
    // Russian and Japanese captions are drawn smaller than the 1.25 used for every other locale.
    if (locale == "ru")
        return 0.8;
    if (locale == "jp")
        return 0.75;
    return 1.25;
}

}  // namespace

void kwl_Object_o_EndlessModeLabel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mCaption, game::Run(kwl_Script_get_text, self, other, {"endlessmode"}));
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mOffsetX, 0);
    game::Set(self, gv::mOffsetY, 0);
    game::Set(self, gv::mFlickerElapsed, 0);
    game::Set(self, gv::mFlickerAlpha, 1);
}

void kwl_Object_o_EndlessModeLabel_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double dt = game::Global(gv::dt).Real();
    // The phase grows 5 radians per second of game time; x and y swing up to 2 px at 1 and 1.5
    // times that rate, so the caption traces a looping figure rather than a line.
    const double phase = game::Get(self, gv::mElapsed).Real() + 5 * dt;
    game::Set(self, gv::mElapsed, phase);
    game::Set(self, gv::mOffsetX, 2 * std::sin(phase));
    game::Set(self, gv::mOffsetY, 2 * std::sin(1.5 * phase));
    const double flicker = game::Get(self, gv::mFlickerElapsed).Real() + dt;
    game::Set(self, gv::mFlickerElapsed, flicker);
    // Every 0.05 s the alpha switches between 1 and 0.65, keeping the remainder; e.g. 0.06 s
    // becomes 0.01 s toward the next switch.
    if (game::Greater(flicker, kFlickerSeconds)) {
        game::Set(self, gv::mFlickerElapsed, flicker - kFlickerSeconds);
        game::Set(self, gv::mFlickerAlpha, game::Equal(game::Get(self, gv::mFlickerAlpha), 1) ? kDimmed : 1);
    }
}

void kwl_Object_o_EndlessModeLabel_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    hud::SetLocaleFont(self, other, 1, hud::kAlignCentre);
    const double scale = ScaleFor(game::Run(kwl_Script_get_locale, self, other).Text());
    const hud::TextPass pass{16, 180, game::Get(self, bv::image_xscale).Real() * scale,
                             game::Get(self, bv::image_yscale).Real() * scale};
    const double x = game::Get(self, bv::x).Real() + game::Get(self, gv::mOffsetX).Real();
    const double top = game::Get(self, bv::y).Real() + game::Get(self, gv::mOffsetY).Real();
    const double alpha = game::Get(self, bv::image_alpha).Real() * game::Get(self, gv::mFlickerAlpha).Real();
    const game::Value text = game::Get(self, gv::mCaption);
    // Two dark orange passes 2 px and 1 px lower form the shadow; the light face is drawn last, on
    // top.
    hud::DrawPass(self, other, x, top + 2, text, pass, hud::kDarkOrange, alpha);
    hud::DrawPass(self, other, x, top + 1, text, pass, hud::kDarkOrange, alpha);
    hud::DrawPass(self, other, x, top, text, pass, hud::kLightYellow, alpha);
}

void kwl_Object_o_EndlessModeLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
