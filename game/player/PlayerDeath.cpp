/*
 * Runs the player's death. Enter records the loss, counts a round for the ad manager when one
 * exists, switches to the death sprite, and ends the run through each o_GameLogic. It then throws
 * the body upward and starts either the game over animation or a delayed free continue at the
 * boss. Fall then applies spin, gravity and movement, and puffs smoke while the body is charred.
 * Fall starts from the mCurrSpeedY that Enter sets.
 */
#include "game/player/PlayerDeath.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/CharacterState.h"
#include "game/player/PlayerStates.h"
#include "game/player/SpeedTrail.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(application_surface_enable)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(event_perform)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_xscale)

namespace {

constexpr int kEventOther = 7;
constexpr int kUserEvent1 = 11;
// Upward speeds, since negative y is up; a death on the bottom spikes throws harder, at -220
// against -150.
constexpr double kBottomSpikesThrow = -220;
constexpr double kThrow = -150;
constexpr double kSpin = 250;
constexpr double kSmokeInterval = 0.05;
constexpr int kDeathSound = 4;

double Num(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }


// The run is over: scrolling stops and the run controller ends the run.
void EndTheRun(CInstance* self, CInstance* other)
{
    // For each o_GameLogic, scrolling stops and its user event 1 is performed (event type 7,
    // number 11).
    player_with::Each(self, other, obj::o_GameLogic, [](CInstance* logic, CInstance* with) {
        game::Set(logic, gv::scrollSpeed, 0);
        game::Call(bi::event_perform, logic, with, {kEventOther, kUserEvent1});
        return true;
    });
}

}  // namespace

namespace player_death {

void Enter(CInstance* self, CInstance* other, player_state::Character who)
{
    // Only the real player counts the achievement and stops the speed-up effect; the intro's copy
    // skips both.
    const bool player = who == player_state::Character::kPlayer;
    if (player)
        game::CallScript(scr::update_achievements, self, other, {4});
    game::Call(bi::application_surface_enable, self, other, {1});
    // o_Player's draw end event reads this flag, clears it and captures the screen once.
    game::Set(self, gv::mToCaptureScreen, 1);
    game::SetOf(obj::o_GlobalVars, gv::lostGame, 1);
    if (game::Exists(self, other, obj::o_AdManager))
        game::SetOf(obj::o_AdManager, gv::mRoundCount, game::GetOf(obj::o_AdManager, gv::mRoundCount).Real() + 1);
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_GfxPreprocessing});
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_GfxPostprocessing});
    game::Set(self, gv::mInnerState, player_state::kActive);
    game::Run(kwl_Script_change_sprite, self, other, {"die"});
    EndTheRun(self, other);
    game::Set(self, bv::y, Num(self, bv::y) - 5);
    if (player)
        game::Run(kwl_Script_stop_player_speedupfx, self, other);
    game::Set(self, gv::mCurrSpeedY, game::Get(self, gv::mTouchBottomSpikes).Bool() ? kBottomSpikesThrow : kThrow);
    game::CallScript(scr::camera_shake, self, other, {0.025, 0.2, 1});
    game::CallScript(scr::camera_flash, self, other, {0.2, 0.5});
    // The free continue needs both the flag and a live o_BossController. The flag is cleared,
    // which spends it, and the game over animation gets 0 instead of 1 while o_FreeBossContinue
    // appears after 1.5 s.
    const bool free = game::GetOf(obj::o_GlobalVars, gv::freeBossContinue).Bool() &&
                      game::Exists(self, other, obj::o_BossController);
    game::CallScript(scr::start_gameover_anim, self, other, {free ? 0 : 1});
    if (free) {
        game::SetOf(obj::o_GlobalVars, gv::freeBossContinue, 0);
        game::CallScript(scr::instance_create_delayed, self, other, {0, 0, obj::o_FreeBossContinue, 1.5});
    }
    game::CallScript(scr::play_audio, self, other, {kDeathSound, 55, 0, 1});
    game::CallScript(scr::stop_music, self, other);
}

void Fall(CInstance* self, CInstance* other)
{
    const double dt = game::Global(gv::dt).Real();
    // Spin follows facing: a positive xscale turns at +250 degrees per second, otherwise at -250;
    // dt 0.02 adds 5 degrees.
    const double spin = game::Greater(game::Get(self, bv::image_xscale), 0) ? kSpin : -kSpin;
    game::Set(self, bv::image_angle, Num(self, bv::image_angle) + spin * dt);
    // Speed is updated before y moves, so each step's move already includes that step's gravity.
    game::Set(self, gv::mCurrSpeedY, Num(self, gv::mCurrSpeedY) + Num(self, gv::mGravity) * dt);
    game::Set(self, bv::y, Num(self, bv::y) + Num(self, gv::mCurrSpeedY) * dt);
    if (!game::Get(self, gv::mCharred).Bool())
        return;
    game::Set(self, gv::mSmokeSpawnElapsed, Num(self, gv::mSmokeSpawnElapsed) + dt);
    if (game::Greater(game::Get(self, gv::mSmokeSpawnElapsed), kSmokeInterval)) {
        // Subtracting the interval instead of zeroing keeps the leftover: after a 0.08 s frame,
        // 0.03 carries toward the next puff. At most one puff comes per step.
        game::Set(self, gv::mSmokeSpawnElapsed, Num(self, gv::mSmokeSpawnElapsed) - kSmokeInterval);
        game::CallScript(scr::spawn_smoke, self, other, {game::Get(self, bv::x), game::Get(self, bv::y), 2});
    }
}

}  // namespace player_death
