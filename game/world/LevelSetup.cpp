/*
 * Turns a level number into the spawner's generator settings. Find picks a row from a fixed table,
 * or the final level's row when none matches. The script first resets every spawner field and boss
 * global, then copies the row in. The distance list and, where a row has them, the spike chances
 * become fresh arrays on the spawner. The boss globals are set only for rows with a boss, and the
 * last distance is published on o_GlobalVars as the level's length.
 */
#include "game/world/LevelSetup.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/world/ReadOrZero.h"

GAME_BUILTIN(array_create)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN(string)

namespace {

constexpr int32_t kNoone = -4;
constexpr double kSlow = 0.6;
constexpr double kMid = 0.8;
constexpr double kFast = 1.0;
constexpr int kEndless = -1;
constexpr int kFinalBossLength = 20;

constexpr int kMostStages = 9;

// stages counts the used entries of distances, and chances counts the used entries of
// spikeChances. Both must be at most kMostStages.
struct Level {
    int number;  // the final level's row matches every number without a row of its own
    int stages;
    double distances[kMostStages];  // m, ascending; the last is the level's length
    double scroll;
    int32_t script;
    int chances;  // 0: no spike chances of its own
    double spikeChances[kMostStages];
    int bossLength;  // 0: no boss
    bool finalBoss;
};

// Only the endless row has spike chances, and only level 19 has a boss (length 10, not final).
const Level kLevels[] = {
    {0, 2, {50, 100}, kSlow, scr::platform_spawner_update00, 0, {}, 0, false},
    {1, 3, {25, 100, 150}, kSlow, scr::platform_spawner_update01, 0, {}, 0, false},
    {2, 3, {25, 100, 150}, kSlow, scr::platform_spawner_update02, 0, {}, 0, false},
    {3, 3, {50, 100, 150}, kSlow, scr::platform_spawner_update03, 0, {}, 0, false},
    {4, 3, {50, 100, 150}, kSlow, scr::platform_spawner_update04, 0, {}, 0, false},
    {5, 3, {50, 100, 150}, kSlow, scr::platform_spawner_update05, 0, {}, 0, false},
    {6, 2, {50, 150}, kSlow, scr::platform_spawner_update06, 0, {}, 0, false},
    {7, 3, {25, 100, 150}, kSlow, scr::platform_spawner_update07, 0, {}, 0, false},
    {8, 3, {100, 200, 250}, kMid, scr::platform_spawner_update08, 0, {}, 0, false},
    {9, 3, {100, 200, 250}, kMid, scr::platform_spawner_update09, 0, {}, 0, false},
    {10, 3, {50, 200, 250}, kMid, scr::platform_spawner_update10, 0, {}, 0, false},
    {11, 3, {100, 200, 250}, kMid, scr::platform_spawner_update11, 0, {}, 0, false},
    {12, 3, {100, 200, 250}, kMid, scr::platform_spawner_update12, 0, {}, 0, false},
    {13, 2, {200, 250}, kMid, scr::platform_spawner_update13, 0, {}, 0, false},
    {14, 4, {100, 200, 400, 500}, kMid, scr::platform_spawner_update14, 0, {}, 0, false},
    {15, 4, {100, 200, 400, 500}, kMid, scr::platform_spawner_update15, 0, {}, 0, false},
    {16, 4, {100, 200, 400, 500}, kMid, scr::platform_spawner_update16, 0, {}, 0, false},
    {17, 4, {100, 200, 400, 500}, kMid, scr::platform_spawner_update17, 0, {}, 0, false},
    {18, 4, {100, 200, 400, 500}, kMid, scr::platform_spawner_update18, 0, {}, 0, false},
    {19, 5, {100, 200, 400, 450, 500}, kMid, scr::platform_spawner_update19, 0, {}, 10, false},
    {20, 5, {100, 200, 300, 500, 600}, kFast, scr::platform_spawner_update20, 0, {}, 0, false},
    {21, 5, {100, 200, 300, 500, 600}, kFast, scr::platform_spawner_update21, 0, {}, 0, false},
    {22, 5, {100, 200, 300, 500, 600}, kFast, scr::platform_spawner_update22, 0, {}, 0, false},
    {23, 5, {100, 200, 300, 500, 600}, kFast, scr::platform_spawner_update23, 0, {}, 0, false},
    {24, 6, {100, 200, 300, 400, 600, 750}, kFast, scr::platform_spawner_update24, 0, {}, 0, false},
    {25, 6, {100, 200, 300, 400, 600, 750}, kFast, scr::platform_spawner_update25, 0, {}, 0, false},
    {kEndless, 7, {100, 200, 300, 400, 500, 600, 750}, kFast, scr::platform_spawner_update_endless,
     6, {0.25, 0.25, 0.25, 0.25, 0.35, 0.35}, 0, false},
};

// The final level uses all 9 stage slots and is the only row with a final boss.
const Level kFinalLevel = {26, 9, {100, 200, 300, 400, 500, 600, 750, 950, 1000}, kFast, scr::platform_spawner_update,
                           8, {0.25, 0.25, 0.25, 0.25, 0.35, 0.35, 0.35, 0.25}, kFinalBossLength, true};

const Level& Find(const game::Value& level)
{
    // Compares with game::Equal and returns the first match. Level 26, 40 or any other unmatched
    // value falls through to kFinalLevel.
    for (const Level& row : kLevels)
        if (game::Equal(level, row.number))
            return row;
    return kFinalLevel;
}

// A new array of the values, as an array literal makes one.
void SetArray(CInstance* self, CInstance* other, const CodeVariableRef& variable, const double* values, int count)
{
    // A new array replaces whatever the variable held, so no value from an earlier setup is kept.
    game::Set(self, variable, game::Call(bi::array_create, self, other, {count}));
    for (int32_t i = 0; i < count; ++i)
        game::Set(self, variable, values[i], i);
}

}  // namespace

RValue& kwl_Script_platform_spawner_var_setup(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args)
{
    GAME_ROUTINE();
    const game::Value level = game::Arg(argc, args, 0);
    // Resets all four fields to kNoone, so a level without its own spike chances leaves
    // mSpikeSpawnChance at kNoone.
    for (const CodeVariableRef* variable :
         {&gv::mSpawnStateDist, &gv::mScrollSpeedMod, &gv::mSpikeSpawnChance, &gv::mPlatformUpdateFunc})
        game::Set(self, *variable, kNoone);
    game::SetGlobal(gv::hasBossThisLevel, 0);
    // bossLength defaults to 20 even when the level has no boss.
    game::SetGlobal(gv::bossLength, kFinalBossLength);
    game::SetGlobal(gv::isFinalBoss, 0);
    const std::string line = std::string("SELECTED LEVEL: ") + game::Call(bi::string, self, other, {level}).Text();
    game::Call(bi::show_debug_message, self, other, {line.c_str()});

    const Level& row = Find(level);
    SetArray(self, other, gv::mSpawnStateDist, row.distances, row.stages);
    game::Set(self, gv::mScrollSpeedMod, row.scroll);
    // Only the endless row (6 chances) and the final level (8 chances) reach this.
    if (row.chances > 0)
        SetArray(self, other, gv::mSpikeSpawnChance, row.spikeChances, row.chances);
    game::Set(self, gv::mPlatformUpdateFunc, row.script);
    // For level 19 this sets hasBossThisLevel 1, bossLength 10 and isFinalBoss false. The final
    // level sets 20 and true.
    if (row.bossLength > 0) {
        game::SetGlobal(gv::hasBossThisLevel, 1);
        game::SetGlobal(gv::bossLength, row.bossLength);
        game::SetGlobal(gv::isFinalBoss, row.finalBoss);
    }
    // The last used distance is the length: level 8 has 3 stages, so distances[2] gives 250.
    // Endless gives 750.
    game::SetOf(obj::o_GlobalVars, gv::levelMaxDist, row.distances[row.stages - 1]);
    return game::Return(result, 0);
}

RValue& kwl_Script_get_max_distance(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, world::ReadOrZero(obj::o_GlobalVars, gv::levelMaxDist));
}
