// The room transitions on the built game at a fixed step: the closing
// bands reach the rounded band height by an ease-out over 0.35 s and the
// room changes in the step that ends them; user event 0 changes it at
// once; the opening wipe holds the screen black and the game paused, and
// never leaves the pause behind when its room ends early; the level-start
// wipe is black when its room changes and frees its surface. The cases
// that read no pixels step undrawn (the wipes' draw events only draw).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/screens/GuiOverFrame.h"
#include "tests/game/screens/ScreenFlowGame.h"

GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(display_set_gui_size)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(surface_exists)

namespace screen_flow_test {
namespace {

double EaseOutQuad(double t) { return 1 - (1 - t) * (1 - t); }

class RoomTransitionTest : public ScreenFlowGame {
protected:
    void SetUp() override
    {
        ScreenFlowGame::SetUp();
        Enter(rm::temp);
    }

    // An out transition heading for the splash screen, as its creators make it.
    static CInstance* Leave(int object, int room = rm::splash)
    {
        CInstance* transition = Make(object);
        game::Set(transition, gv::mTargetRoom, room);
        return transition;
    }
};

TEST_F(RoomTransitionTest, TheBandsCloseByAnEaseOutToTheRoundedBandHeight)
{
    // At every GUI height the bands close by the same ease towards
    // ceil(height / 20).
    const game_test::UndrawnFrames undrawn;
    for (const double height : {320.0, 333.0, 1080.0}) {
        game::Call(bi::display_set_gui_size, nullptr, nullptr, {569, height});
        const double band = std::ceil(height / 20);
        CInstance* transition = Leave(obj::o_TransitionOut);
        const double id = Id(transition);
        Frame();
        double elapsed = 0;
        for (int step = 0; step < 5; ++step) {
            Frame();
            elapsed += Step();
        }
        ASSERT_TRUE(Exists(id));
        EXPECT_NEAR(game::Get(transition, gv::h).Real(), band * EaseOutQuad(elapsed / 0.35), 1e-6) << height;
        game::Call(bi::instance_destroy, transition, transition);
    }
}

TEST_F(RoomTransitionTest, TheRoomChangesInTheStepTheTweenEnds)
{
    const struct {
        int object;
        double seconds;
    } cases[] = {{obj::o_TransitionOut, 0.35}, {obj::o_TransitionOutRightToLeft, 0.35}, {obj::o_TransitionOut2, 1.55}};
    const game_test::UndrawnFrames undrawn;
    for (const auto& c : cases) {
        Enter(rm::temp);
        Leave(c.object);
        Frame();  // the Begin Step that starts the tween
        double elapsed = 0;
        int steps = 0;
        while (Room() == rm::temp && steps++ < 400) {
            Frame();
            elapsed += Step();
            if (Room() == rm::temp) {
                EXPECT_LT(elapsed, c.seconds - 1e-9) << c.object << ": still here after the tween ended";
            }
        }
        EXPECT_EQ(Room(), rm::splash) << c.object;
        EXPECT_GE(elapsed, c.seconds - 1e-9) << c.object;
    }
}

TEST_F(RoomTransitionTest, WithoutARoomTheTransitionWaitsAndUserEventZeroLeavesAtOnce)
{
    const game_test::UndrawnFrames undrawn;
    for (const int object : {obj::o_TransitionOut, obj::o_TransitionOutRightToLeft}) {
        Enter(rm::temp);
        CInstance* idle = Make(object);
        for (int step = 0; step < 60; ++step)
            Frame();
        EXPECT_EQ(Room(), rm::temp);
        EXPECT_EQ(game::Get(idle, gv::mTween).Real(), -4) << "no tween without a room";
        // The ad manager's way out: the room named now, no waiting.
        game::Set(idle, gv::mTargetRoom, rm::splash);
        Frame();
        game::Call(bi::event_perform, idle, idle, {7, 10});
        Frame();
        EXPECT_EQ(Room(), rm::splash) << object;
    }
}

TEST_F(RoomTransitionTest, TheOpeningWipeHoldsTheScreenBlackAndTheGamePausedUntilItHasGone)
{
    // The endless room: nothing of its own draws in front of the wipe.
    GoTo(rm::endless);
    CInstance* wipe = First(obj::o_TransitionIn);
    ASSERT_NE(wipe, nullptr);
    const double id = Id(wipe);
    const double held = game::Call(bi::display_get_gui_height, nullptr, nullptr).Real() / 20;
    // The step that entered the room has not yet run the wipe's tween;
    // the next one is the first drawn with it.
    double elapsed = Step();
    Frame();
    elapsed += Step();
    while (elapsed < 0.25 - 1e-9) {
        EXPECT_EQ(game::Get(wipe, gv::h).Real(), held) << elapsed;
        EXPECT_EQ(game::Global(gv::pause).Real(), 1) << elapsed;
        // The room's own picture is there under the GUI layer, and the
        // wipe's bands hide all of it.
        EXPECT_GT(NotBlack(0, 0, ScreenWidth() - 1, ScreenHeight() - 1), 0) << elapsed;
        EXPECT_EQ(NotBlackUnderGui(wipe), 0) << elapsed;
        Frame();
        elapsed += Step();
    }
    bool opened = false;
    while (Exists(id) && elapsed < 1) {
        EXPECT_EQ(game::Global(gv::pause).Real(), 1) << elapsed;
        opened = opened || NotBlackUnderGui(wipe) > 0;
        Frame();
        elapsed += Step();
    }
    EXPECT_TRUE(opened) << "the room shows between the opening bands";
    EXPECT_FALSE(Exists(id));
    // A quarter-second hold, then 0.35 s of opening, counted from the step
    // after the one that entered the room.
    EXPECT_GE(elapsed, 0.6);
    EXPECT_LE(elapsed, 0.6 + 2.5 / 60);
    EXPECT_EQ(game::Global(gv::pause).Real(), 0);
}

TEST_F(RoomTransitionTest, ARoomChangeBeforeTheWipeHasOpenedLeavesNoPause)
{
    const game_test::UndrawnFrames undrawn;
    GoTo(rm::temp);
    ASSERT_EQ(Count(obj::o_TransitionIn), 1);
    ASSERT_EQ(game::Global(gv::pause).Real(), 1);
    // The splash screen opens without a wipe of its own.
    GoTo(rm::splash);
    EXPECT_EQ(game::Global(gv::pause).Real(), 0);
}

TEST_F(RoomTransitionTest, TheLevelStartWipeIsBlackWhenItsRoomChanges)
{
    // The room's own picture under the wipe is not black.
    Enter(rm::endless);
    CInstance* wipe = Leave(obj::o_TransitionOut2);
    Frame();
    int checked = 0;
    for (int step = 0; step < 400 && Room() == rm::endless; ++step) {
        if (game::Get(wipe, gv::mT).Real() < -1.34) {
            // The last frames before the change: no layer has a
            // silhouette left and the last one blacks the screen out.
            EXPECT_GT(NotBlack(0, 0, ScreenWidth() - 1, ScreenHeight() - 1), 0);
            EXPECT_EQ(NotBlackUnderGui(wipe), 0);
            ++checked;
        }
        Frame();
    }
    EXPECT_EQ(Room(), rm::splash);
    EXPECT_GT(checked, 0);
}

TEST_F(RoomTransitionTest, TheLevelStartWipeFreesItsSurface)
{
    // Destroyed, or gone with its room.
    for (const bool roomEnds : {false, true}) {
        Enter(rm::temp);
        CInstance* wipe = Leave(obj::o_TransitionOut2);
        for (int step = 0; step < 3; ++step)
            Frame();
        const double surface = game::Get(wipe, gv::mSurface).Real();
        ASSERT_TRUE(game::Call(bi::surface_exists, nullptr, nullptr, {surface}).Bool());
        if (roomEnds)
            GoTo(rm::splash);
        else
            game::Call(bi::instance_destroy, wipe, wipe);
        EXPECT_FALSE(game::Call(bi::surface_exists, nullptr, nullptr, {surface}).Bool()) << roomEnds;
    }
}

}  // namespace
}  // namespace screen_flow_test
