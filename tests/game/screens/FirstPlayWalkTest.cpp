// A first play from start-up to the first playable room, as a new player
// meets it: a fresh save area, the real start-up on the built data.win, the
// clock in fixed steps and every input a key event. The splash gives way to
// the intro (first play), the intro to the title, Enter on the title to the
// character select, Enter there to the level map, Enter on the map to the
// first level's tip room and Enter there to the run, where a player stands. At each
// hand-over the new room's opening wipe holds the game paused and lets go.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/screens/ScreenGame.h"

namespace screens_test {
namespace {

constexpr int kSecond = 60;

class FirstPlayWalkTest : public ScreenGame {
protected:
    // Frames until the room is `room`; false when `seconds` pass first.
    bool ReachRoom(int room, int seconds)
    {
        return FramesUntil([room] { return Room() == room; }, seconds * kSecond) > 0;
    }

    // The room has settled: its opening wipe has gone and the game runs.
    bool Settles(int seconds)
    {
        return FramesUntil([] { return Count(obj::o_TransitionIn) == 0 && Global(gv::pause) == 0; },
                           seconds * kSecond) > 0;
    }

    // Enter pressed and let go, a frame each, until the room changes.
    bool ConfirmInto(int room, int seconds)
    {
        for (int tries = 0; tries < 8 && Room() != room; ++tries) {
            KeyDown(SDLK_RETURN);
            Frame();
            KeyUp(SDLK_RETURN);
            Frame();
            if (ReachRoom(room, seconds))
                return true;
        }
        return Room() == room;
    }
};

TEST_F(FirstPlayWalkTest, ANewPlayerWalksFromTheSplashIntoTheFirstLevel)
{
    StartFixed();
    ASSERT_TRUE(ReachRoom(rm::splash, 2)) << "room " << Room();
    ASSERT_TRUE(ReachRoom(rm::intro, 4)) << "a first play shows the intro, room " << Room();
    // The scene hands the character over and waits for the player to walk
    // it into the broken ground; held right, it falls and the title follows.
    KeyDown(SDLK_RIGHT);
    const bool titled = ReachRoom(rm::title, 30);
    KeyUp(SDLK_RIGHT);
    ASSERT_TRUE(titled) << "room " << Room();
    ASSERT_TRUE(Settles(2));

    // The title answers once its flash has shown the prompt.
    ASSERT_GT(FramesUntil([] { return Real(First(obj::o_Title), gv::mMusicPlayed) == 1; }, 5 * kSecond), 0);
    ASSERT_TRUE(ConfirmInto(rm::charselect, 2)) << "room " << Room();
    ASSERT_TRUE(Settles(2));
    Frames(kSecond);

    ASSERT_TRUE(ConfirmInto(rm::levelselect, 3)) << "room " << Room();
    ASSERT_TRUE(Settles(2));
    Frames(kSecond);

    ASSERT_TRUE(ConfirmInto(rm::tutorial, 4)) << "level 0 is played in its own room, room " << Room();
    ASSERT_TRUE(Settles(4));
    Frames(kSecond);

    // Level 0's room shows the tip; confirm there starts the run itself.
    ASSERT_TRUE(ConfirmInto(rm::game, 2)) << "room " << Room();
    ASSERT_TRUE(Settles(4));
    EXPECT_NE(First(obj::o_Player), nullptr) << "a player stands in the first level";
    ASSERT_GT(FramesUntil([] { return Global(gv::pause) == 0 && Count(obj::o_GameStartLabel) == 0; }, 4 * kSecond), 0);
    Frames(kSecond);
    EXPECT_EQ(Room(), rm::game) << "and the level runs";
}

}  // namespace
}  // namespace screens_test
