/*
 * Draws the pulsing frame over the selected level's button. Create zeroes the timer and the
 * selected index. Step advances mElapsed by dt times 6 and sets the alpha from its sine. End step
 * moves the frame onto the button for mButtonIndex. Draw draws the frame, then the two-digit label
 * three times: a shadow at -8 and the face at -9 and -10. The label is grey when the index exceeds
 * o_SaveData.unlockedLevels. The walker's landing rewrites mButtonIndex and zeroes mElapsed, which
 * restarts the pulse.
 */
#include "game/screens/LevelButtonHighlight.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/screens/LevelButtonPlaces.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_transformed_color)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kPulseSpeed = 6;
constexpr int kAlignLeft = 0;
constexpr double kLabelLeft = 48;

struct Rgb {
    int r, g, b;
};

constexpr Rgb kShadow{187, 63, 8};
constexpr Rgb kFace{255, 236, 117};
constexpr Rgb kLockedShadow{150, 150, 150};
constexpr Rgb kLockedFace{210, 210, 210};

// "01" to "27".
std::string LevelLabel(int level)
{
    char text[16];
    // The label shows the index plus one, zero-padded: index 0 gives "01", 26 gives "27".
    std::snprintf(text, sizeof text, "%02d", level + 1);
    return text;
}

void DrawLabel(CInstance* self, CInstance* other, const std::string& label, double dy, Rgb rgb)
{
    // All four corners get one colour, so the text has no gradient; its alpha follows the frame's
    // pulse.
    const game::Value colour = game::Call(bi::make_colour_rgb, self, other, {rgb.r, rgb.g, rgb.b});
    game::Call(bi::draw_text_ext_transformed_color, self, other,
               {game::Get(self, bv::x).Real() + kLabelLeft, game::Get(self, bv::y).Real() + dy, label.c_str(), 0,
                100, 1, 1, 0, colour, colour, colour, colour, game::Get(self, bv::image_alpha)});
}

}  // namespace

void kwl_Object_o_LevelButtonHighlight_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mButtonIndex, 0);
}

// The alpha swings between 0.125 and 1.125, about once a second.
void kwl_Object_o_LevelButtonHighlight_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real() * kPulseSpeed;
    game::Set(self, gv::mElapsed, elapsed);
    // E.g. elapsed 0 gives 0.5 + 0.25 × 0.5 = 0.625; the sine's period of 2π/6 is about 1.05 s.
    game::Set(self, bv::image_alpha, 0.5 + (std::sin(elapsed) + 0.25) * 0.5);
}

void kwl_Object_o_LevelButtonHighlight_Step_2(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // The button's position is read after the map has moved this step.
    const int32_t button = screens::ButtonOfLevel(game::Get(self, gv::mButtonIndex).Int());
    game::Set(self, bv::x, game::GetOf(button, bv::x));
    game::Set(self, bv::y, game::GetOf(button, bv::y));
}

void kwl_Object_o_LevelButtonHighlight_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::draw_self, self, other);
    game::Call(bi::draw_set_font, self, other, {fnt::fnt_menu});
    game::Call(bi::draw_set_halign, self, other, {kAlignLeft});
    const game::Value level = game::Get(self, gv::mButtonIndex);
    const std::string label = LevelLabel(level.Int());
    // E.g. with unlockedLevels 3, index 3 keeps the gold colours and index 4 turns grey.
    const bool locked = game::Greater(level, game::GetOf(obj::o_SaveData, gv::unlockedLevels));
    // The shadow is drawn first and the face twice on top, one and two pixels higher.
    DrawLabel(self, other, label, -8, locked ? kLockedShadow : kShadow);
    const Rgb face = locked ? kLockedFace : kFace;
    DrawLabel(self, other, label, -9, face);
    DrawLabel(self, other, label, -10, face);
}

void kwl_Object_o_LevelButtonHighlight_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
