/*
 * Runs the in-run pause button. Each step it checks that it may act, lets the inherited button
 * logic run, and on a press or Backspace flips the global pause through game_pause, copying the
 * result into mPaused. While mPaused holds, a home button sits near the screen centre, the music
 * manager is ducked, and the draw pass lays a half-transparent black rectangle over the screen
 * before drawing the button on top. Standing gates both Step and Draw, so while a desaturation
 * effect exists or another object holds the pause, the button neither reacts nor draws.
 */
#include "game/ui/PauseButton.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/screens/GamePause.h"

GAME_BUILTIN(draw_rectangle_color)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(keyboard_check_pressed)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_alpha)

namespace {

constexpr int kBackspace = 8;
constexpr double kDepth = -10001;
constexpr double kAlpha = 0.75;
constexpr double kDim = 0.5;
constexpr double kBlack = 0;
constexpr double kDuckAbove = 0.5;
constexpr double kDuckedPitch = 0.5;
constexpr double kDuckedVolume = 0.3;

// A run that is ending cannot be paused, and a pause someone else made is
// not this button's to lift.
bool Standing(CInstance* self, CInstance* other)
{
    if (game::Call(bi::instance_exists, self, other, {obj::o_DoDesaturation}).Bool())
        return false;
    // A set global pause with mPaused clear means another object paused the game, so the button
    // stays out of the way until that pause ends.
    return !(game::Global(gv::pause).Bool() && !game::Get(self, gv::mPaused).Bool());
}

void Toggle(CInstance* self, CInstance* other)
{
    // Cleared before toggling so that one click flips the pause only once.
    game::Set(self, gv::mIsTriggered, false);
    game::Run(kwl_Script_game_pause, self, other, {!game::Global(gv::pause).Bool()});
    // Read back from the global rather than assumed, so mPaused holds whatever game_pause actually
    // left.
    game::Set(self, gv::mPaused, game::Global(gv::pause));
    if (game::Get(self, gv::mPaused).Bool()) {
        // The home button is created 19 left of and 50 above the screen centre.
        const double x = game::Run(kwl_Script_get_screencenter_x, self, other).Real() - 19;
        const double y = game::Run(kwl_Script_get_screencenter_y, self, other).Real() - 50;
        game::Run(kwl_Script_instance_create, self, other, {x, y, obj::o_StaticHomeButton});
    } else {
        game::With(obj::o_StaticHomeButton, self, other, [](CInstance* home, CInstance*) {
            game::Call(bi::instance_destroy, home, home);
        });
    }
}

// Without a music manager there is nothing to duck.
void DuckMusic(CInstance* self, CInstance* other)
{
    if (!game::Call(bi::instance_exists, self, other, {obj::o_MusicMan}).Bool())
        return;
    // Only a volume above 0.5 is ducked. Once it is set to 0.3 this check fails, so the calls on
    // every later paused step leave the ducked values alone.
    if (!game::Greater(game::GetOf(obj::o_MusicMan, gv::mVolume), kDuckAbove))
        return;
    game::SetOf(obj::o_MusicMan, gv::mPitch, kDuckedPitch);
    game::SetOf(obj::o_MusicMan, gv::mVolume, kDuckedVolume);
}

}  // namespace

void kwl_Object_o_PauseButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_223);
    game::Set(self, gv::mDownSprite, spr::spr_224);
    game::Set(self, bv::depth, kDepth);
    game::Set(self, bv::image_alpha, kAlpha);
    game::Set(self, gv::mPaused, false);
}

void kwl_Object_o_PauseButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!Standing(self, other))
        return;
    game::Call(bi::event_inherited, self, other);
    // A click (mIsTriggered, read after the inherited step) and Backspace lead to the same toggle.
    if (game::Get(self, gv::mIsTriggered).Bool() ||
        game::Call(bi::keyboard_check_pressed, self, other, {kBackspace}).Bool())
        Toggle(self, other);
    if (game::Get(self, gv::mPaused).Bool())
        DuckMusic(self, other);
}

void kwl_Object_o_PauseButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!Standing(self, other))
        return;
    if (game::Get(self, gv::mPaused).Bool()) {
        // Black at alpha 0.5 over the whole screen rectangle. Alpha goes back to 1 before
        // draw_self, so the button and later drawing are not faded.
        game::Call(bi::draw_set_alpha, self, other, {kDim});
        game::Call(bi::draw_rectangle_color, self, other,
                   {game::Run(kwl_Script_get_screen_left, self, other), game::Run(kwl_Script_get_screen_top, self, other),
                    game::Run(kwl_Script_get_screen_right, self, other),
                    game::Run(kwl_Script_get_screen_bottom, self, other), kBlack, kBlack, kBlack, kBlack, false});
        game::Call(bi::draw_set_alpha, self, other, {1});
    }
    game::Call(bi::draw_self, self, other);
}

void kwl_Object_o_PauseButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
