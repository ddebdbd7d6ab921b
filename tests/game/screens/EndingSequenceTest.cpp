// The ending on the built game in fixed steps: the opening white fades in
// game time, then the lines come at T + 2, 3.5 and 5 s with the coin shower
// (a hundred coins, one per 0.075 s) and the manager at T + 6 s; the white
// out follows 3 s after the shower has gone, or after the manager's wait
// runs out when a coin is never caught; and the credits are made once.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/Viewport.h"
#include "game/screens/EndingManager.h"
#include "runner/core/Error.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/screens/EndingRun.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace ending_test {
namespace {

class EndingSequenceTest : public EndingRun {
protected:
    // Room `ending` with only the ending's own shower: the coin spawner the
    // room places for the level world's shower is removed.
    void Enter()
    {
        Start();
        GoTo(rm::ending);
        Destroy(obj::o_FallingCoinSpawner);
        ASSERT_TRUE(Exists(obj::o_WhiteScreenIn));
        Error_Occurred = false;
    }

    static void Destroy(int object) { game::Call(bi::instance_destroy, nullptr, nullptr, {object}); }

    // One frame; answers the game time it took.
    double Tick()
    {
        Frame();
        return game::Global(gv::dt).Real();
    }

    // Runs until the opening white has gone; answers the game time it took.
    double RunToLanding()
    {
        double t = 0;
        const game_test::UndrawnFrames undrawn;  // the white fades in its steps
        for (int i = 0; i < 600 && Exists(obj::o_WhiteScreenIn); ++i)
            t += Tick();
        EXPECT_FALSE(Exists(obj::o_WhiteScreenIn));
        return t;
    }

    // The shower falling and the manager waiting on it, made at once rather
    // than waited for: when they come is the first test's concern. The
    // opening white goes first, so that its landing schedules nothing more.
    CInstance* ShowerWithManager()
    {
        Destroy(obj::o_WhiteScreenIn);
        CInstance* spawner = Create(obj::o_FallingCoinSpawner);
        game::Set(spawner, bv::x, Answer(kwl_Script_get_screencenter_x));
        game::Set(spawner, bv::y, Answer(kwl_Script_get_gamespace_top) - 10);
        Create(obj::o_EndingManager);
        return spawner;
    }

    // Game time from now until the object exists (-1: not within `limit`).
    double Until(int object, double limit)
    {
        double t = 0;
        while (!Exists(object)) {
            if (t > limit)
                return -1;
            t += Tick();
        }
        return t;
    }
};

TEST_F(EndingSequenceTest, LinesShowerAndManagerFollowTheLanding)
{
    Enter();
    const double landing = RunToLanding();
    const double step = Step();
    EXPECT_NEAR(landing, 1 / 0.33, step);
    EXPECT_EQ(Count(obj::o_Player), 1);
    EXPECT_EQ(Count(obj::o_Debris), 20);

    const struct {
        int object;
        double at;
    } due[] = {{obj::o_EndingText1, 2},         {obj::o_EndingText2, 3.5}, {obj::o_EndingText3, 5},
               {obj::o_FallingCoinSpawner, 5}, {obj::o_EndingManager, 6}};
    double t = 0;
    for (const auto& d : due) {
        SCOPED_TRACE(d.object);
        const double more = Until(d.object, 10);
        ASSERT_GE(more, 0);
        t += more;
        EXPECT_NEAR(t, d.at, 2 * step);
        if (d.object == obj::o_FallingCoinSpawner) {
            CInstance* spawner = First(obj::o_FallingCoinSpawner);
            EXPECT_EQ(Real(spawner, bv::y), Answer(kwl_Script_get_gamespace_top) - 10);
            EXPECT_GE(Real(spawner, gv::mDropAmount), 99);
            EXPECT_EQ(Real(spawner, gv::mDropInterval), 0.075);
        }
    }
    EXPECT_EQ(Count(obj::o_Player), 1) << "the landing happened once";

    // The hundredth coin drops 7.5 s after the shower began (within a step
    // of the drops' own rounding to steps).
    CInstance* spawner = First(obj::o_FallingCoinSpawner);
    double showered = 1;  // the manager came a second after the shower
    while (Real(spawner, gv::mDropAmount) > 0 && showered < 10)
        showered += Tick();
    EXPECT_NEAR(showered, 100 * 0.075, 2 * step);
    EXPECT_FALSE(Error_Occurred) << "nothing asked for a dialog";
}

TEST_F(EndingSequenceTest, WhiteOutComesThreeSecondsAfterTheLastCoin)
{
    Enter();
    ShowerWithManager();
    Frames(2);
    ASSERT_FALSE(Exists(obj::o_WhiteScreenOut)) << "the shower is still falling";
    // Every coin caught.
    Destroy(obj::o_FallingCoinSpawner);
    Destroy(obj::o_FallingCoin);
    const double step = Step();
    EXPECT_NEAR(Until(obj::o_WhiteScreenOut, 10), 3, 2 * step);
    EXPECT_EQ(Real(First(obj::o_WhiteScreenOut), bv::image_alpha), 0);
}

// A coin nobody catches used to hold the ending for good.
TEST_F(EndingSequenceTest, UncaughtCoinsStopHoldingTheEndingAfterTheTimeout)
{
    Enter();
    // A shower that never ends.
    CInstance* spawner = ShowerWithManager();
    game::Set(spawner, gv::mDropAmount, 1e9);
    game::Set(spawner, gv::mDropInterval, 1e9);
    CInstance* manager = First(obj::o_EndingManager);
    ASSERT_NE(manager, nullptr);
    // The wait counts game time from the manager's making, step by step...
    double waited = 0;
    for (int i = 0; i < 60; ++i)
        waited += Tick();
    EXPECT_NEAR(Real(manager, gv::mElapsed), waited, 1e-9);
    ASSERT_FALSE(Exists(obj::o_WhiteScreenOut));
    // ...so its last second runs from kShowerTimeout - 1 as it would have
    // after the 19 s before it, without stepping them.
    game::Set(manager, gv::mElapsed, ending_manager::kShowerTimeout - 1);
    const double step = Step();
    EXPECT_NEAR(Until(obj::o_WhiteScreenOut, 40), 1 + 3, 3 * step);
    EXPECT_TRUE(Exists(obj::o_FallingCoinSpawner));
}

// The white out used to make fresh credits in every step between the end
// of the credits and the room change.
TEST_F(EndingSequenceTest, CreditsAreMadeOnceAndLeaveForTheSplash)
{
    Enter();
    WriteCredits("Heading\nOne\n");
    Destroy(obj::o_WhiteScreenIn);
    CInstance* white = Create(obj::o_WhiteScreenOut);
    game::Set(white, bv::image_alpha, 0.999);
    Frame();
    ASSERT_EQ(Count(obj::o_Credits), 1);
    // The last line just above the play area.
    game::Set(First(obj::o_Credits), bv::y, Answer(kwl_Script_get_gamespace_top) - 65);
    Frame();
    ASSERT_FALSE(Exists(obj::o_Credits));
    ASSERT_TRUE(Exists(obj::o_TransitionOut));
    EXPECT_EQ(Real(First(obj::o_TransitionOut), gv::mTargetRoom), rm::splash);
    for (int i = 0; i < 120 && Real(First(obj::o_GlobalVars), bv::room) == rm::ending; ++i) {
        Frame();
        ASSERT_FALSE(Exists(obj::o_Credits)) << "frame " << i;
    }
}

}  // namespace
}  // namespace ending_test
