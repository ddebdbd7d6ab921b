// Which clock each object of these screens runs on, with the game paused:
// game time (`dt`, 0 while paused) stops the bobbing label and the coin
// button's shine; real time (`dt2`) keeps the sponsor message flashing,
// the share card swaying and the panel's backdrop fading.
#include <gtest/gtest.h>

#include "tests/game/scores/ScoresGame.h"

namespace scores_test {
namespace {

using PausedTimeTest = ScoresGame;

TEST_F(PausedTimeTest, GameTimeStandsStillAndRealTimeRunsWhilePaused)
{
    const struct {
        int object;
        const CodeVariableRef* clock;
        bool runs;
    } cases[] = {
        {obj::o_HiScoreLabel, &gv::mElapsed, false},      {obj::o_CoinAdButton, &gv::mElapsed, false},
        {obj::o_AdLoadingMessage, &gv::mFlashElapsed, true}, {obj::o_ShareImage, &gv::mElapsed, true},
        {obj::o_ShareManager, &gv::mAlpha, true},
    };
    // One at a time, each in a fresh title room: an open panel would
    // freeze the card.
    for (const auto& c : cases) {
        GoTo(rm::title);
        CInstance* made = Create(c.object);
        game::SetGlobal(gv::pause, 1);
        Frame();
        const double before = Real(made, *c.clock);
        for (int i = 0; i < 5; ++i)
            Frame();
        ASSERT_EQ(game::Global(gv::dt).Real(), 0) << "paused";
        ASSERT_GT(game::Global(gv::dt2).Real(), 0);
        const double after = Real(made, *c.clock);
        EXPECT_EQ(after != before, c.runs) << c.object << ": " << before << " -> " << after;
        game::SetGlobal(gv::pause, 0);
    }
    EXPECT_TRUE(NoErrorSinceLastCheck());
}

}  // namespace
}  // namespace scores_test
