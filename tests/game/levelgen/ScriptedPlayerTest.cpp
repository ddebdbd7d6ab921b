// Story levels played end to end by a scripted player: the built game through
// its real start-up with fixed steps, the level chosen as the level map
// chooses it (the furthest open one), room `game` entered with the seed
// pinned, and nothing but the arrow keys, as SDL events, from a player that
// reads the level every frame and decides which way to hold. It drops from
// platform to platform to the goal flag; the level then breaks away under
// it, it falls out of the play area, the level finishes and the level map
// comes back with the save's progress one level further.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "tests/game/common/PlayingGame.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/common/LevelPlayer.h"

GAME_BUILTIN(random_set_seed)
GAME_BUILTIN_VARIABLE(room)

namespace scripted_player_test {
namespace {

constexpr double kDying = 3;

struct Case {
    int level;
    double seed;
    int budget;  // steps: the level's length at its scroll speed, the finish and some to spare
};

struct Outcome {
    bool flagTouched = false;
    bool died = false;
    bool backOnTheMap = false;
    double progress = 0;
    int steps = 0;
    int presses = 0;
};

class ScriptedPlayerTest : public game_test::PlayingGame, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        extraArgs_ = {"--fixed-step"};
        PlayingGame::SetUp();
        Start();
    }

    // The arrow keys for a direction, pressed and released only on a change.
    void Hold(int direction)
    {
        if (direction == held_)
            return;
        if (held_ != 0)
            KeyUp(held_ < 0 ? SDLK_LEFT : SDLK_RIGHT);
        if (direction != 0) {
            KeyDown(direction < 0 ? SDLK_LEFT : SDLK_RIGHT);
            ++presses_;
        }
        held_ = direction;
    }

    Outcome Play(const Case& c)
    {
        CInstance* save = First(obj::o_SaveData);
        CInstance* globals = First(obj::o_GlobalVars);
        game::Set(save, gv::levelProgress, c.level);
        game::Set(globals, gv::selectedLevelIndex, c.level);
        game::Set(save, gv::lastPlayedLevel, c.level);
        game::Set(globals, gv::isEndless, false);
        game::Call(bi::random_set_seed, nullptr, nullptr, {c.seed});
        GoTo(rm::game);

        level_player::LevelPlayer player;
        Outcome outcome;
        // The player looks at the instances, not at the screen.
        const game_test::UndrawnFrames undrawn;
        for (; outcome.steps < c.budget; ++outcome.steps) {
            const double room = game::Get(First(obj::o_SaveData), bv::room).Real();
            if (room != rm::game) {
                outcome.backOnTheMap = room == rm::levelselect;
                break;
            }
            if (CInstance* flag = First(obj::o_Flag))
                outcome.flagTouched = outcome.flagTouched || Real(flag, gv::mActivated) == 1;
            CInstance* p = First(obj::o_Player);
            if (p != nullptr && Real(p, gv::mState) == kDying && !outcome.flagTouched) {
                outcome.died = true;
                break;
            }
            Hold(player.Choose(level_player::Look()));
            Frame();
        }
        Hold(0);
        // The save data is persistent: the level map's room has its own.
        outcome.progress = Real(First(obj::o_SaveData), gv::levelProgress);
        outcome.presses = presses_;
        return outcome;
    }

    int held_ = 0;
    int presses_ = 0;
};

TEST_P(ScriptedPlayerTest, ReachesTheFlagAndFinishesTheLevel)
{
    const Case c = GetParam();
    const Outcome outcome = Play(c);
    const std::string at = "level " + std::to_string(c.level) + ", step " + std::to_string(outcome.steps);
    EXPECT_FALSE(outcome.died) << at;
    EXPECT_TRUE(outcome.flagTouched) << at;
    EXPECT_TRUE(outcome.backOnTheMap) << at << ": the finish hands over to the level map";
    EXPECT_EQ(outcome.progress, c.level + 1) << at << ": the furthest open level, finished, opens the next";
    EXPECT_GT(outcome.presses, 10) << at << ": played with the keys";
}

// Level 1: plain platforms and walking enemies at 60 px/s, 150 m, in about
// 1,800 steps. Level 20: walkers on nearly every platform, bullet spawners
// firing along the rows, at 100 px/s, 600 m, in about 3,900 steps. Level 24
// (turning fire chains over the rows, runs of four spike platforms) is beyond
// this player: with seeds 1 to 7 and 2424 it is caught between a chain and
// the ceiling, or on a spike platform with no way off, within 6 to 75 % of
// the course.
INSTANTIATE_TEST_SUITE_P(StoryLevels, ScriptedPlayerTest,
                         ::testing::Values(Case{1, 2424, 2400}, Case{20, 2424, 4800}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace scripted_player_test
