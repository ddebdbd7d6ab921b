/*
 * Runs the o_CharacterName caption instance. Create gives it a placeholder caption, zero offsets
 * and tinting off. Step advances a phase by dt and turns it into a small wobble offset. Draw adds
 * that offset to x and y, multiplies the image scale by a locale factor, and draws the caption
 * three times through outlined_caption::Pass, choosing colours through outlined_caption::Colour
 * with the mToTint flag. Create sets the offsets to 0, so a Draw that runs before the first Step
 * draws the caption exactly at x, y.
 */
#include "game/player/CharacterName.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/player/OutlinedCaption.h"

GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(image_alpha)

namespace {

// mElapsed grows by dt times this rate on every step, so the wobble speed scales with dt rather
// than with the frame count.
constexpr double kWobbleRate = 10;
constexpr double kWobble = 2;
constexpr double kSeparation = 16;
constexpr double kWidth = 180;

// Returns 0.8 for "ru" and 0.75 for "jp". Any other locale, including an empty one, gets 1.25.
double Scale(const std::string& locale)
{
    if (locale == "ru")
        return 0.8;
    if (locale == "jp")
        return 0.75;
    return 1.25;
}

}  // namespace

void kwl_Object_o_CharacterName_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mCaption, "TEMP NAME");
    game::Set(self, gv::mOffsetX, 0);
    game::Set(self, gv::mOffsetY, 0);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mToTint, false);
    game::Set(self, gv::mTintR, 255);
    game::Set(self, gv::mTintG, 0);
    game::Set(self, gv::mTintB, 0);
}

void kwl_Object_o_CharacterName_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Worked example: with elapsed 0 and dt 0.1, elapsed becomes 1, so offsetX = 2·sin 1 ≈ 1.68
    // and offsetY = 2·sin 1.5 ≈ 1.99. Y moves at 1.5 times the frequency of X, and both stay
    // within ±2 pixels.
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real() * kWobbleRate;
    game::Set(self, gv::mElapsed, elapsed);
    game::Set(self, gv::mOffsetX, kWobble * std::sin(elapsed));
    game::Set(self, gv::mOffsetY, kWobble * std::sin(1.5 * elapsed));
}

void kwl_Object_o_CharacterName_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::draw_set_halign, self, other, {1});
    const std::string locale = outlined_caption::Locale(self, other);
    game::Run(kwl_Script_set_font, self, other, {locale.c_str(), 1});
    const bool tinted = game::Get(self, gv::mToTint).Bool();
    const double shadow = outlined_caption::Colour(self, other, 187, 63, 8, tinted);
    const double scale = Scale(locale);
    // The locale factor multiplies image_xscale and image_yscale, so a tween on image_xscale still
    // pops the caption. For example, image_xscale 1 in "jp" draws at 0.75.
    const double xscale = game::Get(self, bv::image_xscale).Real() * scale;
    const double yscale = game::Get(self, bv::image_yscale).Real() * scale;
    const double x = game::Get(self, bv::x).Real() + game::Get(self, gv::mOffsetX).Real();
    const double y = game::Get(self, bv::y).Real() + game::Get(self, gv::mOffsetY).Real();
    const game::Value caption = game::Get(self, gv::mCaption);
    const game::Value alpha = game::Get(self, bv::image_alpha);
    // The shadow passes at y+2 and then y+1 come before the face pass at y. The face is drawn
    // last, so it lies on top with a two-pixel shadow below it.
    for (const double below : {2.0, 1.0})
        outlined_caption::Pass(self, other, x, y + below, caption, kSeparation, kWidth, xscale, yscale, shadow, alpha);
    const double face = outlined_caption::Colour(self, other, 255, 236, 117, tinted);
    outlined_caption::Pass(self, other, x, y, caption, kSeparation, kWidth, xscale, yscale, face, alpha);
}

// Runs only the parent's create event.
void kwl_Object_o_CharacterName_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
