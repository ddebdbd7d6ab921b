// The advert-cycle hearts through the real start-up: one row at the view's
// centre, the rounds played faded, the rounds left counted, the loading
// message (which with ads off hands the room change over at once) only when
// the cycle is used up and the room is being left, and nothing at all
// without an advert manager.
#include <gtest/gtest.h>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/ui/HeartDisplay.h"
#include "runner/run/RoomSwitch.h"
#include "tests/game/ui/HudTestSupport.h"

GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

class HeartDisplayTest : public hud_test::HudGame {
protected:
    CInstance* Manager(double rounds, double maxRounds)
    {
        CInstance* ads = First(obj::o_AdManager) != nullptr ? First(obj::o_AdManager) : Create(obj::o_AdManager);
        game::Set(ads, gv::mRoundCount, rounds);
        game::Set(ads, gv::mMaxRounds, maxRounds);
        return ads;
    }

    static void ShowHearts() { game::Run(kwl_Script_show_hearts, nullptr, nullptr); }
};

TEST_F(HeartDisplayTest, OneRowWithThePlayedRoundsFadedAndTheRestCounted)
{
    Manager(1, 4);
    ShowHearts();
    ShowHearts();
    ASSERT_EQ(Count(obj::o_HeartContainer), 1) << "one row at a time";
    CInstance* row = First(obj::o_HeartContainer);
    EXPECT_EQ(Real(row, bv::x), 284.5);
    EXPECT_EQ(Real(row, bv::y), 160);
    ASSERT_EQ(Count(obj::o_FadedHeart), 1);
    CInstance* faded = First(obj::o_FadedHeart);
    EXPECT_FLOAT_EQ(Real(faded, bv::image_alpha), 0.4f);
    EXPECT_EQ(Real(faded, bv::x), 284.5 - 16) << "the first of three hearts centred on the row";
    ASSERT_EQ(Count(obj::o_HeartCounter), 1);
    Frame();
    Destroy(row);
    EXPECT_EQ(Count(obj::o_FadedHeart), 0);
    EXPECT_EQ(Count(obj::o_HeartCounter), 0);
}

// With ads off the loading message hands the room change over at once
// (and goes with it), so the message shows as the room being left before
// the wipe has closed; a cycle not used up leaves the wipe to finish.
TEST_F(HeartDisplayTest, TheLoadingMessageComesWhenTheCycleIsUsedUpAndTheRoomIsLeft)
{
    struct Case {
        double rounds, maxRounds;
        bool message;
    };
    // The room is left in the last case.
    for (const Case& c : {Case{2, 4, false}, Case{3, 4, true}}) {
        Manager(c.rounds, c.maxRounds);
        ShowHearts();
        Frame();
        ASSERT_EQ(Run_CurrentRoomIndex, rm::temp) << "not before the room is left";
        CInstance* transition = Create(obj::o_TransitionOut);
        game::Set(transition, gv::mTargetRoom, rm::halloffame);
        // The wipe itself would take 0.35 s to close.
        Frame();
        Frame();
        EXPECT_EQ(Run_CurrentRoomIndex, c.message ? rm::halloffame : rm::temp) << c.rounds << " of " << c.maxRounds;
        if (c.message)
            break;
        Destroy(transition);
        Destroy(First(obj::o_HeartContainer));
    }
}

// The first room leaves a manager for the whole game: here it is taken away.
TEST_F(HeartDisplayTest, WithoutAnAdvertManagerNothingShows)
{
    while (CInstance* manager = First(obj::o_AdManager))
        Destroy(manager);
    ShowHearts();
    EXPECT_FALSE(Exists(obj::o_HeartContainer));
    EXPECT_FALSE(Exists(obj::o_HeartCounter));
}

}  // namespace
