/*
 * Runs a caption that lives for mFlashDuration seconds of dt2 time. Create seeds the two clocks, a
 * white colour and a 5-pixel offset. Step advances both clocks by dt2, toggles visibility each
 * time the blink clock passes mFlashInterval, eases mOffsetY toward zero, and destroys the
 * instance once the life clock reaches mFlashDuration. Draw paints the caption only while the
 * instance is visible.
 */
#include "game/ui/FlashingText.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/ui/HudText.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

void kwl_Object_o_FlashingText_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mCaption, "");
    game::Set(self, gv::mColor, hud::kWhite);
    game::Set(self, gv::mOffsetY, 5);
    game::Set(self, gv::mFlashElapsed, 0);
    game::Set(self, gv::mFlashInterval, 0.05);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mFlashDuration, 2.5);
}

void kwl_Object_o_FlashingText_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt2 = game::Global(gv::dt2).Real();
    // Both clocks advance by the same dt2. The blink clock is the only one wound back, and only
    // when it toggles.
    const double flash = game::Get(self, gv::mFlashElapsed).Real() + dt2;
    const double alive = game::Get(self, gv::mElapsed).Real() + dt2;
    game::Set(self, gv::mFlashElapsed, flash);
    game::Set(self, gv::mElapsed, alive);
    const game::Value interval = game::Get(self, gv::mFlashInterval);
    // A toggle needs the clock to exceed the interval, not just reach it. The interval is
    // subtracted rather than the clock being zeroed, so any overshoot carries into the next blink
    // and the rate does not drift.
    if (game::Greater(flash, interval)) {
        game::Set(self, gv::mFlashElapsed, flash - interval.Real());
        game::Set(self, bv::visible, !game::Get(self, bv::visible).Bool());
    }
    const double offset = game::Get(self, gv::mOffsetY).Real();
    // Each step removes dt2's share of what is left. From 5 with dt2 = 0.1 the offset goes 4.5,
    // then 4.05, and so on, decaying toward 0 without crossing it while dt2 stays below 1.
    game::Set(self, gv::mOffsetY, offset - dt2 * offset);
    // The test is "not less", so the instance is destroyed on the step where the life clock
    // reaches 2.5 with the Create values.
    if (!game::Less(alive, game::Get(self, gv::mFlashDuration)))
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_FlashingText_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // In the hidden phase nothing at all is drawn, shadows included, which is what makes the blink
    // show.
    if (!game::Get(self, bv::visible).Bool())
        return;
    hud::SetLocaleFont(self, other, 1, hud::kAlignLeft);
    const hud::TextPass pass{0, 400, 1, 1};
    const double x = game::Get(self, bv::x).Real();
    const double top = game::Get(self, bv::y).Real() + game::Get(self, gv::mOffsetY).Real();
    const double alpha = game::Get(self, bv::image_alpha).Real();
    const double colour = game::Get(self, gv::mColor).Real();
    const game::Value text = game::Get(self, gv::mCaption);
    // Two half-alpha layers are drawn 2 and 1 pixels lower, then the face at full alpha. The face
    // comes last so it ends on top.
    hud::DrawPass(self, other, x, top + 2, text, pass, colour, alpha * 0.5);
    hud::DrawPass(self, other, x, top + 1, text, pass, colour, alpha * 0.5);
    hud::DrawPass(self, other, x, top, text, pass, colour, alpha);
}

void kwl_Object_o_FlashingText_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
