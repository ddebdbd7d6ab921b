// Which clock each object of the ending, the credits, the tips and the
// options panel runs on, with the game paused: game time (`global.dt`,
// then 0) holds the opening white, the lines, the manager's wait and the
// delayed creations; real time (`global.dt2`) still fades the closing white
// and scrolls the credits; the tips' flicker counts steps and the panel's
// slide is a tween on the tween library's real-time clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "game/foundation/DelayedAction.h"
#include "tests/game/screens/EndingRun.h"

GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(y)

namespace ending_test {
namespace {

class EndingClocksTest : public EndingRun {};

TEST_F(EndingClocksTest, PausedGameTimeHoldsTheSequenceWhileRealTimeRuns)
{
    Start();
    WriteCredits("Heading\nA\nB\n");
    GoTo(rm::ending);  // its coin spawner keeps the manager waiting

    CInstance* credits = Create(obj::o_Credits);
    game::Set(credits, bv::y, 300);
    const struct Row {
        int object;
        const CodeVariableRef* variable;
        double realRate;  // per second of real time; 0: stands still
    } rows[] = {
        {obj::o_WhiteScreenIn, &bv::image_alpha.ref, 0},
        {obj::o_EndingText1, &bv::image_alpha.ref, 0},
        {obj::o_EndingManager, &gv::mElapsed, 0},
        {obj::o_WhiteScreenOut, &bv::image_alpha.ref, 0.33},
        {obj::o_Credits, &bv::y.ref, -12},
    };
    for (const Row& row : rows)
        if (!Exists(row.object))
            Create(row.object);
    CInstance* tip = Create(obj::o_Tutorial);
    CInstance* panel = Create(obj::o_OptionPanel);
    game::Run(kwl_Script_instance_create_delayed, nullptr, nullptr, {0, 0, obj::o_EndingText2, 0.02});

    game::SetGlobal(gv::pause, 1);
    double before[std::size(rows)];
    for (size_t i = 0; i < std::size(rows); ++i)
        before[i] = Real(First(rows[i].object), *rows[i].variable);
    const double panelY = Real(panel, bv::y);
    double real = 0, lowestTipAlpha = 1;
    for (int i = 0; i < 12; ++i) {
        Frame();
        real += Step();
        lowestTipAlpha = std::min(lowestTipAlpha, Real(tip, gv::mAlpha));
        ASSERT_EQ(game::Global(gv::dt).Real(), 0);
    }
    ASSERT_GT(real, 0.1);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].object);
        EXPECT_NEAR(Real(First(rows[i].object), *rows[i].variable), before[i] + rows[i].realRate * real, 1e-3);
    }
    EXPECT_FALSE(Exists(obj::o_EndingText2)) << "the delay stood still";
    EXPECT_EQ(lowestTipAlpha, 0.85) << "the flicker counts steps";
    EXPECT_GT(Real(panel, bv::y), panelY) << "the slide runs on real time";
}

}  // namespace
}  // namespace ending_test
