/*
 * Spawns the boss fight's platforms. Each step, StepLayout advances the layout clock held in
 * mState, mInnerState and mElapsed, and applies any switch to mTargetState. Then the absolute
 * vertical scroll is added to mDistElapsed, and at most one platform is made per step. LayoutRange
 * picks the horizontal band for that platform from the mSections table built in Create.
 * MaybeBulletSpawner then runs coin spawning and, on the final boss only, may put a bullet spawner
 * on the platform, limited by the controller's side-attack count.
 */
#include "game/bosses/BossPlatformSpawner.h"

#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"
#include "runner/core/RefArray.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(random)
GAME_BUILTIN(irandom_range)
GAME_BUILTIN(abs)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Returned by instance_create when nothing was made; Create also uses it as "no target layout" in
// mTargetState.
constexpr int32_t kNoInstance = -4;
constexpr double kLeftBound = -79;
constexpr double kRightBound = 79;
constexpr double kBandWidth = 158;
constexpr double kSpawnInterval = 55.11;
// The first platform is due after only 0.001 of an interval (about 0.055 px), so it comes in the
// first step that scrolls at all.
constexpr double kFirstSpawnShare = 0.999;
constexpr double kSpawnBuffer = 20;
constexpr double kViewHeight = 320;
constexpr double kLayoutHold = 3;
constexpr double kSpikeChance = 0.25;
constexpr double kBulletChance = 0.25;
constexpr double kBulletChanceFirstSide = 0.175;
constexpr double kBoostedScroll = 0.5;

enum PlatformLayout { kOuterRandom = 0, kOuterInTurn = 1, kLeftTwo = 2, kRightTwo = 3, kLeftThird = 4, kRightThird = 5, kFull = 6 };
enum PlatformLayoutPhase { kEntered = 0, kHolding = 1, kSwitchRequested = 2 };

// Flattens a (row, column) pair into mSections. Row 0 is the left third, row 1 the middle third
// and row 2 the right third; column 0 is a section's low bound and column 1 its high bound.
int32_t Section(int32_t row, int32_t column) { return row * ARRAY_ROW_STRIDE + column; }

double Bound(CInstance* self, int32_t row, int32_t column)
{
    return game::Get(self, gv::mSections, Section(row, column)).Real();
}

double Chance(CInstance* self) { return game::Call(bi::random, self, self, {1}).Real(); }

// A game logic value, 0 when there is no run controller.
double GameLogic(CInstance* self, const CodeVariableRef& variable)
{
    // Without o_GameLogic the scroll reads 0, so no platforms come, and spawn heights use a top
    // offset of 0.
    return game::Exists(self, self, obj::o_GameLogic) ? game::GetOf(obj::o_GameLogic, variable).Real() : 0;
}

bool Is(const game::Value& value, double number) { return game::Equal(value, number); }

// The layout's clock: a state entered starts counting in the next step,
// and a held layout other than the full band asks to go back to it once
// its time is up. A request switches in the step it is seen.
void StepLayout(CInstance* self, CInstance* other, double dt)
{
    const game::Value state = game::Get(self, gv::mState);
    // States 0 to 5 are timed. The full band (6) only leaves kEntered, and any other value returns
    // without counting or switching.
    const bool timed = !game::Less(state, kOuterRandom) && !game::Greater(state, kRightThird);
    if (timed) {
        // A newly entered layout starts its clock at 0 here. Because of that, time is added to it
        // only from this step on.
        if (Is(game::Get(self, gv::mInnerState), kEntered)) {
            game::Set(self, gv::mInnerState, kHolding);
            game::Set(self, gv::mElapsed, 0);
        }
        if (Is(game::Get(self, gv::mInnerState), kHolding)) {
            const double elapsed = game::Get(self, gv::mElapsed).Real() + dt;
            game::Set(self, gv::mElapsed, elapsed);
            // Only after more than 3 s is the full band asked for. If that request leaves
            // mInnerState at kSwitchRequested, the check below switches in this same step.
            if (game::Greater(elapsed, kLayoutHold))
                game::CallScript(scr::set_boss_platform_state, self, other, {kFull});
        }
    } else if (Is(state, kFull)) {
        if (Is(game::Get(self, gv::mInnerState), kEntered))
            game::Set(self, gv::mInnerState, kHolding);
    } else {
        return;
    }
    if (Is(game::Get(self, gv::mInnerState), kSwitchRequested)) {
        game::Set(self, gv::mInnerState, kEntered);
        // The switch copies whatever mTargetState holds. It resets the phase to kEntered so the
        // new layout's clock restarts next step.
        game::Set(self, gv::mState, game::Get(self, gv::mTargetState));
    }
}

struct Range {
    double low;
    double high;
};

// Worked bounds: a third is 158 / 3 = 52.67 wide. Row 0 spans -79 to -26.33, row 1 spans -26.33 to
// 26.33 and row 2 spans 26.33 to 79. So kLeftTwo gives -79 to 26.33, kRightTwo gives -26.33 to 79,
// and the default gives the whole -79 to 79.
Range LayoutRange(CInstance* self)
{
    const Range left{Bound(self, 0, 0), Bound(self, 0, 1)};
    const Range right{Bound(self, 2, 0), Bound(self, 2, 1)};
    switch (game::Get(self, gv::mState).Int()) {
    case kOuterRandom:
        return Chance(self) < 0.5 ? left : right;
    case kOuterInTurn: {
        const double side = game::Get(self, gv::mSpawnAltState).Real();
        // Alternation: a stored 0 gives the left third and stores 1; a stored 1 gives the right
        // third and stores 0. Create seeds it at random so the first side varies.
        game::Set(self, gv::mSpawnAltState, double(int64_t(side + 1) % 2));
        return side != 0 ? right : left;
    }
    case kLeftTwo:
        return {Bound(self, 0, 0), Bound(self, 1, 1)};
    case kRightTwo:
        return {Bound(self, 1, 0), Bound(self, 2, 1)};
    case kLeftThird:
        return left;
    case kRightThird:
        return right;
    default:
        return {Bound(self, 0, 0), Bound(self, 2, 1)};
    }
}

// Bullet spawners ride platforms on the final boss only: none before the
// first side charge or during one, one at most while there was one side
// charge, two otherwise.
void MaybeBulletSpawner(CInstance* self, int32_t platform)
{
    double chance = kBulletChance;
    game::Set(self, gv::mMaxBulletSpawner, 2);
    const bool fighting = game::Exists(self, self, obj::o_BossController);
    if (fighting) {
        const game::Value sideAttacks = game::GetOf(obj::o_BossController, gv::mBossSideAttackCount);
        if (Is(sideAttacks, 0)) {
            chance = 0;
            game::Set(self, gv::mMaxBulletSpawner, 0);
        } else if (Is(sideAttacks, 1)) {
            chance = kBulletChanceFirstSide;
            game::Set(self, gv::mMaxBulletSpawner, 1);
        }
    }
    // Coins are tried for every platform, before any of the checks below that may skip the bullet
    // spawner.
    game::CallScript(scr::do_coin_spawning, self, self, {platform, game::Get(self, bv::id)});
    // With chance 0, random(1) < 0 never holds, so nothing more happens off the final boss.
    if (!boss::IsFinalBoss())
        chance = 0;
    if (!(Chance(self) < chance))
        return;
    const double alive = game::Call(bi::instance_number, self, self, {obj::o_BulletSpawner}).Real();
    // The cap counts all live o_BulletSpawner instances against mMaxBulletSpawner as set above.
    // Without a controller the cap is 2 and the chance is 0.25.
    if (!game::Less(alive, game::Get(self, gv::mMaxBulletSpawner)))
        return;
    if (fighting) {
        const game::Value row = game::GetOf(obj::o_BossController, gv::mState);
        // Controller states 5 and 6 make no bullet spawner, whatever the roll.
        if (Is(row, 5) || Is(row, 6))
            return;
    }
    const game::Value spawner = game::CallScript(scr::instance_create, self, self,
                                                 {game::GetOf(platform, bv::x), game::GetOf(platform, bv::y), obj::o_BulletSpawner});
    // The new spawner is told its platform only if instance_create returned a live instance.
    if (CInstance* made = Instance_FindById(spawner.Int()))
        game::Set(made, gv::mPlatform, platform);
}

void SpawnPlatform(CInstance* self, CInstance* other)
{
    // The tile count, 1 or 2, is chosen before the platform is created.
    game::Set(self, gv::mPlatformTileCount, game::Call(bi::irandom_range, self, other, {1, 2}));
    // Worked height: with a top offset of 0 the platform appears at y = 0 + 320 + 20 = 340, one
    // buffer below the 320 px view.
    const double spawnY = GameLogic(self, gv::topOffset) + kViewHeight + game::Get(self, gv::mSpawnBuffer).Real();
    const int32_t kind = Chance(self) < kSpikeChance ? obj::o_SpikePlatform : obj::o_Platform;
    const int32_t platform = game::CallScript(scr::instance_create, self, other, {0, spawnY, kind}).Int();
    // On failure nothing is drawn from LayoutRange, so the in-turn side does not advance and no
    // coins or spawner are tried.
    if (platform == kNoInstance || Instance_FindById(platform) == nullptr)
        return;
    const Range range = LayoutRange(self);
    game::CallScript(scr::set_platform_random_x, self, other, {platform, range.low, range.high});
    MaybeBulletSpawner(self, platform);
}

}  // namespace

void kwl_Object_o_BossPlatformSpawner_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    if (game::Exists(self, self, obj::o_GameLogic))
        game::SetOf(obj::o_GameLogic, gv::initialScrollSpeedModifier, kBoostedScroll);
    game::Set(self, gv::mSpawnBuffer, kSpawnBuffer);
    game::Set(self, gv::mDistSpawnInterval, kSpawnInterval);
    game::Set(self, gv::mDistElapsed, kSpawnInterval * kFirstSpawnShare);
    game::Set(self, gv::mLeftBound, kLeftBound);
    game::Set(self, gv::mRightBound, kRightBound);
    game::Set(self, gv::mGameWidth, kBandWidth);
    // The band in thirds, each row a section's left and right bound
    // relative to the view centre.
    game::Set(self, gv::mSections, kLeftBound, Section(0, 0));
    game::Set(self, gv::mSections, kLeftBound + kBandWidth / 3, Section(0, 1));
    game::Set(self, gv::mSections, kRightBound - kBandWidth / 3, Section(2, 0));
    game::Set(self, gv::mSections, kRightBound, Section(2, 1));
    // The middle row reuses the inner edges of rows 0 and 2, so it must be written after them.
    game::Set(self, gv::mSections, Bound(self, 0, 1), Section(1, 0));
    game::Set(self, gv::mSections, Bound(self, 2, 0), Section(1, 1));
    // The spawner starts in the full band at kEntered, so the first step moves straight to
    // kHolding.
    game::Set(self, gv::mState, kFull);
    game::Set(self, gv::mSpawnAltState, Chance(self) < 0.5 ? 1 : 0);
    game::Set(self, gv::mInnerState, kEntered);
    game::Set(self, gv::mTargetState, kNoInstance);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mCoinSpawnChance, 0.25);
    game::Set(self, gv::mMaxBulletSpawner, 2);
    game::Set(self, gv::mPlatformTileCount, 1);
}

void kwl_Object_o_BossPlatformSpawner_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    StepLayout(self, other, game::Global(gv::dt).Real());
    // The absolute value is taken so scroll in either direction counts toward the next platform.
    const double scrolled = game::Call(bi::abs, self, other, {GameLogic(self, gv::dY)}).Real();
    game::Set(self, gv::mDistElapsed, game::Get(self, gv::mDistElapsed).Real() + scrolled);
    // One platform a step at most: a longer scroll leaves the rest for the
    // steps that follow.
    if (game::Less(game::Get(self, gv::mDistElapsed), game::Get(self, gv::mDistSpawnInterval)))
        return;
    SpawnPlatform(self, other);
    const double interval = game::Call(bi::abs, self, other, {game::Get(self, gv::mDistSpawnInterval)}).Real();
    // The interval is subtracted rather than the count reset, so the remainder carries over.
    // Example: 54 + 3 = 57 spawns and leaves 1.89. A scroll of 120 leaves 120.11 after one spawn,
    // so the next step spawns again.
    game::Set(self, gv::mDistElapsed, game::Get(self, gv::mDistElapsed).Real() - interval);
}

void kwl_Object_o_BossPlatformSpawner_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
