/*
 * Runs the boss's warning objects: each Create puts a countdown, a smoke interval and a rumble
 * handle on the instance. Each Step hands these to WarningStep, which counts the time down,
 * destroys the instance at zero and emits smoke pairs through Burst. The Smoke kind chooses where
 * the bursts rise: across the play area for the entrance, around an origin x below the play
 * bottom, or along a y range at a fixed x for the side. Derived warnings run their parent's events
 * through event_inherited first, then change the smoke origin or, for the bottom ones, call
 * ClearPath to drive the platform spawner's state near the end.
 */
#include "game/bosses/AttackWarnings.h"

#include <cstdint>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(random_range)
GAME_BUILTIN(audio_stop_sound)

namespace {

// Also the starting mSmokeInterval of the bottom and side warnings; the entrance reads this
// constant directly in WarningStep.
constexpr double kSmokeInterval = 0.2;  // seconds between two pairs of bursts
constexpr int32_t kRumble = snd::mus_18;
constexpr int32_t kRumblePriority = 100;
constexpr int32_t kRoar = snd::snd_20;
// Half the width the entrance bursts span around the screen centre; with kBottomInset the left and
// right bottom origins land at centre − 60 and centre + 60.
constexpr double kHalfPlayArea = 90;
constexpr double kBottomInset = 30;     // the left and right warnings' distance from the edge
constexpr double kSmokeSpread = 30;
// Subtracted from the play bottom for entrance smoke and added for bottom smoke, so the two rise
// 10 pixels to either side of it.
constexpr double kSmokeBelowBottom = 10;
constexpr double kClearPathBefore = 0.5;  // seconds before the end

// Values passed to set_boss_platform_state and compared with the spawner's mState.
enum Layout : int32_t { kOuterThirds = 0, kAlternateThirds = 1, kLeftTwoThirds = 2, kRightTwoThirds = 3 };

double Number(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

double Random(CInstance* self, double low, double high)
{
    return game::Call(bi::random_range, self, self, {low, high}).Real();
}

enum class Smoke { Entrance, Bottom, Side };

// One smoke burst where the warning's kind lets it rise.
void Burst(CInstance* self, CInstance* other, Smoke kind)
{
    // Each case picks one point, and the random calls draw anew for each burst, so the two bursts
    // of a pair land apart.
    double sx = 0, sy = 0;
    switch (kind) {
    case Smoke::Entrance: {
        const double centre = boss::ScreenCentreX(self);
        sx = Random(self, centre - kHalfPlayArea, centre + kHalfPlayArea);
        sy = boss::PlayBottom(self) - kSmokeBelowBottom;
        break;
    }
    case Smoke::Bottom:
        sx = Number(self, gv::mSmokeOriginX) + Random(self, -kSmokeSpread, kSmokeSpread);
        sy = boss::PlayBottom(self) + kSmokeBelowBottom;
        break;
    case Smoke::Side:
        sx = Number(self, gv::mSmokeOriginX);
        sy = Number(self, gv::mSmokeOriginY) + Random(self, -kSmokeSpread, kSmokeSpread);
        break;
    }
    boss::Script(scr::spawn_smoke, self, other, {sx, sy});
}

game::Value Rumble(CInstance* self, CInstance* other)
{
    return boss::Script(scr::play_audio, self, other, {kRumble, kRumblePriority, false, 1});
}

// The shared step: time runs out, and every 0.2 s (the remainder carried)
// a pair of bursts with the rumble restarted.
void WarningStep(CInstance* self, CInstance* other, Smoke kind)
{
    // Only the entrance keeps running while HitStop holds; the other warnings freeze both their
    // countdown and their smoke.
    if (kind != Smoke::Entrance && boss::HitStop(self))
        return;
    const double dt = boss::GameTime();
    game::Set(self, gv::mDuration, Number(self, gv::mDuration) - dt);
    if (!game::Greater(game::Get(self, gv::mDuration), 0))
        boss::DestroySelf(self);
    game::Set(self, gv::mSmokeElapsed, Number(self, gv::mSmokeElapsed) + dt);
    // The first warning has no interval of its own.
    const double interval = kind == Smoke::Entrance ? kSmokeInterval : Number(self, gv::mSmokeInterval);
    // The remainder is carried, not reset: with interval 0.2, elapsed 0.19 and dt 0.03, the sum
    // 0.22 fires a pair and leaves 0.02, so the gaps average the interval even when frame times
    // are uneven.
    if (game::Less(game::Get(self, gv::mSmokeElapsed), interval))
        return;
    Burst(self, other, kind);
    Burst(self, other, kind);
    game::Set(self, gv::mSmokeElapsed, Number(self, gv::mSmokeElapsed) - interval);
    const game::Value playing = game::Get(self, gv::mRumbleSnd);
    // The previous rumble is stopped before a new one starts, so only one plays; bottom and side
    // warnings begin with kNobody here, so their first pair stops nothing.
    if (!game::Equal(playing, boss::kNobody))
        game::Call(bi::audio_stop_sound, self, other, {playing});
    game::Set(self, gv::mRumbleSnd, Rumble(self, other));
}

// A bottom warning keeps asking for the layout clear of the boss's path in
// its last half second, until the spawner has switched to it.
void ClearPath(CInstance* self, CInstance* other, int32_t layout)
{
    // Nothing happens until 0.5 s or less remain.
    if (game::Greater(game::Get(self, gv::mDuration), kClearPathBefore))
        return;
    // Skipping when the spawner already holds the layout makes the script run once per change, and
    // again only if the spawner's state moves away.
    if (game::Equal(boss::ReadOf(self, obj::o_BossPlatformSpawner, gv::mState), layout))
        return;
    boss::Script(scr::set_boss_platform_state, self, other, {layout});
}

void Inherited(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

}  // namespace

// Elapsed starts at 0, so the first pair comes 0.2 s in, about 15 pairs over the 3 s; the rumble
// starts here rather than with the first pair.
void kwl_Object_o_BossFirstEntrance01_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mDuration, 3);
    game::Set(self, gv::mSmokeElapsed, 0);
    boss::Script(scr::camera_shake, self, other, {0.01, 3, true});
    game::Set(self, gv::mRumbleSnd, Rumble(self, other));
}

void kwl_Object_o_BossFirstEntrance01_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    WarningStep(self, other, Smoke::Entrance);
}

void kwl_Object_o_BossFirstEntrance01_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

// Elapsed starts equal to the interval, so the very first step fires a pair; with no rumble yet,
// that pair starts the first one.
void kwl_Object_o_BossBottomAppearance_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mDuration, 2);
    game::Set(self, gv::mSmokeInterval, kSmokeInterval);
    game::Set(self, gv::mSmokeElapsed, game::Get(self, gv::mSmokeInterval));
    game::Set(self, gv::mRumbleSnd, boss::kNobody);
    game::Set(self, gv::mSmokeOriginX, boss::ScreenCentreX(self));
    boss::Script(scr::camera_shake, self, other, {0.0015, 2, false});
}

void kwl_Object_o_BossBottomAppearance_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    WarningStep(self, other, Smoke::Bottom);
}

void kwl_Object_o_BossBottomAppearance_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_BossBottomCenterAppearance_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

// The inherited step runs the smoke and the countdown first, so ClearPath reads the duration that
// has just been lowered.
void kwl_Object_o_BossBottomCenterAppearance_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
    ClearPath(self, other, kOuterThirds);
}

void kwl_Object_o_BossBottomCenterAppearance_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_BossBottomLeftAppearance_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
    // Set after the inherited Create, so this origin replaces the one set there: centre − 90 + 30,
    // 60 pixels left of centre.
    game::Set(self, gv::mSmokeOriginX, boss::ScreenCentreX(self) - kHalfPlayArea + kBottomInset);
}

void kwl_Object_o_BossBottomLeftAppearance_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
    // The left warning asks for the right two thirds, the right warning for the left two, and the
    // centre one for the outer thirds.
    ClearPath(self, other, kRightTwoThirds);
}

void kwl_Object_o_BossBottomLeftAppearance_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_BossBottomRightAppearance_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
    game::Set(self, gv::mSmokeOriginX, boss::ScreenCentreX(self) + kHalfPlayArea - kBottomInset);
}

void kwl_Object_o_BossBottomRightAppearance_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
    ClearPath(self, other, kLeftTwoThirds);
}

void kwl_Object_o_BossBottomRightAppearance_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

// Unlike the bottom warnings, this one switches the platforms at once, and its smoke y comes from
// the body's mSideChargePosY, which o_Boss sets to 140 below the screen centre.
void kwl_Object_o_BossSideAppearance_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mDuration, 2);
    game::Set(self, gv::mSmokeInterval, kSmokeInterval);
    game::Set(self, gv::mSmokeElapsed, game::Get(self, gv::mSmokeInterval));
    game::Set(self, gv::mRumbleSnd, boss::kNobody);
    game::Set(self, gv::mSmokeOriginY, boss::ReadOf(self, obj::o_Boss, gv::mSideChargePosY));
    game::Set(self, gv::mSmokeOriginX, boss::PlayRight(self));
    boss::Script(scr::play_audio_delayed, self, other, {kRoar, 55, false, 0.85, 1});
    boss::Script(scr::camera_shake, self, other, {0.0015, 2, false});
    boss::Script(scr::set_boss_platform_state, self, other, {kAlternateThirds});
}

void kwl_Object_o_BossSideAppearance_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    WarningStep(self, other, Smoke::Side);
}

void kwl_Object_o_BossSideAppearance_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_BossRightAppearance_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
    // Set after the inherited Create, so the play area's right edge replaces the inherited origin
    // x.
    game::Set(self, gv::mSmokeOriginX, boss::PlayRight(self));
}

void kwl_Object_o_BossRightAppearance_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_BossLeftAppearance_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
    // Same as the right warning, but at the play area's left edge.
    game::Set(self, gv::mSmokeOriginX, boss::PlayLeft(self));
}

void kwl_Object_o_BossLeftAppearance_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}
