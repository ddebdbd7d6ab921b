/*
 * Turns each of story levels 11 to 15 into one constant Level, built by Story with false as its
 * second argument, and hands it to level_pattern::Run through Generate. Rows come from
 * story_table's Make and are mostly positional. k13's second row is named field by field because
 * it sets flyersUnlimited and leaves its flyer limit unset. k11 raises its fire limit from 1 to 2
 * and then leaves it unset, while k15's last two rows allow 3.
 */
#include "game/levelgen/MiddleLevelPatterns.h"

#include "game/GameApi.h"
#include "game/levelgen/StoryTable.h"

namespace middle_levels {
namespace {

using namespace story_table;

// spike, scaled, fire, fly, enemy chance, tiles from, to, spike test, K, L, fire limit
constexpr State k11[] = {
    Make({0.1, kScaled, 0.25, 0, 0.25, 3, 4, kLess, 2, 2, 1}),
    Make({0.25, kScaled, 0.2, 0, 0.5, 2, 4, kAtMost, 3, 2, 2}),
    Make({0.35, kScaled, 0.5, 0, 1, 1, 2, kAtMost, 3, 2}),
};
// The last stretch's flyer band reaches past every roll: only the flyer
// limit leaves a plain platform.
constexpr State k12[] = {
    Make({0, kFixed, 0, 0.25, 0.5, 3, 4, kLess, 2, 2}),
    Make({0, kFixed, 0, 0.5, 0.5, 2, 4, kAtMost, 3, 2}),
    Make({0.35, kScaled, 0.5, 5, 1, 1, 2, kAtMost, 3, 3}),
};
// Its second stretch sends a flyer whatever the number alive.
constexpr State k13[] = {
    Make({0, kFixed, 0.25, 0.5, 0, 3, 4, kLess, 2, 3}),
    Make({.spike = 0, .scaled = kFixed, .fire = 0, .fly = 1, .enemyChance = 0, .tilesFrom = 2, .tilesTo = 4,
          .test = kAtMost, .spikeRun = 3, .flyerLimit = kUnset, .flyersUnlimited = true}),
};
// No row has spikes or fire. Only the flyers grow, through 0.1, 0.25, 0.5 and 0.8, while the enemy
// chance is 1 in the first and last rows and 0.75 between them.
constexpr State k14[] = {
    Make({0, kFixed, 0, 0.1, 1, 3, 4, kLess, 2, 2}),
    Make({0, kFixed, 0, 0.25, 0.75, 2, 3, kAtMost, 3, 3}),
    Make({0, kFixed, 0, 0.5, 0.75, 2, 3, kAtMost, 3, 3}),
    Make({0, kFixed, 0, 0.8, 1, 2, 3, kAtMost, 3, 3}),
};
// Its first stretch's spikes ignore the character's spike factor.
constexpr State k15[] = {
    Make({0.75, kFixed, 0, 0, 0, 1, 4, kLess, 1, 2}),
    Make({0.5, kScaled, 0.2, 0, 0, 2, 3, kAtMost, 3, 3}),
    Make({0, kFixed, 0.75, 0, 0.5, 2, 3, kAtMost, 3, 3, 3}),
    Make({0.5, kScaled, 0.5, 0, 0, 2, 3, kAtMost, 3, 3, 3}),
};

// Unlike the late levels, each middle level passes false to Story.
constexpr Level kLevel11 = Story(k11, false);
constexpr Level kLevel12 = Story(k12, false);
constexpr Level kLevel13 = Story(k13, false);
constexpr Level kLevel14 = Story(k14, false);
constexpr Level kLevel15 = Story(k15, false);

// Runs the level for its effects; result is handed back as it came in.
RValue& Generate(CInstance* self, CInstance* other, RValue& result, const Level& level)
{
    level_pattern::Run(self, other, level);
    return result;
}

}  // namespace
}  // namespace middle_levels

// argc and args are unused; which script is called fixes the level.
RValue& kwl_Script_platform_spawner_update11(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return middle_levels::Generate(self, other, result, middle_levels::kLevel11);
}

RValue& kwl_Script_platform_spawner_update12(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return middle_levels::Generate(self, other, result, middle_levels::kLevel12);
}

RValue& kwl_Script_platform_spawner_update13(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return middle_levels::Generate(self, other, result, middle_levels::kLevel13);
}

RValue& kwl_Script_platform_spawner_update14(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return middle_levels::Generate(self, other, result, middle_levels::kLevel14);
}

RValue& kwl_Script_platform_spawner_update15(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return middle_levels::Generate(self, other, result, middle_levels::kLevel15);
}
