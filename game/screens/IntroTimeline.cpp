/*
 * Runs the intro timeline's moments, each with the timeline's instance as self: a black camera
 * flash, a right press held at one moment and released at the next, the rumble with a shake and a
 * camera zoom, the crash, an aftershock and the hand-over to the player. At the crash, the rumble
 * object goes away, sound and delayed music start, and every instance on the "InstancesToBreak"
 * layer becomes debris. The camera then drops and the sign tilts. TweenEach and BreakTiles hold
 * the two patterns the moments share.
 */
#include "game/screens/IntroTimeline.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/SoundEffects.h"
#include "game/foundation/DelayedAction.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ScriptArrays.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(layer_get_all_elements)
GAME_BUILTIN(layer_instance_get_instance)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kBlack = 0;
constexpr double kWhite = 16777215;
constexpr double kPriority = 100;
// Debris appears 8 units right of and below each broken piece's own x and y.
constexpr double kDebrisInset = 8;

// A tween of one variable of every instance of `object`, played once.
void TweenEach(CInstance* self, CInstance* other, int object, int setter, int ease, double delay, double seconds,
               double from, double to)
{
    // Each instance of `object` is the target once and passes its own id, so every instance gets a
    // tween of its own; with no instance, nothing is tweened.
    game::With(object, self, other, [&](CInstance* target, CInstance* caller) {
        game::Run(kwl_Script_TweenFire, target, caller,
                  {game::Get(target, bv::id), setter, ease, 0, 1, delay, seconds, from, to});
    });
}

void BreakTiles(CInstance* self, CInstance* other)
{
    // The layer gives element ids, not instances; each element is mapped to its instance below
    // before it can be broken.
    game::Value elements = game::Call(bi::layer_get_all_elements, self, other, {"InstancesToBreak"});
    const int32_t count = foundation::ArrayLength(elements);
    for (int32_t i = 0; i < count; ++i) {
        const game::Value tile =
            game::Call(bi::layer_instance_get_instance, self, other, {foundation::Element(elements, i)});
        // The piece is self here, so its x and y are read for the debris before instance_destroy
        // removes it; swapping the two calls would read a destroyed instance.
        game::With(tile.Int(), self, other, [](CInstance* piece, CInstance* caller) {
            game::Run(kwl_Script_instance_create, piece, caller,
                      {game::Get(piece, bv::x).Real() + kDebrisInset, game::Get(piece, bv::y).Real() + kDebrisInset,
                       obj::o_IntroDebris});
            game::Call(bi::instance_destroy, piece, caller);
        });
    }
}

}  // namespace

void Timeline_tl_intro_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::CallScript(scr::camera_flash, self, other, {1, 1, kBlack});
}

void Timeline_tl_intro_1(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // The right input stays held on self until the next moment clears it.
    game::Set(self, gv::rightPressed, 1);
}

void Timeline_tl_intro_2(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::rightPressed, 0);
}

void Timeline_tl_intro_3(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::CallScript(scr::camera_shake, self, other, {0.0075, 2, true});
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_IntroRumble});
    // Zooms the camera from 1 to 1.2 in 0.5 s with no delay; moment 6 picks up from 1.2.
    TweenEach(self, other, obj::o_CameraMan, scr::mZoomAmt__, scr::EaseOutBack, 0, 0.5, 1, 1.2);
}

void Timeline_tl_intro_4(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::CallScript(scr::camera_shake, self, other, {0.01, 0.15, true});
    game::CallScript(scr::camera_flash, self, other, {0.35, 1, kWhite});
    // Ends the rumble loop that moment 3 created.
    game::Call(bi::instance_destroy, self, other, {obj::o_IntroRumble});
    game::Run(kwl_Script_play_audio, self, other, {snd::snd_08, kPriority, 0, 0.95});
    game::Run(kwl_Script_play_audio_delayed, self, other, {snd::mus_18, kPriority, 0, 0.8, 0.25});
    BreakTiles(self, other);
    // The drop of 80 starts 0.2 s after the crash and takes 0.35 s, while the sign turns from 0 to
    // -45 degrees over 0.75 s.
    TweenEach(self, other, obj::o_CameraMan, scr::mPosY__, scr::EaseOutQuad, 0.2, 0.35, 0, 80);
    TweenEach(self, other, obj::o_IntroSign, scr::image_angle__, scr::EaseOutQuad, 0, 0.75, 0, -45);
}

void Timeline_tl_intro_5(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Run(kwl_Script_play_audio_delayed, self, other, {snd::snd_21, kPriority, 0, 1, 0});
    game::CallScript(scr::camera_shake, self, other, {0.0035, 0.75, true});
}

void Timeline_tl_intro_6(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    TweenEach(self, other, obj::o_CameraMan, scr::mZoomAmt__, scr::EaseOutBack, 0, 0.35, 1.2, 1.3);
    // Only after these flags are set does the player get the arrows and control.
    game::With(obj::o_CutscenePlayer, self, other, [](CInstance* hero, CInstance*) {
        game::Set(hero, gv::mDrawArrows, 1);
        game::Set(hero, gv::mPlayerControlled, 1);
    });
}
