/*
 * Drives the touch buttons of the game-over screen through three shared helpers. SlideIn sets a
 * button's sprites, records its placed y as targetY, moves it just below the screen and tweens it
 * back up. Triggered runs the inherited step and reports a trigger only while no transition-out
 * exists. DrawOnGui draws the current sprite in the GUI pass. Restart and home start a transition
 * to their room, and the share back button makes every share panel perform its other/user-0 event.
 * Each Draw_0 is empty, so the buttons appear only in Draw_64.
 */
#include "game/ui/GameOverTouchButtons.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/tween/TweenScripts.h"
#include "game/ui/HudText.h"

GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_perform)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// This is the number of pixels below the screen bottom at which the slide starts.
constexpr double kBelowView = 10;
constexpr double kSlideDelay = 0.1;
constexpr double kSlideSeconds = 0.25;
constexpr int kOtherEvent = 7;
constexpr int kUserEvent0 = 10;

// Only the transition is created here, with its target room. Unlike the menu's Leave, it plays no
// sound and sets no mActivated.
void GoTo(CInstance* self, CInstance* other, int room)
{
    const game::Value transition = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut});
    game::SetOf(transition.Int(), gv::mTargetRoom, room);
}

int HomeRoom(CInstance* self, CInstance* other)
{
    // Endless runs go home to the endless room; all others go to level select.
    return game::CallScript(scr::is_endless, self, other).Bool() ? rm::endless : rm::levelselect;
}

bool SharePanelOpen(CInstance* self, CInstance* other) { return game::Exists(self, other, obj::o_ShareManager); }

}  // namespace

namespace touch_button {

void SlideIn(CInstance* self, CInstance* other, int idle, int down)
{
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, idle);
    game::Set(self, gv::mDownSprite, down);
    // The y the button was placed at becomes its resting target, so the slide ends where the room
    // put it.
    const game::Value rest = game::Get(self, bv::y);
    game::Set(self, gv::targetY, rest);
    const double below = game::Run(kwl_Script_get_screen_bottom, self, other).Real() + kBelowView;
    game::Set(self, bv::y, below);
    // y is tweened with ease-out-back from below the screen to rest, starting after 0.1 s and
    // lasting 0.25 s. Ease-out-back passes the rest point briefly before settling on it.
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::y__, scr::EaseOutBack, 0, 1, kSlideDelay, kSlideSeconds, below, rest});
    // Only buttons that go through SlideIn act on release. StaticHomeButton skips SlideIn and so
    // never sets this.
    game::Set(self, gv::mTriggerOnRelease, 1);
}

bool Triggered(CInstance* self, CInstance* other)
{
    game::Call(bi::event_inherited, self, other);
    return game::Get(self, gv::mIsTriggered).Bool() && !game::Exists(self, other, obj::o_TransitionOut);
}

void DrawOnGui(CInstance* self, CInstance* other)
{
    const game::Value scale = game::Get(self, bv::image_xscale);
    // Only frame 0 is drawn, with the x scale used on both axes, in white at full alpha.
    // image_yscale and image_alpha play no part.
    game::Call(bi::draw_sprite_ext, self, other,
               {game::Get(self, bv::sprite_index), 0, game::Get(self, bv::x), game::Get(self, bv::y), scale, scale, 0,
                hud::kWhite, 1});
}

}  // namespace touch_button

void kwl_Object_o_RestartButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    touch_button::SlideIn(self, other, spr::spr_062, spr::spr_063);
}

void kwl_Object_o_RestartButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // While the share panel is open, Triggered is not called at all because of the short-circuit,
    // so the inherited step does not run for this button that frame.
    if (!SharePanelOpen(self, other) && touch_button::Triggered(self, other))
        GoTo(self, other, rm::game);
}

void kwl_Object_o_RestartButton_Draw_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_RestartButton_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    touch_button::DrawOnGui(self, other);
}

void kwl_Object_o_RestartButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_HomeButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    touch_button::SlideIn(self, other, spr::spr_068, spr::spr_069);
}

void kwl_Object_o_HomeButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!SharePanelOpen(self, other) && touch_button::Triggered(self, other))
        GoTo(self, other, HomeRoom(self, other));
}

void kwl_Object_o_HomeButton_Draw_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_HomeButton_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    touch_button::DrawOnGui(self, other);
}

void kwl_Object_o_HomeButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_StaticHomeButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    // It uses the same sprites as HomeButton but stays where it was placed, and its Step checks
    // for no share panel.
    game::Set(self, gv::mIdleSprite, spr::spr_068);
    game::Set(self, gv::mDownSprite, spr::spr_069);
}

void kwl_Object_o_StaticHomeButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (touch_button::Triggered(self, other))
        GoTo(self, other, HomeRoom(self, other));
}

void kwl_Object_o_StaticHomeButton_Draw_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_StaticHomeButton_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    touch_button::DrawOnGui(self, other);
}

void kwl_Object_o_StaticHomeButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_ShareBackButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    touch_button::SlideIn(self, other, spr::spr_066, spr::spr_067);
}

void kwl_Object_o_ShareBackButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!touch_button::Triggered(self, other))
        return;
    // Each share panel instance performs the event with itself as self and this button as other.
    game::With(obj::o_ShareManager, self, other, [](CInstance* panel, CInstance* button) {
        game::Call(bi::event_perform, panel, button, {kOtherEvent, kUserEvent0});
    });
}

void kwl_Object_o_ShareBackButton_Draw_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_ShareBackButton_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    touch_button::DrawOnGui(self, other);
}

void kwl_Object_o_ShareBackButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
