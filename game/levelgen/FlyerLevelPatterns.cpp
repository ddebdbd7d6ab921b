/*
 * Turns each of story levels 07 to 10 into one constant Level and hands it to level_pattern::Run,
 * with the spawner as self. Flyers builds every Level from a three-row State table plus settings
 * shared by all four: a fire limit of 2, a flyer limit of 2 and kCoinElseEnemy riders. Only the
 * tables and three flags differ: whether fire needs a chance, whether flyers need a chance, and
 * whether fire is counted.
 */
#include "game/levelgen/FlyerLevelPatterns.h"

#include "game/GameApi.h"
#include "game/levelgen/PatternFrame.h"

namespace flyer_levels {
namespace {

using level_pattern::FireGate;
using level_pattern::kUnset;
using level_pattern::Level;
using level_pattern::Riders;
using level_pattern::SpikeTest;
using level_pattern::State;

// Short names keep each table row to one line: kScaled and kFixed fill the second column, kLess
// and kAtMost the spike test, and kCount and kAfterNonFire the fire gate.
constexpr bool kScaled = true;
constexpr bool kFixed = false;
constexpr SpikeTest kLess = SpikeTest::kStrict;
constexpr SpikeTest kAtMost = SpikeTest::kAtMost;
constexpr FireGate kCount = FireGate::kCount;
constexpr FireGate kAfterNonFire = FireGate::kAfterNonFire;

// spike, scaled, fire, fly, enemy chance, tiles from, to, fire limit,
// spike test, spike run, fire gate
constexpr State k07[] = {
    {0, kFixed, 0.2, 0, 0.25, 3, 4, kUnset, kLess, 2, kCount},
    {0.2, kScaled, 0.25, 0.25, 0.25, 2, 3, kUnset, kAtMost, 2, kCount},
    {0.2, kScaled, 0.25, 0.5, 0.25, 2, 3, kUnset, kAtMost, 2, kCount},
};
// Only its last row sets a fire limit of its own, 3, beside a fire chance of 0.75.
constexpr State k08[] = {
    {0, kFixed, 0.2, 0, 0.25, 3, 4, kUnset, kLess, 2, kCount},
    {0, kFixed, 0.25, 0, 0.5, 2, 3, kUnset, kAtMost, 2, kCount},
    {0, kFixed, 0.75, 0, 0.25, 2, 3, 3, kAtMost, 2, kCount},
};
constexpr State k09[] = {
    {0.25, kScaled, 0, 0, 0.5, 3, 4, kUnset, kLess, 2, kCount},
    {0.25, kScaled, 0, 0, 0.75, 1, 4, kUnset, kAtMost, 3, kCount},
    {0.8, kScaled, 0, 0, 1, 1, 2, kUnset, kAtMost, 3, kCount},
};
// Its last two rows have spike and fly at 0 and fire at 1, so the fire band takes every roll
// there, and what comes between fire platforms rests on the kAfterNonFire gate.
constexpr State k10[] = {
    {0, kFixed, 0.2, 0, 0.5, 3, 4, kUnset, kLess, 2, kCount},
    {0, kFixed, 1, 0, 0.5, 1, 4, kUnset, kAtMost, 3, kAfterNonFire},
    {0, kFixed, 1, 0, 0.75, 1, 2, kUnset, kAtMost, 3, kAfterNonFire},
};

constexpr double kFireLimit = 2;
constexpr double kFlyerLimit = 2;

// The four levels differ in which kind tests first ask for a non-zero
// chance: level 07 asks neither, so its bands hand rolls on even where a
// chance is 0.
constexpr Level Flyers(std::span<const State> states, bool fireNeedsChance, bool flyNeedsChance, bool countsFire)
{
    // Every position other than the three flags is the same for all four levels.
    return {states,          true,           kFireLimit,  true, true, fireNeedsChance, flyNeedsChance, kFlyerLimit,
            Riders::kCoinElseEnemy, true, countsFire, true};
}

constexpr Level kLevel07 = Flyers(k07, false, false, false);
constexpr Level kLevel08 = Flyers(k08, false, true, false);
constexpr Level kLevel09 = Flyers(k09, true, true, false);
constexpr Level kLevel10 = Flyers(k10, true, true, true);

// Nothing from Run is read; result is handed back as it came in.
RValue& Generate(CInstance* self, CInstance* other, RValue& result, const Level& level)
{
    level_pattern::Run(self, other, level);
    return result;
}

}  // namespace
}  // namespace flyer_levels

// argc and args are ignored; which script is called picks the level.
RValue& kwl_Script_platform_spawner_update07(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return flyer_levels::Generate(self, other, result, flyer_levels::kLevel07);
}

RValue& kwl_Script_platform_spawner_update08(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return flyer_levels::Generate(self, other, result, flyer_levels::kLevel08);
}

RValue& kwl_Script_platform_spawner_update09(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return flyer_levels::Generate(self, other, result, flyer_levels::kLevel09);
}

RValue& kwl_Script_platform_spawner_update10(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return flyer_levels::Generate(self, other, result, flyer_levels::kLevel10);
}
