// The end of a cleared story level on the built game: the way back to the
// level map (once to the hall of fame when it is due), and the progress
// raised only when the furthest open level was the one cleared and no
// final boss was beaten.
#include <gtest/gtest.h>

#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_number)

namespace {

class FinishLevelTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        extraArgs_ = {"--fixed-step"};
        PlayingGame::SetUp();
        Start();
        GoTo(rm::temp);
    }

    // As the level's finish runs it: from an instance of the room.
    void FinishLevel()
    {
        CInstance* caller = First(obj::o_GlobalVars);
        game::CallScript(scr::finish_level, caller, caller);
    }
};

TEST_F(FinishLevelTest, OnlyTheFurthestOpenLevelMovesTheProgressOn)
{
    const struct {
        double progress, played;
        bool finalBoss, hallOfFame;
        double progressAfter;
        int room;
    } cases[] = {
        {4, 4, false, false, 5, rm::levelselect},  {4, 2, false, false, 4, rm::levelselect},
        {13, 13, false, false, 14, rm::levelselect}, {26, 26, true, false, 26, rm::levelselect},
        {7, 7, false, true, 8, rm::halloffame},    {0, 0, false, false, 1, rm::levelselect},
    };
    for (const auto& c : cases) {
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionOut});
        game::SetOf(obj::o_SaveData, gv::levelProgress, c.progress);
        game::SetOf(obj::o_GlobalVars, gv::selectedLevelIndex, c.played);
        game::SetOf(obj::o_GlobalVars, gv::toShowHallOFFameMessage, c.hallOfFame);
        game::SetGlobal(gv::isFinalBoss, c.finalBoss);
        FinishLevel();
        EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::levelProgress).Real(), c.progressAfter) << c.progress << "/" << c.played;
        ASSERT_EQ(game::Call(bi::instance_number, nullptr, nullptr, {obj::o_TransitionOut}).Int(), 1);
        EXPECT_EQ(game::GetOf(obj::o_TransitionOut, gv::mTargetRoom).Real(), c.room);
        EXPECT_FALSE(game::GetOf(obj::o_GlobalVars, gv::toShowHallOFFameMessage).Bool()) << "shown once";
    }
}

}  // namespace
