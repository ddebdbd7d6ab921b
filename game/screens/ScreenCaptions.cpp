/*
 * `StartCaption` eases `image_xscale` from 0 to 1, and `FollowScale` copies that value to the y
 * scale. `Flicker` toggles `image_alpha` between two levels on a game-time timer, and `Dimmed`
 * reads the level back, so `image_alpha` works as the colour-set state. The placement functions
 * turn a locale and the current x scale into the offsets and scale that `DrawCaption` uses for its
 * two draws.
 */
#include "game/screens/ScreenCaptions.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_text_ext_transformed)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kFlickerStep = 0.02;
constexpr double kDim = 0.5;
constexpr double kBright = 0.75;
constexpr double kDimBelow = 0.6;
constexpr double kEnglishScale = 0.65;
constexpr double kCaptionWidth = 200;
constexpr double kGrowSeconds = 0.25;

}  // namespace

namespace screens {

CaptionPlacement GetReadyPlacement(const std::string& locale, double xscale)
{
    // English text is drawn at 0.65 of the eased scale, which is 0.65 at full growth; other
    // locales use the scale as it is.
    if (locale == "en")
        return {47, 45, 24, xscale * kEnglishScale};
    return {47, 46, 24, xscale};
}

CaptionPlacement HallOfFamePlacement(const std::string& locale, double xscale)
{
    if (locale == "en")
        return {0, -2, 24, xscale * kEnglishScale};
    return {-5, -6, 18, xscale};
}

void StartCaption(CInstance* self, CInstance* other, int ease, double delay)
{
    game::Set(self, bv::image_xscale, 0);
    game::Set(self, bv::image_yscale, 0);
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::image_xscale__, ease, 0, 1, delay, kGrowSeconds, 0, 1});
    game::Set(self, gv::mFlashElapsed, 0);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, bv::image_alpha, kDim);
}

void FollowScale(CInstance* self) { game::Set(self, bv::image_yscale, game::Get(self, bv::image_xscale)); }

void Flicker(CInstance* self)
{
    // The remainder carries over: with dt 0.016 the first step leaves 0.016, and the second
    // reaches 0.032, flips the alpha and keeps 0.012.
    const double elapsed = game::Get(self, gv::mFlashElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mFlashElapsed, elapsed);
    if (elapsed < kFlickerStep)
        return;
    game::Set(self, gv::mFlashElapsed, elapsed - kFlickerStep);
    // Any alpha other than exactly 0.75, including the 0.5 that StartCaption sets, switches to
    // bright.
    const bool bright = game::Equal(game::Get(self, bv::image_alpha), kBright);
    game::Set(self, bv::image_alpha, bright ? kDim : kBright);
}

// 0.6 lies between the two levels, so this test needs no exact match.
bool Dimmed(CInstance* self) { return game::Get(self, bv::image_alpha).Real() < kDimBelow; }

void DrawCaption(CInstance* self, CInstance* other, const char* text, const CaptionPlacement& at, double shadowColour,
                 double textColour)
{
    const double x = game::Get(self, bv::x).Real(), y = game::Get(self, bv::y).Real();
    // Draw alpha is forced to 1, so `image_alpha` only selects the colours and does not fade the
    // text.
    game::Call(bi::draw_set_alpha, self, other, {1});
    game::Call(bi::draw_set_colour, self, other, {shadowColour});
    game::Call(bi::draw_text_ext_transformed, self, other,
               {x, y + at.shadowDy, text, at.separation, kCaptionWidth, at.scale, at.scale, 0});
    game::Call(bi::draw_set_colour, self, other, {textColour});
    game::Call(bi::draw_text_ext_transformed, self, other,
               {x, y + at.textDy, text, at.separation, kCaptionWidth, at.scale, at.scale, 0});
}

}  // namespace screens
