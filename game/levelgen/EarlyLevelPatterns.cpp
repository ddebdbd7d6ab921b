/*
 * Spawn tables for story levels 00 to 06, all handed to level_pattern::Run. Each level is a list
 * of States, one row per spawn state, plus one Level record of flags and riders. Plain builds a
 * row without spike or fire platforms, Hazard a row with them, and PlainLevel a level with every
 * hazard flag off. Each exported routine ignores its arguments and runs one fixed level with the
 * spawner as self.
 */
#include "game/levelgen/EarlyLevelPatterns.h"

#include "game/GameApi.h"
#include "game/levelgen/PatternFrame.h"

namespace early_levels {
namespace {

using level_pattern::FireGate;
using level_pattern::kUnset;
using level_pattern::Level;
using level_pattern::Riders;
using level_pattern::SpikeTest;
using level_pattern::State;

// Every row ends with FireGate::kCount; the alias keeps the rows short.
constexpr FireGate kCount = FireGate::kCount;

// A state of a level without spikes or fire: its enemy chance and tiles.
constexpr State Plain(double enemyChance, double tilesFrom)
{
    // The tile range spans one step from `tilesFrom`, so Plain(0.5, 2) passes 2 and 3; spike and
    // fire values are 0 and SpikeTest::kNone is used.
    return {0, false, 0, 0, enemyChance, tilesFrom, tilesFrom + 1, kUnset, SpikeTest::kNone, 0, kCount};
}

// A state with spike platforms (a factor of the character's spike factor)
// and, in level 05, fire platforms.
constexpr State Hazard(double spikeFactor, double fire, double enemyChance, double tilesFrom, double spikeRun)
{
    // Hazard rows use SpikeTest::kAtMost and pass `spikeRun` where plain rows pass 0.
    return {spikeFactor, true, fire, 0, enemyChance, tilesFrom, tilesFrom + 1, kUnset, SpikeTest::kAtMost,
            spikeRun, kCount};
}

// Both states of level 00 leave the enemy chance unset; the level's riders are coins only.
constexpr State k00[] = {Plain(kUnset, 3), Plain(kUnset, 2)};
constexpr State k01[] = {Plain(0.25, 3), Plain(0.5, 2), Plain(0.5, 2)};
constexpr State k02[] = {Plain(0.5, 3), Plain(0.7, 2), Plain(0.9, 2)};
// Levels 03 and 04 differ only in the first two spike factors (0.15 and 0.25 against 0.35 and
// 0.5).
constexpr State k03[] = {Hazard(0.15, 0, 0.5, 3, 3), Hazard(0.25, 0, 0.3, 2, 3), Hazard(0.5, 0, 0.5, 2, 3)};
constexpr State k04[] = {Hazard(0.35, 0, 0.5, 3, 3), Hazard(0.5, 0, 0.3, 2, 3), Hazard(0.5, 0, 0.5, 2, 3)};
// State 0 has no spike band, and its strict test keeps it closed even for
// a roll of 0.
constexpr State k05[] = {{0, false, 0.2, 0, 0.25, 3, 4, kUnset, SpikeTest::kStrict, 2, kCount},
                         Hazard(0.25, 0.25, 0.25, 2, 2),
                         Hazard(0.25, 0.5, 0.25, 2, 2)};
// Level 06 has two states, with the enemy chance rising from 0.7 to 1.0.
constexpr State k06[] = {Plain(0.7, 3), Plain(1.0, 2)};

// Only the states, the riders and the last flag vary between plain levels; every other field is
// fixed.
constexpr Level PlainLevel(std::span<const State> states, Riders riders, bool clearsEnemyChance)
{
    return {states, false, kUnset, false, false, false, false, 0, riders, false, false, clearsEnemyChance};
}

constexpr Level kLevel00 = PlainLevel(k00, Riders::kCoin, false);
constexpr Level kLevel01 = PlainLevel(k01, Riders::kCoinElseEnemy, true);
constexpr Level kLevel02 = PlainLevel(k02, Riders::kCoinElseEnemy, true);
// Levels 03 to 05 spell out the full Level record because their second and tenth fields are true.
constexpr Level kLevel03 = {k03, true, kUnset, false, false, false, false, 0, Riders::kCoinElseEnemy, true, false, true};
constexpr Level kLevel04 = {k04, true, kUnset, false, false, false, false, 0, Riders::kCoinElseEnemy, true, false, true};
// One fire platform alive at a time.
constexpr Level kLevel05 = {k05, true, 1, true, false, false, false, 0, Riders::kCoinElseEnemy, true, false, true};
constexpr Level kLevel06 = PlainLevel(k06, Riders::kEnemy, true);

// `result` is handed back as the caller passed it; all the work happens in level_pattern::Run on
// the spawner.
RValue& Generate(CInstance* self, CInstance* other, RValue& result, const Level& level)
{
    level_pattern::Run(self, other, level);
    return result;
}

}  // namespace
}  // namespace early_levels

// Arguments are ignored; each numbered routine differs only in the level it passes.
RValue& kwl_Script_platform_spawner_update00(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return early_levels::Generate(self, other, result, early_levels::kLevel00);
}

RValue& kwl_Script_platform_spawner_update01(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return early_levels::Generate(self, other, result, early_levels::kLevel01);
}

RValue& kwl_Script_platform_spawner_update02(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return early_levels::Generate(self, other, result, early_levels::kLevel02);
}

RValue& kwl_Script_platform_spawner_update03(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return early_levels::Generate(self, other, result, early_levels::kLevel03);
}

RValue& kwl_Script_platform_spawner_update04(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return early_levels::Generate(self, other, result, early_levels::kLevel04);
}

RValue& kwl_Script_platform_spawner_update05(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return early_levels::Generate(self, other, result, early_levels::kLevel05);
}

RValue& kwl_Script_platform_spawner_update06(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return early_levels::Generate(self, other, result, early_levels::kLevel06);
}
