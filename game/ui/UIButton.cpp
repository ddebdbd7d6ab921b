/*
 * Keeps each menu element's drawn y apart from its real y. Step lets the bump offset fade, and
 * both draw events add the two offsets only while draw_self runs. Draw_0 covers normal frames, and
 * Draw_64 covers the frames in which the colour pass is collecting.
 */
#include "game/ui/UIButton.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/ui/HudText.h"
#include "game/ui/MenuChrome.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kNoSprite = -4;
constexpr double kBumpDecay = 10;

// The sprite drawn where the two offsets put it; `y` is given back after.
void DrawLowered(CInstance* self, CInstance* other)
{
    const double lowered = game::Get(self, gv::mOffset).Real() + game::Get(self, gv::mAnimatedOffset).Real();
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + lowered);
    game::Call(bi::draw_self, self, other);
    game::Set(self, bv::y, game::Get(self, bv::y).Real() - lowered);
}

}  // namespace

void kwl_Object_o_UIButton_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Both sprites start as kNoSprite until a child or the container sets them.
    game::Set(self, gv::mIdleSprite, kNoSprite);
    game::Set(self, gv::mSelectedSprite, kNoSprite);
    game::Set(self, gv::mOffset, 0);
    game::Set(self, gv::mAnimatedOffset, 0);
}

void kwl_Object_o_UIButton_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double bump = game::Get(self, gv::mAnimatedOffset).Real();
    // Loses ten times the frame's share of it each step; a bump of 8 with dt2 0.016 becomes 8 × (1
    // − 0.16) = 6.72.
    game::Set(self, gv::mAnimatedOffset, bump - bump * game::Global(gv::dt2).Real() * kBumpDecay);
}

void kwl_Object_o_UIButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (game::Get(self, bv::visible).Bool() && !menu::Preprocessing(self, other))
        DrawLowered(self, other);
}

void kwl_Object_o_UIButton_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Nothing this frame while the colour pass has no surface yet (made in
    // its pre-draw) or has lost it.
    if (!game::Get(self, bv::visible).Bool() || !hud::TargetPreprocessing(self, other))
        return;
    DrawLowered(self, other);
    // Releases the surface target that the check left set, so later drawing goes back to the
    // screen.
    game::Call(bi::surface_reset_target, self, other);
}

void kwl_Object_o_UIButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
