/*
 * Turns each of story levels 16 to 25 into one constant Level and hands it to level_pattern::Run
 * through Generate. Rows are built with story_table's Make, either positionally or with designated
 * fields, and Bulleted, SpikesAndBullets and Flyers23 build the rows that repeat. Many rows also
 * name the order in which their settings are read, taken from the arrays below. Every level comes
 * from Story with true as its second argument, and Closing marks level 19 to close without a goal
 * flag.
 */
#include "game/levelgen/LateLevelPatterns.h"

#include "game/GameApi.h"
#include "game/levelgen/StoryTable.h"

namespace late_levels {
namespace {

using namespace story_table;
using level_pattern::Bullets;
using level_pattern::Chains;
using level_pattern::Setting;

// The settings' orders where they differ from the kind first.
constexpr Setting S = Setting::kSpike;
constexpr Setting F = Setting::kFire;
constexpr Setting Y = Setting::kFly;
constexpr Setting K = Setting::kEnemyKind;
constexpr Setting Q = Setting::kFlyKind;
constexpr Setting E = Setting::kEnemyChance;
constexpr Setting T = Setting::kTiles;
constexpr Setting L = Setting::kFireLimit;
constexpr Setting C = Setting::kChains;
// kKindLate reads the enemy kind K after the fly chance and just before the enemy chance. Each
// array after it is this one with the flyer kind Q or the chains C added, moved or put in K's
// place.
constexpr Setting kKindLate[] = {S, F, Y, K, E, T, L};
// Used only by k23's two middle Flyers23 rows, which read both an enemy kind and a flyer kind.
constexpr Setting kFlyKindAfterKind[] = {S, F, Y, K, Q, E, T, L};
// Q in K's place; used only by k23's last row, whose enemy chance is 0.
constexpr Setting kFlyKindOnly[] = {S, F, Y, Q, E, T, L};
// Chains come after the tile range; used by the third row of k24 and the third row of k25.
constexpr Setting kChainsLast[] = {S, F, Y, K, E, T, C, L};
// Used by the fifth row of k24 and the fifth row of k25.
constexpr Setting kChainsBeforeTiles[] = {S, F, Y, K, E, C, T, L};
// Used only by k25's fourth row, the one with a spike run of 4.
constexpr Setting kChainsBeforeChance[] = {S, F, Y, K, C, E, T, L};
// Used only by k25's second row.
constexpr Setting kFlyKindLast[] = {S, F, Y, K, E, T, Q, L};
// Has Q and no K; used only by k24's last row.
constexpr Setting k24Last[] = {S, F, Y, Q, C, E, T, L};
// Both kinds and the chains; used only by k25's last row.
constexpr Setting k25Last[] = {S, F, Y, Q, K, C, E, T, L};

// spike, scaled, fire, fly, enemy chance, tiles from, to, spike test, K, L, fire limit, enemy kind
constexpr State k16[] = {
    Make({0.15, kScaled, 0, 0, 0.5, 1, 3, kLess, 1, 2}),
    Make({0, kFixed, 0.25, 0, 0.5, 2, 4, kAtMost, 3, 3, kUnset, kEither}),
    Make({0.1, kScaled, 0.2, 0, 0.5, 2, 3, kAtMost, 3, 3, kUnset, kEither}),
    Make({0.5, kScaled, 0, 0, 0.7, 2, 3, kAtMost, 3, 3, kUnset, kHeavy}),
};
// Every row names its enemy kind. Only the last is heavy, and there the enemy chance reaches 1.
constexpr State k17[] = {
    Make({0, kFixed, 0.15, 0, 0.5, 1, 3, kLess, 1, 2, kUnset, kEither}),
    Make({0.1, kScaled, 0.25, 0, 0.5, 2, 4, kAtMost, 2, 3, kUnset, kEither}),
    Make({0.1, kScaled, 0.2, 0, 0.5, 2, 3, kAtMost, 3, 3, kUnset, kEither}),
    Make({0.4, kScaled, 0.2, 0, 1, 2, 3, kAtMost, 2, 3, kUnset, kHeavy}),
};
// Its opening stretch's spikes ignore the character's spike factor.
constexpr State k18[] = {
    Make({0.9, kFixed, 0, 0, 0, 1, 3, kLess, 1, 2}),
    Make({0.1, kScaled, 0.5, 0.2, 0, 2, 3, kAtMost, 2, 3}),
    Make({0.25, kScaled, 0.2, 0.5, 0, 2, 3, kAtMost, 2, 3}),
    Make({0, kFixed, 0.4, 0.4, 1, 2, 3, kAtMost, 2, 3, 3, kHeavy}),
};
// Its last stretch makes fire platforms only below 485 m, close to the boss.
constexpr State k19[] = {
    Make({0.25, kScaled, 0.2, 0, 0.25, 2, 4, kLess, 2, 2}),
    Make({0, kFixed, 0.35, 0.1, 0.5, 1, 3, kAtMost, 2, 3, kUnset, kEither}),
    Make({0.25, kScaled, 0.5, 0.25, 0, 1, 3, kAtMost, 2, 3, kUnset, kEither}),
    Make({0.4, kScaled, 0, 0.4, 1, 1, 3, kAtMost, 2, 3, kUnset, kHeavy}),
    Make({.spike = 0.1, .scaled = kScaled, .fire = 0.4, .fly = 0.4, .enemyChance = 1, .tilesFrom = 1,
          .tilesTo = 3, .test = kAtMost, .spikeRun = 2, .flyerLimit = 3, .kind = kHeavy,
          .fireBelowMeters = 485}),
};
// A row of plain platforms only, with spike, fire and fly all at 0, and bullets by
// Bullets::kFreshDraw. k20's last two rows use it; for example, Bulleted(0.75, 0.2, 0) gives an
// enemy chance of 0.75 and a bullet chance of 0.2.
constexpr State Bulleted(double enemyChance, double bulletChance, double alive)
{
    return Make({.spike = 0, .scaled = kFixed, .fire = 0, .fly = 0, .enemyChance = enemyChance, .tilesFrom = 2,
                 .tilesTo = 3, .test = kAtMost, .spikeRun = 2, .flyerLimit = 3, .kind = kEither,
                 .order = kKindLate, .bullets = Bullets::kFreshDraw, .bulletChance = bulletChance,
                 .bulletsAlive = alive});
}
// Its first three rows have no spikes, fire or flyers, only enemies of either kind, with chances
// of 0.5, 0.5 and then 0.75.
constexpr State k20[] = {
    Make({0, kFixed, 0, 0, 0.5, 3, 5, kLess, 1, 2, kUnset, kEither, false, kKindLate}),
    Make({0, kFixed, 0, 0, 0.5, 2, 4, kAtMost, 2, 3, kUnset, kEither, false, kKindLate}),
    Make({0, kFixed, 0, 0, 0.75, 2, 4, kAtMost, 2, 3, kUnset, kEither, false, kKindLate}),
    Bulleted(0.75, 0.2, 0),
    Bulleted(1, 0.2, 0),
};
// A row with scaled spikes, flyers at 0.25, no fire, an enemy chance of 0 and bullets by
// Bullets::kFreshDraw. It names no enemy kind or order, and k21's last two rows use it.
constexpr State SpikesAndBullets(double spike, double bulletChance, double alive)
{
    return Make({.spike = spike, .scaled = kScaled, .fire = 0, .fly = 0.25, .enemyChance = 0, .tilesFrom = 2,
                 .tilesTo = 3, .test = kAtMost, .spikeRun = 2, .flyerLimit = 3, .bullets = Bullets::kFreshDraw,
                 .bulletChance = bulletChance, .bulletsAlive = alive});
}
// Its second stretch sends a flyer only while none is alive.
constexpr State k21[] = {
    Make({0.2, kScaled, 0, 0, 0, 3, 5, kLess, 2, 2}),
    Make({0.2, kScaled, 0, 0.15, 0, 2, 4, kAtMost, 2, 1}),
    Make({0.2, kScaled, 0, 0.25, 0, 2, 4, kAtMost, 2, 3, kUnset, kEither, false, kKindLate}),
    SpikesAndBullets(0.25, 0.3, 0),
    SpikesAndBullets(0.3, 0.2, 1),
};
// Its opening row is flyers at 0.6 with no spikes. Its fourth row has the heaviest spikes, at
// 0.65. Its last row alone names no kind or order, and its enemy chance is 0.
constexpr State k22[] = {
    Make({0, kFixed, 0, 0.6, 0.5, 3, 5, kLess, 2, 2, kUnset, kEither, false, kKindLate}),
    Make({0.2, kScaled, 0.2, 0, 0.5, 2, 4, kAtMost, 2, 2, kUnset, kEither, false, kKindLate}),
    Make({0.2, kScaled, 0.2, 0.25, 0.5, 2, 4, kAtMost, 2, 2, kUnset, kEither, false, kKindLate}),
    Make({0.65, kScaled, 0, 0.25, 0.45, 2, 3, kAtMost, 2, 2, kUnset, kEither, false, kKindLate}),
    Make({0.3, kScaled, 0.4, 0.25, 0, 2, 3, kAtMost, 2, 2}),
};
// A row with no spikes or fire that draws a flyer kind, and each use passes an order containing Q.
// k23's last three rows use it; for example, Flyers23(0.85, 0, 3, 2, kWalker, kFlyKindOnly) gives
// flyers at 0.85 and no enemies.
constexpr State Flyers23(double fly, double enemyChance, double tilesTo, double flyerLimit, EnemyKind kind,
                         std::span<const Setting> order)
{
    return Make({.spike = 0, .scaled = kFixed, .fire = 0, .fly = fly, .enemyChance = enemyChance, .tilesFrom = 2,
                 .tilesTo = tilesTo, .test = kAtMost, .spikeRun = 2, .flyerLimit = flyerLimit, .kind = kind,
                 .order = order, .drawsFlyKind = true});
}
// Every row is heavy except the last, which is walkers with an enemy chance of 0 while flyers
// reach 0.85. The flyer limit drops from 2 to 1 in the third row and goes back to 2 after it.
constexpr State k23[] = {
    Make({0, kFixed, 0, 0, 0.75, 3, 6, kLess, 2, 2, kUnset, kHeavy, false, kKindLate}),
    Make({0, kFixed, 0, 0.2, 0.4, 2, 4, kAtMost, 2, 2, kUnset, kHeavy, false, kKindLate}),
    Flyers23(0.25, 0.2, 4, 1, kHeavy, kFlyKindAfterKind),
    Flyers23(0.25, 0.5, 3, 2, kHeavy, kFlyKindAfterKind),
    Flyers23(0.85, 0, 3, 2, kWalker, kFlyKindOnly),
};
// Its fourth stretch's spike band covers every roll: runs of four spikes.
constexpr State k24[] = {
    Make({0, kFixed, 0.15, 0, 0.2, 3, 6, kLess, 2, 2, kUnset, kEither, false, kKindLate}),
    Make({0.2, kScaled, 0.15, 0, 0.2, 3, 4, kAtMost, 2, 2, kUnset, kEither, false, kKindLate}),
    Make({.spike = 0, .scaled = kFixed, .fire = 0.2, .fly = 0, .enemyChance = 0.25, .tilesFrom = 2, .tilesTo = 3,
          .test = kAtMost, .spikeRun = 2, .flyerLimit = 2, .kind = kEither, .order = kChainsLast,
          .chains = Chains::kThreeOrFour}),
    Make({1, kFixed, 0, 0, 0, 2, 3, kAtMost, 4, 2, kUnset, kEither, false, kKindLate}),
    // Its bullet spawner comes with the spawn's own roll below 0.5, which
    // leaves a plain platform there mostly while the fire platforms are full.
    Make({.spike = 0.15, .scaled = kScaled, .fire = 0.4, .fly = 0, .enemyChance = 0.5, .tilesFrom = 2,
          .tilesTo = 3, .test = kAtMost, .spikeRun = 2, .flyerLimit = 2, .kind = kEither,
          .order = kChainsBeforeTiles, .chains = Chains::kThreeOrFour, .bullets = Bullets::kLowRoll,
          .bulletChance = 0.5}),
    // Its flyer kind is drawn and never used.
    Make({.spike = 0.1, .scaled = kScaled, .fire = 0.45, .fly = 0, .enemyChance = 1, .tilesFrom = 2, .tilesTo = 3,
          .test = kAtMost, .spikeRun = 2, .flyerLimit = 2, .fireLimit = 3, .order = k24Last,
          .chains = Chains::kMostlyFour}),
};
// From its second row on, every row draws a flyer kind. Rows three to six carry fire chains, and
// the last row sets its own fire limit of 2 with an enemy chance of 1.
constexpr State k25[] = {
    Make({0.25, kScaled, 0, 0.35, 0.5, 2, 3, kLess, 2, 2, kUnset, kEither, false, kKindLate}),
    Make({.spike = 0.2, .scaled = kScaled, .fire = 0.25, .fly = 0.2, .enemyChance = 0.4, .tilesFrom = 2,
          .tilesTo = 4, .test = kAtMost, .spikeRun = 2, .flyerLimit = 2, .kind = kHeavy, .order = kFlyKindLast,
          .drawsFlyKind = true}),
    Make({.spike = 0, .scaled = kFixed, .fire = 0.2, .fly = 0.4, .enemyChance = 0.25, .tilesFrom = 2, .tilesTo = 3,
          .test = kAtMost, .spikeRun = 2, .flyerLimit = 1, .kind = kEither, .order = kChainsLast,
          .drawsFlyKind = true, .chains = Chains::kThreeOrFour}),
    Make({.spike = 0.5, .scaled = kScaled, .fire = 0.3, .fly = 0, .enemyChance = 0.25, .tilesFrom = 2, .tilesTo = 3,
          .test = kAtMost, .spikeRun = 4, .flyerLimit = 2, .kind = kEither, .order = kChainsBeforeChance,
          .drawsFlyKind = true, .chains = Chains::kThreeOrFour}),
    Make({.spike = 0, .scaled = kFixed, .fire = 0.35, .fly = 0, .enemyChance = 0.35, .tilesFrom = 2, .tilesTo = 3,
          .test = kAtMost, .spikeRun = 2, .flyerLimit = 2, .kind = kEither, .order = kChainsBeforeTiles,
          .drawsFlyKind = true, .chains = Chains::kThreeOrFour}),
    Make({.spike = 0.5, .scaled = kScaled, .fire = 0.45, .fly = 0, .enemyChance = 1, .tilesFrom = 2, .tilesTo = 3,
          .test = kAtMost, .spikeRun = 2, .flyerLimit = 2, .fireLimit = 2, .kind = kHeavy, .order = k25Last,
          .drawsFlyKind = true, .chains = Chains::kMostlyThree}),
};

// Built just as Story makes it, then marked to close without a goal flag; only level 19 is built
// this way.
constexpr Level Closing(std::span<const State> states)
{
    Level level = Story(states, true);
    level.closesWithoutFlag = true;
    return level;
}

// All ten late levels pass true to Story, where the middle levels pass false.
constexpr Level kLevel16 = Story(k16, true);
constexpr Level kLevel17 = Story(k17, true);
constexpr Level kLevel18 = Story(k18, true);
constexpr Level kLevel19 = Closing(k19);
constexpr Level kLevel20 = Story(k20, true);
constexpr Level kLevel21 = Story(k21, true);
constexpr Level kLevel22 = Story(k22, true);
constexpr Level kLevel23 = Story(k23, true);
constexpr Level kLevel24 = Story(k24, true);
constexpr Level kLevel25 = Story(k25, true);

// Nothing from Run is read; result is handed back as it came in.
RValue& Generate(CInstance* self, CInstance* other, RValue& result, const Level& level)
{
    level_pattern::Run(self, other, level);
    return result;
}

}  // namespace
}  // namespace late_levels

// argc and args are unused; each script runs its own constant Level.
RValue& kwl_Script_platform_spawner_update16(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return late_levels::Generate(self, other, result, late_levels::kLevel16);
}

RValue& kwl_Script_platform_spawner_update17(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return late_levels::Generate(self, other, result, late_levels::kLevel17);
}

RValue& kwl_Script_platform_spawner_update18(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return late_levels::Generate(self, other, result, late_levels::kLevel18);
}

RValue& kwl_Script_platform_spawner_update19(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return late_levels::Generate(self, other, result, late_levels::kLevel19);
}

RValue& kwl_Script_platform_spawner_update20(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return late_levels::Generate(self, other, result, late_levels::kLevel20);
}

RValue& kwl_Script_platform_spawner_update21(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return late_levels::Generate(self, other, result, late_levels::kLevel21);
}

RValue& kwl_Script_platform_spawner_update22(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return late_levels::Generate(self, other, result, late_levels::kLevel22);
}

RValue& kwl_Script_platform_spawner_update23(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return late_levels::Generate(self, other, result, late_levels::kLevel23);
}

RValue& kwl_Script_platform_spawner_update24(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return late_levels::Generate(self, other, result, late_levels::kLevel24);
}

RValue& kwl_Script_platform_spawner_update25(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return late_levels::Generate(self, other, result, late_levels::kLevel25);
}
