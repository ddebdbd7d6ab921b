// Which clock each piece of the screen flow runs on, checked with the game
// held paused: the wipes run on real time (tweens) and finish, while the
// continue's scheduled revival and the scroll's speed-up count game time
// and stand still.
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/screens/ScreenFlowGame.h"

namespace screen_flow_test {
namespace {

class PauseClocksTest : public ScreenFlowGame {
protected:
    void SetUp() override
    {
        ScreenFlowGame::SetUp();
        Enter(rm::temp);
    }
};

TEST_F(PauseClocksTest, WipesRunOnRealTimeAndTheRevivalOnGameTime)
{
    struct Row {
        const char* what;
        std::function<void()> start;
        std::function<bool()> moved;
        bool runsWhilePaused;
        bool playRoom = false;
    };
    double wipe = 0;
    const Row rows[] = {
        {"o_TransitionOut closes and leaves",
         [] { game::Set(Make(obj::o_TransitionOut), gv::mTargetRoom, rm::splash); },
         [] { return Room() == rm::splash; }, true},
        {"o_TransitionOut2 closes and leaves",
         [] { game::Set(Make(obj::o_TransitionOut2), gv::mTargetRoom, rm::splash); },
         [] { return Room() == rm::splash; }, true},
        {"o_TransitionIn opens", [&] { wipe = Id(Make(obj::o_TransitionIn)); }, [&] { return !Exists(wipe); }, true},
        {"the game-over labels fly off",
         [] {
             Script(scr::start_gameover_anim, {1});
             Script(scr::resume_game_from_gameover);
         },
         [] { return Count(obj::o_ToastedLabel) == 0; }, true},
        {"the continue action comes",
         [] { Script(scr::resume_game_from_gameover); },
         [] { return Count(obj::o_ResumeScrolling) > 0; }, false},
        {"o_ResumeScrolling speeds the scroll up",
         [] {
             game::SetOf(obj::o_GameLogic, gv::scrollSpeed, -40);
             Make(obj::o_ResumeScrolling);
             Destroy(obj::o_GameStartLabel);
         },
         [] { return game::GetOf(obj::o_GameLogic, gv::scrollSpeed).Real() != -40; }, false, true},
    };
    for (const Row& row : rows) {
        if (row.playRoom)
            EnterPlayRoom();
        else
            Enter(rm::temp);
        const int room = Room();
        row.start();
        // Two seconds of real steps, the game held paused throughout.
        for (int step = 0; step < 120 && Room() == room; ++step) {
            game::SetGlobal(gv::pause, 1);
            Frame();
        }
        EXPECT_EQ(row.moved(), row.runsWhilePaused) << row.what;
        game::SetGlobal(gv::pause, 0);
    }
}

}  // namespace
}  // namespace screen_flow_test
