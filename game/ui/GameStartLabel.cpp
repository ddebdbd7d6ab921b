/*
 * Shows the start-of-level caption for 1.5 s while holding the game paused, then unpauses it and
 * removes itself. Create fetches the localized text, starts the bounce and sets the timers. Each
 * Step pauses again, runs the inherited step, derives w from h, lifts the label, flickers its
 * alpha, plays the start sound once, and calls Finish when time runs out. Draw picks a per-locale
 * layout and draws two dark orange shadows under a light yellow face.
 */
#include "game/ui/GameStartLabel.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/SoundEffects.h"
#include "game/foundation/Text.h"
#include "game/screens/GamePause.h"
#include "game/ui/HudText.h"
#include "game/screens/UIElements.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kShowSeconds = 1.5;
constexpr double kFlashInterval = 0.04;
constexpr double kSoundWhenLeft = 0.9;
constexpr double kRisePerSecond = 8;
constexpr double kBounceDelay = 0.6;
constexpr double kElasticity = 0.25;
constexpr double kBelowTop = 90;

struct Layout {
    // These are the per-locale text scale, separation, width, and the y offsets of the two shadow
    // layers.
    double scale, separation, width, shade1, shade2;
};

Layout LayoutFor(const std::string& locale)
{
    // English gets a smaller scale, a wider separation and deeper shadows. In the other cases the
    // width is 180 over the scale: 180 for ru and 144 for the rest.
    if (locale == "en")
        return {0.75, 35, 180, 2, 4};
    if (locale == "ru")
        return {1, 14, 180 / 1.0, 1, 2};
    return {1.25, 12, 180 / 1.25, 1, 2};
}

// The widening of a squashed bounce: w follows h.
void Widen(CInstance* self)
{
    // Worked example: with oW = oH = 1 and elasticity 0.25, h = 0.6 gives w = 1 × (1 + 0.4 × 0.25)
    // = 1.1. An h above oH makes w narrower than oW.
    const double oW = game::Get(self, gv::oW).Real();
    const double h = game::Get(self, gv::h).Real();
    const double oH = game::Get(self, gv::oH).Real();
    game::Set(self, gv::w, oW * (1 + (1 - h / oH) * game::Get(self, gv::elasticity).Real()));
}

void Finish(CInstance* self, CInstance* other)
{
    // State 1 keeps Step's finish check from matching again.
    game::Set(self, gv::state, 1);
    game::Run(kwl_Script_game_pause, self, other, {0});
    game::Call(bi::instance_destroy, self, other);
    game::CallScript(scr::camera_flash, self, other, {0.3, 0.25});
    // The music starts only when the overall score is exactly 0.
    if (game::Equal(game::CallScript(scr::get_overall_score, self, other), 0))
        game::CallScript(scr::play_music, self, other, {snd::mus_12, 1});
}

}  // namespace

void kwl_Object_o_GameStartLabel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    // w and h start at 0, but the first Widen with h still 0 already gives w = 1 × (1 + 1 × 0.25)
    // = 1.25.
    game::Set(self, gv::oW, 1);
    game::Set(self, gv::oH, 1);
    game::Set(self, gv::w, 0);
    game::Set(self, gv::h, 0);
    game::Set(self, gv::elasticity, kElasticity);
    game::Set(self, gv::bounceCount, 0);
    game::Set(self, gv::mStartLabelStr, game::Run(kwl_Script_get_text, self, other, {"start_quorbling"}));
    game::Run(kwl_Script_start_bouncing, self, other, {game::Get(self, bv::id), kBounceDelay});
    game::Set(self, bv::depth, -10001);
    game::Set(self, bv::image_alpha, 1);
    game::Set(self, gv::mFlashingElapsed, 0);
    game::Set(self, gv::mFlashingInterval, kFlashInterval);
    // mTotalElapsed holds the time left and counts down from 1.5.
    game::Set(self, gv::mTotalElapsed, kShowSeconds);
    game::Set(self, gv::state, 0);
    game::Set(self, gv::mHasPlayStartSound, false);
}

void kwl_Object_o_GameStartLabel_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // A pause is requested at the start of every step, so the game stays paused for the label's
    // whole life.
    game::Run(kwl_Script_game_pause, self, other, {1});
    game::Call(bi::event_inherited, self, other);
    Widen(self);
    const double dt2 = game::Global(gv::dt2).Real();
    game::Set(self, bv::y, game::Get(self, bv::y).Real() - kRisePerSecond * dt2);
    const double left = game::Get(self, gv::mTotalElapsed).Real() - dt2;
    game::Set(self, gv::mTotalElapsed, left);
    const double flashing = game::Get(self, gv::mFlashingElapsed).Real() + dt2;
    game::Set(self, gv::mFlashingElapsed, flashing);
    const game::Value interval = game::Get(self, gv::mFlashingInterval);
    // Unlike FlashingText, the flicker fires as soon as the clock reaches the interval, and it
    // swaps alpha between 1 and 0.5 rather than hiding the text.
    if (!game::Less(flashing, interval)) {
        game::Set(self, gv::mFlashingElapsed, flashing - interval.Real());
        game::Set(self, bv::image_alpha, game::Equal(game::Get(self, bv::image_alpha), 1) ? 0.5 : 1);
    }
    // The start sound plays once, on the first step with under 0.9 s left, which is about 0.6 s
    // in.
    if (!game::Get(self, gv::mHasPlayStartSound).Bool() && game::Less(left, kSoundWhenLeft)) {
        game::Set(self, gv::mHasPlayStartSound, true);
        game::Run(kwl_Script_play_audio, self, other, {snd::snd_14, 50, false, 1});
    }
    // Finish runs on the first step where the time left is 0 or less and state is still 0.
    if (!game::Greater(left, 0) && game::Equal(game::Get(self, gv::state), 0))
        Finish(self, other);
}

void kwl_Object_o_GameStartLabel_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value locale = game::Run(kwl_Script_get_locale, self, other);
    hud::SetLocaleFont(self, other, 0, hud::kAlignCentre);
    const Layout layout = LayoutFor(locale.Text());
    const double x = hud::HalfViewWidth(self, other);
    // The label sits 90 pixels below the game's top offset, plus its own y. Step lowers y by 8 per
    // second, so over 1.5 s the label rises 12 pixels.
    const double top = game::GetOf(obj::o_GameLogic, gv::topOffset).Real() + kBelowTop + game::Get(self, bv::y).Real();
    // Both scales are the bounce's w and h multiplied by the locale scale.
    const hud::TextPass pass{layout.separation, layout.width, game::Get(self, gv::w).Real() * layout.scale,
                             game::Get(self, gv::h).Real() * layout.scale};
    const game::Value text = game::Get(self, gv::mStartLabelStr);
    const double alpha = game::Get(self, bv::image_alpha).Real();
    // The shadows sit shade1 and shade2 pixels below the face, at the same flickering alpha.
    hud::DrawPass(self, other, x, top + layout.shade1, text, pass, hud::kDarkOrange, alpha);
    hud::DrawPass(self, other, x, top + layout.shade2, text, pass, hud::kDarkOrange, alpha);
    hud::DrawPass(self, other, x, top, text, pass, hud::kLightYellow, alpha);
}

void kwl_Object_o_GameStartLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
