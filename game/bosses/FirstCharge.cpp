/*
 * Runs the boss's opening wind-up and first charge as two timed objects. The wind-up counts its
 * duration down in game time and opens the mouth once 1.5 s have passed. It then sinks the head
 * and the boss body until the lowered amount passes the depth, trembles after that, and destroys
 * itself at zero. The charge steers every o_Boss toward a heading picked at creation and moves it
 * at a fixed speed until it is out of view. Once its elapsed time passes one second it starts the
 * fight a single time, and both objects do nothing while a hit-stop exists.
 */
#include "game/bosses/FirstCharge.h"

#include <cstdint>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(random)
GAME_BUILTIN(lengthdir_x)
GAME_BUILTIN(lengthdir_y)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kWindUp = 2.3;          // seconds
constexpr double kMouthOpensAfter = 1.5;
constexpr double kSinkSpeed = 15;        // pixels per second
constexpr double kSinkDepth = 4;
constexpr double kChargeSpeed = 220;
// Each step turns by (target - direction) * 4 * dt. For example, going from 90 toward 180 with dt
// 0.05 turns 90*4*0.05 = 18 degrees, to 108. The turn slows as the gap shrinks and does not
// overshoot while 4*dt stays below 1.
constexpr double kTurnRate = 4;          // fraction of the remaining angle per second
constexpr double kMusicAfter = 1;
constexpr int32_t kRoar = snd::snd_20;
constexpr int32_t kFightMusic = snd::mus_23;
constexpr int32_t kLayoutRightThird = 5;
constexpr int32_t kLayoutLeftThird = 4;

// These are the values kept in mMouthState. The wind-up opens the mouth only while the state is
// still kWaiting, so OpenMouth runs once.
enum Mouth : int32_t { kWaiting = 0, kOpen = 1 };

double Number(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

void Tremble(CInstance* self, CInstance* other) { boss::Script(scr::boss_head_tremble, self, other); }

void OpenMouth(CInstance* self, CInstance* other)
{
    game::Set(self, gv::mMouthState, kOpen);
    boss::Script(scr::boss_open_mouth, self, other);
    Tremble(self, other);
    boss::Script(scr::play_audio, self, other, {kRoar, 500, false, 1});
    boss::Script(scr::camera_shake, self, other, {0.01, 0.25, true});
}

void Sink(CInstance* self, CInstance* other, double dt)
{
    // The boss body's y grows by the same amount as mHeadLoweredAmt. The body moves only when an
    // o_Boss exists.
    const double sink = kSinkSpeed * dt;
    game::Set(self, gv::mHeadLoweredAmt, Number(self, gv::mHeadLoweredAmt) + sink);
    if (game::Exists(self, self, obj::o_Boss))
        game::SetOf(obj::o_Boss, bv::y, game::GetOf(obj::o_Boss, bv::y).Real() + sink);
    Tremble(self, other);
}

// The one-second mark: the music and the scrolling start, or wait for the
// continue when the player is dead.
void StartFight(CInstance* self, CInstance* other)
{
    game::Set(self, gv::mPlayingMusic, true);
    if (boss::Script(scr::is_player_dead, self, other).Bool()) {
        game::SetOf(obj::o_GlobalVars, gv::startScrollingOnContinue, true);
        return;
    }
    boss::Script(scr::camera_flash, self, other, {0.25, 0.35});
    boss::Script(scr::play_music, self, other, {kFightMusic});
    boss::Script(scr::pause_scrolling, self, other, {false});
}

}  // namespace

void kwl_Object_o_BossFirstCharge01_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mDuration, kWindUp);
    // Stored so that the mouth time is measured from the start. With 2.3 s, the mouth opens once
    // mDuration falls to 0.8 or below.
    game::Set(self, gv::mInitialDuration, game::Get(self, gv::mDuration));
    game::Set(self, gv::mMouthState, kWaiting);
    game::Set(self, gv::mHeadLoweredAmt, 0);
}

void kwl_Object_o_BossFirstCharge01_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (boss::HitStop(self))
        return;
    const double dt = boss::GameTime();
    game::Set(self, gv::mDuration, Number(self, gv::mDuration) - dt);
    // Read before the branch, so on the step that opens the mouth open is still false. That step
    // neither sinks nor trembles.
    const bool open = game::Equal(game::Get(self, gv::mMouthState), kOpen);
    if (game::Equal(game::Get(self, gv::mMouthState), kWaiting) &&
        !game::Greater(game::Get(self, gv::mDuration), Number(self, gv::mInitialDuration) - kMouthOpensAfter))
        OpenMouth(self, other);
    else if (open && !game::Greater(game::Get(self, gv::mHeadLoweredAmt), kSinkDepth))
        Sink(self, other, dt);
    else if (open)
        Tremble(self, other);
    // The countdown ends at 0 or below. The tremble is stopped before the object is destroyed.
    if (game::Greater(game::Get(self, gv::mDuration), 0))
        return;
    boss::Script(scr::boss_head_stop_tremble, self, other);
    boss::DestroySelf(self);
}

void kwl_Object_o_BossFirstCharge01_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_BossFirstCharge02_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mPlayingMusic, false);
    game::Set(self, gv::mTargetDir, 0);
    // When random(1) is below 0.5 the charge heads to 180 and the platforms take the right-third
    // layout. Otherwise it keeps heading 0 with the left-third layout.
    if (game::Less(game::Call(bi::random, self, other, {1}), 0.5)) {
        game::Set(self, gv::mTargetDir, 180);
        boss::Script(scr::set_boss_platform_state, self, other, {kLayoutRightThird});
    } else {
        boss::Script(scr::set_boss_platform_state, self, other, {kLayoutLeftThird});
    }
}

void kwl_Object_o_BossFirstCharge02_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (boss::HitStop(self))
        return;
    const double dt = boss::GameTime();
    const double target = Number(self, gv::mTargetDir);
    boss::With(self, other, obj::o_Boss, [&](CInstance* body, CInstance*) {
        // The direction eases toward the target by the kTurnRate rule. The position then moves
        // along the new direction, with lengthdir splitting 220 px/s into x and y.
        const double direction = Number(body, gv::mDirection) + (target - Number(body, gv::mDirection)) * kTurnRate * dt;
        game::Set(body, gv::mDirection, direction);
        game::Set(body, bv::x,
                  Number(body, bv::x) + game::Call(bi::lengthdir_x, body, self, {kChargeSpeed, direction}).Real() * dt);
        game::Set(body, bv::y,
                  Number(body, bv::y) + game::Call(bi::lengthdir_y, body, self, {kChargeSpeed, direction}).Real() * dt);
        boss::Script(scr::camera_shake, body, self, {0.0015, 0.1, false});
    });
    if (boss::Script(scr::is_boss_out_of_view, self, other).Bool())
        boss::DestroySelf(self);
    game::Set(self, gv::mElapsed, Number(self, gv::mElapsed) + dt);
    // StartFight sets mPlayingMusic even when the player is dead, so the fight start is attempted
    // only once per charge.
    if (game::Greater(game::Get(self, gv::mElapsed), kMusicAfter) && !game::Get(self, gv::mPlayingMusic).Bool())
        StartFight(self, other);
}

void kwl_Object_o_BossFirstCharge02_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
