// The run's coin pop-up and distance counter through the real start-up at
// a fixed step: coins are booked once each into the run and the purse, the
// distance ends a story level only once both the scroll and the player are
// past the end (in either order), the boss spawner comes once, the digits
// sit on a fixed advance, and nothing fails without a player.
#include <gtest/gtest.h>

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/ui/DistanceCounter.h"
#include "game/ui/DistanceDigits.h"
#include "tests/game/ui/HudTestSupport.h"

GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(y)

namespace {

class RunCountersTest : public hud_test::HudGame {
protected:
    // A story level ending at `end` metres, its (inert) run controller and
    // a distance counter that has taken its first step with the player at
    // the reference line.
    CInstance* StoryRun(double end, bool boss)
    {
        game::SetOf(obj::o_GlobalVars, gv::levelMaxDist, end);
        game::SetOf(obj::o_GlobalVars, gv::isEndless, 0);
        game::SetGlobal(gv::hasBossThisLevel, boss);
        game::SetGlobal(gv::topOffset, 20);
        logic_ = First(obj::o_GameLogic) != nullptr ? First(obj::o_GameLogic) : Create(obj::o_GameLogic);
        // What the play room's controller has beside its creation values.
        game::Set(logic_, gv::mTutorialPaused, 0);
        // The counter reads the first player there is.
        player_ = First(obj::o_Player) != nullptr ? First(obj::o_Player) : Create(obj::o_Player);
        game::Set(player_, bv::y, 320);
        CInstance* counter = Create(obj::o_DistanceCounter);
        Step(counter, 0);
        return counter;
    }

    // One step of the counter with the world scrolled by `dY` pixels.
    void Step(CInstance* counter, double dY)
    {
        game::Set(logic_, gv::dY, dY);
        kwl_Object_o_DistanceCounter_Step_0(counter, counter);
    }

    CInstance* logic_ = nullptr;
    CInstance* player_ = nullptr;
};

TEST_F(RunCountersTest, CoinsAreBookedIntoTheRunAndThePurseAndPopUpForASecond)
{
    struct Case {
        int event, worth;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 2}}) {
        game::SetOf(obj::o_GlobalVars, gv::currCoins, 10);
        game::SetOf(obj::o_SaveData, gv::coins, 100);
        CInstance* counter = Create(obj::o_PlayerCoinCounter);
        EXPECT_FALSE(game::Get(counter, bv::visible).Bool());
        UserEvent(counter, c.event);
        EXPECT_EQ(game::GetOf(obj::o_GlobalVars, gv::currCoins).Real(), 10 + c.worth) << "event " << c.event;
        EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::coins).Real(), 100 + c.worth) << "event " << c.event;
        EXPECT_TRUE(game::Get(counter, bv::visible).Bool());
        Frames(30);
        EXPECT_GT(Real(counter, bv::image_xscale), 0.9) << "the pop has grown in 0.4 s";
        UserEvent(counter, c.event);
        EXPECT_EQ(Real(counter, bv::image_xscale), 0) << "a new coin restarts the pop";
        Frames(59);
        EXPECT_TRUE(game::Get(counter, bv::visible).Bool()) << "up for a second after the last coin";
        Frames(2);
        EXPECT_FALSE(game::Get(counter, bv::visible).Bool());
        Destroy(counter);
    }
}

// The end test: the scroll must be more than 190 + topOffset pixels past
// the end, and the player must have reached it; whichever comes first,
// the level ends in the step both hold, and only once.
TEST_F(RunCountersTest, TheLevelEndsOnceBothScrollAndPlayerArePastTheEndInEitherOrder)
{
    struct Case {
        const char* name;
        bool playerFirst;
    };
    for (const Case& c : {Case{"player first", true}, Case{"scroll first", false}}) {
        CInstance* counter = StoryRun(100, true);
        // The end is 1000 pixels of scroll down; scrolling pauses past
        // 1000 + 190 + 20. The player's distance is the scroll plus its
        // depth below the reference line.
        if (c.playerFirst) {
            game::Set(player_, bv::y, 320 + 1010);  // 101 m
            Step(counter, 0);
            Step(counter, 0);
            EXPECT_EQ(Real(counter, gv::mPlayerMeters), 100) << c.name << ": held at the end";
            Step(counter, 1210);
            EXPECT_FALSE(Exists(obj::o_BossSpawner)) << c.name << ": exactly 190 + topOffset is not past";
            EXPECT_FALSE(game::Get(logic_, gv::pauseScrolling).Bool()) << c.name;
            Step(counter, 1);
        } else {
            game::Set(player_, bv::y, 320 - 300);
            Step(counter, 1211);
            EXPECT_TRUE(game::Get(logic_, gv::pauseScrolling).Bool()) << c.name << ": scrolling stops first";
            EXPECT_FALSE(Exists(obj::o_BossSpawner)) << c.name << ": the player has not arrived";
            game::Set(logic_, gv::pauseScrolling, 0);
            game::Set(player_, bv::y, 320 - 200);  // 101.1 m
            Step(counter, 0);
            EXPECT_TRUE(game::Get(logic_, gv::pauseScrolling).Bool()) << c.name << ": stopped again each step";
            EXPECT_FALSE(Exists(obj::o_BossSpawner)) << c.name << ": the arrival counts from the next step";
            EXPECT_FALSE(game::Get(counter, gv::mIsTweeningOut).Bool()) << c.name;
            Step(counter, 0);
        }
        EXPECT_TRUE(game::Get(logic_, gv::pauseScrolling).Bool()) << c.name;
        EXPECT_EQ(Count(obj::o_BossSpawner), 1) << c.name;
        EXPECT_TRUE(game::Get(counter, gv::mIsTweeningOut).Bool()) << c.name;
        EXPECT_EQ(Real(counter, gv::mPlayerMeters), 100) << c.name;
        Step(counter, 50);
        Step(counter, 50);
        EXPECT_EQ(Count(obj::o_BossSpawner), 1) << c.name << ": the spawner comes once";
        Frames(100);
        EXPECT_FALSE(Exists(obj::o_DistanceCounter)) << c.name << ": slid away and gone";
        EXPECT_FALSE(Exists(obj::o_DistanceLabel)) << c.name;
        while (CInstance* spawner = First(obj::o_BossSpawner))
            Destroy(spawner);
        Destroy(player_);
        Destroy(logic_);
    }
}

TEST_F(RunCountersTest, TheBossLevelEndFadesTheMusic)
{
    game::CallScript(scr::play_music, nullptr, nullptr, {snd::mus_12, 1});
    CInstance* counter = StoryRun(10, true);
    game::Set(player_, bv::y, 320 + 200);
    Step(counter, 311);
    Step(counter, 0);
    ASSERT_EQ(Count(obj::o_BossSpawner), 1);
    EXPECT_EQ(game::GetOf(obj::o_MusicMan, gv::mState).Real(), 3) << "fading out";
}

TEST_F(RunCountersTest, AnOrdinaryLevelEndBringsNoBossAndTheDistanceNeverFalls)
{
    CInstance* counter = StoryRun(10, false);
    game::Set(player_, bv::y, 320 + 50);
    Step(counter, 0);
    EXPECT_EQ(Real(counter, gv::mPlayerMeters), 5);
    game::Set(player_, bv::y, 320);
    Step(counter, 0);
    EXPECT_EQ(Real(counter, gv::mPlayerMeters), 5) << "moving up the screen takes nothing back";
    game::Set(player_, bv::y, 320 + 200);
    Step(counter, 311);
    Step(counter, 0);
    EXPECT_TRUE(game::Get(counter, gv::mIsTweeningOut).Bool());
    EXPECT_FALSE(Exists(obj::o_BossSpawner));
}

TEST_F(RunCountersTest, TheDeadPlayersDistanceGoesToOneGameOverNumber)
{
    CInstance* counter = StoryRun(100, false);
    game::Set(player_, bv::y, 320 + 423);
    Step(counter, 0);
    game::Set(player_, gv::mState, 3);
    game::Set(player_, gv::mInnerState, 0);
    Step(counter, 0);
    EXPECT_FALSE(Exists(obj::o_DistanceCounterGUI)) << "not while the player is still falling";
    game::Set(player_, gv::mInnerState, 1);
    Step(counter, 0);
    Step(counter, 0);
    ASSERT_EQ(Count(obj::o_DistanceCounterGUI), 1);
    CInstance* number = First(obj::o_DistanceCounterGUI);
    EXPECT_NEAR(Real(number, gv::mPlayerMeters), 42.3, 1e-9);
    EXPECT_EQ(Real(number, gv::mPosX), -100) << "off screen until a meter places it";
    Destroy(counter);
    EXPECT_FALSE(Exists(obj::o_DistanceCounterGUI)) << "the counter takes its number with it";
}

TEST_F(RunCountersTest, WithoutAPlayerTheCounterWaitsAndDrawsWithoutFailing)
{
    while (CInstance* player = First(obj::o_Player))
        Destroy(player);
    game::SetOf(obj::o_GlobalVars, gv::levelMaxDist, 100);
    Create(obj::o_GameLogic);
    CInstance* counter = Create(obj::o_DistanceCounter);
    CInstance* coins = Create(obj::o_PlayerCoinCounter);
    UserEvent(coins, 0);
    Frames(3);
    EXPECT_TRUE(game::Get(counter, gv::mFirstStep).Bool()) << "the reference line waits for a player";
    EXPECT_EQ(Real(counter, gv::mPlayerMeters), 0);
    CInstance* number = Create(obj::o_DistanceCounterGUI);
    game::Set(number, gv::mPosX, 100);
    game::Set(number, gv::mPosY, 100);
    Frames(2);
    EXPECT_TRUE(Exists(obj::o_DistanceCounterGUI)) << "made without a colour pass, it keeps its own depth";
}

TEST(DistanceDigits, CharactersSitOnAFixedAdvanceWithThePointPulledIn)
{
    const auto placed = hud::PlaceDigits("123.4", 14, 284);
    ASSERT_EQ(placed.size(), 5u);
    const double expected[] = {256, 270, 284, 298 - 14.0 / 3, 298 - 14.0 / 3 + 10.5};
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_DOUBLE_EQ(placed[i].x, expected[i]) << "character " << i;
    EXPECT_EQ(placed[3].character, ".");
    // The first centre is rounded as the script rounds: halves to even.
    EXPECT_EQ(hud::PlaceDigits("0.0", 14, 100.5)[0].x, 86);
    EXPECT_EQ(hud::PlaceDigits("0.0", 14, 101.5)[0].x, 88);
}

TEST_F(RunCountersTest, TheDistanceTextHasOneDecimal)
{
    CInstance* any = First(obj::o_SaveData);
    EXPECT_EQ(hud::DistanceText(any, any, 12.34), "12.3");
    EXPECT_EQ(hud::DistanceText(any, any, 123.4), "123.4");
    EXPECT_EQ(hud::DistanceText(any, any, 0), "0.0");
}

}  // namespace
