/*
 * Runs the ending's coin shower. Create sets the coin total, the drop interval, a sweep range 10
 * px inside the play area and the sound counters. Each Step slides the spawner along a sine
 * between mMinX and mMaxX, drops a coin when the drop clock passes the interval, counts down the
 * catch-sound gap, and removes the spawner once no coins remain to drop and none exist. Other_10
 * is performed by each caught coin and plays the catch sound unless one played within the gap.
 */
#include "game/world/FallingCoinSpawner.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(random_range)
GAME_BUILTIN(sin)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kCoins = 100;
constexpr double kDropInterval = 0.075;
constexpr double kSweepInset = 10;
constexpr double kSweepRate = 2;  // radians per second
// The drop sound plays when the counter reaches this value. The counter starts at it, so drops 1,
// 3, 5 and so on sound: 2 plays and resets to 0, +1 gives 1, the next drop is silent and +1 gives
// 2.
constexpr int kDropsPerSound = 2;
constexpr int kDropSound = 29;
constexpr int kDropPriority = 30;
constexpr int kCatchSound = 3;
constexpr int kCatchPriority = 50;
constexpr double kCatchSoundGap = 0.1;

double Var(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

void Add(CInstance* self, const CodeVariableRef& variable, double amount)
{
    game::Set(self, variable, Var(self, variable) + amount);
}

// x follows sin of theta mapped to 0..1 across mMinX..mMaxX. Theta 0 puts it at the middle and
// pi/2 at mMaxX; at 2 radians per second a full sweep takes about 3.1 s.
void Sweep(CInstance* self, CInstance* other, double dt)
{
    Add(self, gv::mTheta, dt * kSweepRate);
    const double along = game::Call(bi::sin, self, other, {game::Get(self, gv::mTheta)}).Real() * 0.5 + 0.5;
    game::Set(self, bv::x, Var(self, gv::mMinX) + along * (Var(self, gv::mMaxX) - Var(self, gv::mMinX)));
}

void Drop(CInstance* self, CInstance* other)
{
    // Subtracting the interval keeps the overshoot, so elapsed 0.08 leaves 0.005 toward the next
    // drop.
    Add(self, gv::mDropElapsed, -Var(self, gv::mDropInterval));
    game::Run(kwl_Script_instance_create, self, other,
              {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_FallingCoin});
    // Counter at or above the interval plays the sound and takes the interval off; the +1 below
    // then counts this drop.
    if (!game::Less(game::Get(self, gv::mSpawnAudioCounter), game::Get(self, gv::mSpawnAudioInterval))) {
        Add(self, gv::mSpawnAudioCounter, -Var(self, gv::mSpawnAudioInterval));
        game::CallScript(scr::play_audio, self, other,
                         {kDropSound, kDropPriority, false, game::Call(bi::random_range, self, other, {0.2, 0.3})});
    }
    Add(self, gv::mSpawnAudioCounter, 1);
    Add(self, gv::mDropAmount, -1);
}

}  // namespace

void kwl_Object_o_FallingCoinSpawner_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mDropAmount, kCoins);
    game::Set(self, gv::mDropInterval, kDropInterval);
    game::Set(self, gv::mDropElapsed, 0);
    game::Set(self, gv::mMinX, game::CallScript(scr::get_gamespace_left, self, other).Real() + kSweepInset);
    game::Set(self, gv::mMaxX, game::CallScript(scr::get_gamespace_right, self, other).Real() - kSweepInset);
    game::Set(self, gv::mTheta, 0);
    game::Set(self, gv::mSoundPlayedElapsed, 0);
    game::Set(self, gv::mSpawnAudioInterval, kDropsPerSound);
    // Starts full so that the first drop is heard.
    game::Set(self, gv::mSpawnAudioCounter, game::Get(self, gv::mSpawnAudioInterval));
}

void kwl_Object_o_FallingCoinSpawner_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt = game::Global(gv::dt).Real();
    Sweep(self, other, dt);
    Add(self, gv::mDropElapsed, dt);
    // Both tests are strict, so a drop needs elapsed past the interval and at least one coin left.
    // Only one Drop can run per step.
    if (game::Greater(game::Get(self, gv::mDropElapsed), game::Get(self, gv::mDropInterval)) &&
        game::Greater(game::Get(self, gv::mDropAmount), 0))
        Drop(self, other);
    // Counts down with no floor. Going negative is what lets Other_10 play.
    Add(self, gv::mSoundPlayedElapsed, -dt);
    // The spawner outlives its last drop until every coin is caught or has fallen away.
    if (!game::Greater(game::Get(self, gv::mDropAmount), 0) &&
        !game::Call(bi::instance_exists, self, other, {obj::o_FallingCoin}).Bool())
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_FallingCoinSpawner_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Plays only while the countdown is below 0. It is then reset to 0.1, so a second catch within
    // that time is silent.
    if (!game::Less(game::Get(self, gv::mSoundPlayedElapsed), 0))
        return;
    game::Set(self, gv::mSoundPlayedElapsed, kCatchSoundGap);
    game::CallScript(scr::play_audio, self, other,
                     {kCatchSound, kCatchPriority, false, game::Call(bi::random_range, self, other, {0.95, 1.05})});
}

void kwl_Object_o_FallingCoinSpawner_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
