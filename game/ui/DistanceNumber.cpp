/*
 * The game-over distance object draws through `DrawNumber` in two draw events. The normal Draw
 * targets the pre-processing surface when `TargetPreprocessing` reports one and resets the target
 * afterwards. The GUI Draw draws only while no o_GfxPreprocessing exists. Placement, scale and
 * count come from `mPosX`, `mPosY`, `mTextScale` and `mCurrMeters`, which are set from outside
 * after creation; Step does nothing.
 */
#include "game/ui/DistanceNumber.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/ui/DistanceDigits.h"
#include "game/ui/HudText.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(visible)

namespace {

constexpr double kOffScreen = -100;
constexpr double kStoryLimit = 1000;
constexpr double kBaseAdvance = 14;
constexpr double kBaseScale = 0.7;
constexpr double kBlack = 0;

bool Shown(CInstance* self, CInstance* other)
{
    if (!game::Get(self, bv::visible).Bool())
        return false;
    return game::Less(game::Get(self, gv::mCurrMeters), kStoryLimit) ||
           game::CallScript(scr::is_endless, self, other).Bool();
}

void DrawNumber(CInstance* self, CInstance* other)
{
    hud::SetFont(self, other, fnt::fnt_small, hud::kAlignCentre);
    const double scale = game::Get(self, gv::mTextScale).Real();
    const std::string text = hud::DistanceText(self, other, game::Get(self, gv::mCurrMeters).Real());
    const double top = game::Get(self, gv::mPosY).Real();
    const hud::TextPass pass{0, 100, scale, scale};
    // The advance scales with the text, 14 px at scale 0.7, so the created scale of 0.75 gives 15
    // px.
    const double advance = kBaseAdvance * (scale / kBaseScale);
    for (const hud::PlacedCharacter& c : hud::PlaceDigits(text, advance, game::Get(self, gv::mPosX).Real())) {
        const game::Value character(c.character.c_str());
        // A black shadow offset 2 right and 5 down at 0.75 alpha, then dark orange 2 down, then
        // the face.
        hud::DrawPass(self, other, c.x + 2, top + 5, character, pass, kBlack, 0.75);
        hud::DrawPass(self, other, c.x, top + 2, character, pass, hud::kDarkOrange, 1);
        hud::DrawPass(self, other, c.x, top, character, pass, hud::kLightYellow, 1);
    }
}

}  // namespace

void kwl_Object_o_DistanceCounterGUI_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mCurrMeters, 0);
    game::Set(self, gv::mPosX, kOffScreen);
    game::Set(self, gv::mPosY, kOffScreen);
    game::Set(self, gv::mTextScale, 0.75);
    // In front of the colour pass; without one it keeps its own depth.
    if (game::Exists(self, other, obj::o_GfxPostprocessing))
        game::Set(self, bv::depth, game::GetOf(obj::o_GfxPostprocessing, bv::depth).Real() - 2);
}

void kwl_Object_o_DistanceCounterGUI_Step_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_DistanceCounterGUI_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!Shown(self, other))
        return;
    const bool surface = hud::TargetPreprocessing(self, other);
    DrawNumber(self, other);
    // The target is reset only when this draw set one and pre-processing still exists, so a draw
    // without a surface leaves the current target alone.
    if (surface && game::Exists(self, other, obj::o_GfxPreprocessing))
        game::Call(bi::surface_reset_target, self, other);
}

void kwl_Object_o_DistanceCounterGUI_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // With pre-processing, the surface pass of the normal Draw is the only one; without it the
    // number is drawn here as well.
    if (!Shown(self, other) || game::Exists(self, other, obj::o_GfxPreprocessing))
        return;
    DrawNumber(self, other);
}

void kwl_Object_o_DistanceCounterGUI_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
