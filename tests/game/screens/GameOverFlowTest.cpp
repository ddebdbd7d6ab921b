// The game-over and continue flow on the built game: the continue price,
// the game-over screen for story levels and endless mode, the paid
// continue taking one counted round back, the return scheduled on game
// time, and the continue platform within reach of the view's centre.
#include <gtest/gtest.h>

#include "tests/game/screens/ScreenFlowGame.h"

GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(file_exists)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace screen_flow_test {
namespace {

class GameOverFlowTest : public ScreenFlowGame {
protected:
    void SetUp() override
    {
        ScreenFlowGame::SetUp();
        Enter(rm::temp);
    }

    static void Coins(double coins, double share)
    {
        game::SetOf(obj::o_SaveData, gv::coins, coins);
        game::SetOf(obj::o_GlobalVars, gv::continueCostPercentage, share);
    }
};

TEST_F(GameOverFlowTest, AContinueCostsTheShareOfTheCoinsHeldTo50To999)
{
    const struct {
        double coins, share, cost;
    } cases[] = {
        {0, 0.2, 50},   {100, 0.2, 50},  {400, 0.2, 80},   {1000, 0.2, 200},
        {6000, 0.2, 999}, {333, 0.3, 99}, {10000, 1, 999}, {251, 0.2, 50},
    };
    for (const auto& c : cases) {
        Coins(c.coins, c.share);
        EXPECT_EQ(Script(scr::get_continue_cost), c.cost) << c.coins << " at " << c.share;
    }
}

TEST_F(GameOverFlowTest, TheGameOverScreenOfAStoryLevelAndOfEndlessMode)
{
    const struct {
        bool endless;
        int meter, label;
        std::vector<std::pair<int, double>> buttons;
    } cases[] = {
        {false, obj::o_ProgressMeter, obj::o_CoinLabel,
         {{obj::o_GameOverRestartButton, 24}, {obj::o_GameOverContinueButton, 59}, {obj::o_GameOverHomeButton, 94}}},
        {true, obj::o_EndlessProgressMeter, obj::o_HiScoreLabel,
         {{obj::o_GameOverRestartButton, 24}, {obj::o_GameOverHomeButton, 59}}},
    };
    for (const auto& c : cases) {
        Enter(rm::temp);
        game::SetOf(obj::o_GlobalVars, gv::isEndless, c.endless);
        const double top = Script(scr::get_screen_top);
        Script(scr::start_gameover_anim, {1});
        EXPECT_EQ(Count(obj::o_DoDesaturation), 1);
        EXPECT_EQ(Count(obj::o_ToastedLabel), 1);
        ASSERT_EQ(Count(c.meter), 1) << c.endless;
        // Its resting place: the meter's own Create moves it below the view
        // to rise from there.
        EXPECT_EQ(game::GetOf(c.meter, gv::mTargetY).Real(), Script(scr::get_screencenter_y) - 20);
        ASSERT_EQ(Count(c.label), 1) << c.endless;
        // Waiting 40 px above the view until it drops in after a second.
        EXPECT_EQ(game::GetOf(c.label, bv::y).Real(), top - 40);
        if (!c.endless) {
            EXPECT_TRUE(game::GetOf(c.label, gv::mDrawGUI).Bool());
        }
        CInstance* menu = First(obj::o_UIGameOverContainer);
        ASSERT_NE(menu, nullptr);
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            const double element = game::Get(menu, gv::mUIElements, int32_t(i)).Real();
            EXPECT_EQ(game::GetOf(int32_t(element), bv::object_index).Real(), c.buttons[i].first) << i;
            EXPECT_EQ(game::Get(menu, gv::mUIElementsY, int32_t(i)).Real(), c.buttons[i].second) << i;
        }
        EXPECT_TRUE(game::Call(bi::file_exists, nullptr, nullptr, {"save.sav"}).Bool()) << "the save is written";
        double elapsed = 0;
        while (elapsed < 1.6) {
            Frame();
            elapsed += Step();
        }
        EXPECT_EQ(game::GetOf(c.label, bv::y).Real(), top) << "dropped into place";
    }
}

TEST_F(GameOverFlowTest, OnlyGreyWithoutTheScreen)
{
    Script(scr::start_gameover_anim, {0});
    EXPECT_EQ(Count(obj::o_DoDesaturation), 1);
    for (const int object : {obj::o_ToastedLabel, obj::o_ProgressMeter, obj::o_CoinLabel, obj::o_UIGameOverContainer})
        EXPECT_EQ(Count(object), 0) << object;
}

TEST_F(GameOverFlowTest, APaidContinueTakesOneRoundBackAndStartsTheReturn)
{
    // The ad manager lives from the game's start on, from room to room.
    CInstance* ads = First(obj::o_AdManager);
    if (ads == nullptr)
        ads = Make(obj::o_AdManager);
    ASSERT_EQ(Count(obj::o_AdManager), 1);
    game::Set(ads, gv::mRoundCount, 5);
    game::SetOf(obj::o_GlobalVars, gv::lostGame, true);
    Script(scr::start_gameover_anim, {1});
    const double menu = Id(First(obj::o_UIGameOverContainer));
    const double title = Id(First(obj::o_ToastedLabel));
    Script(scr::start_continue_anim, {menu});
    EXPECT_EQ(game::Get(ads, gv::mRoundCount).Real(), 4);
    EXPECT_FALSE(game::GetOf(obj::o_GlobalVars, gv::lostGame).Bool());
    // The menu slides out in a quarter second, the labels fly off after
    // it, and the continue action comes 0.75 s of game time after the call.
    double elapsed = 0, gameTime = 0;
    bool menuGone = false, resaturating = false;
    while (Count(obj::o_ContinueAction) == 0 && elapsed < 2) {
        Frame();
        elapsed += Step();
        gameTime += GameStep();
        if (!menuGone && !Exists(menu)) {
            menuGone = true;
            EXPECT_NEAR(elapsed, 0.25, 0.02);
        }
        resaturating = resaturating || Count(obj::o_DoResaturation) > 0;
    }
    EXPECT_TRUE(menuGone);
    EXPECT_TRUE(resaturating);
    EXPECT_FALSE(Exists(title));
    EXPECT_GE(gameTime, 0.75 - 1e-9);
    EXPECT_LE(gameTime, 0.75 + 1.5 / 60);
}

TEST_F(GameOverFlowTest, TheContinuePlatformLiesWithinReachOfTheCentre)
{
    EnterPlayRoom();
    game::Call(bi::random_set_seed, nullptr, nullptr, {45});
    const double centre = Script(scr::get_screencenter_x);
    for (int i = 0; i < 25; ++i) {
        Destroy(obj::o_Platform);
        Script(scr::spawn_continue_platform, {150});
        CInstance* platform = First(obj::o_Platform);
        ASSERT_NE(platform, nullptr);
        const double left = game::Get(platform, bv::x).Real();
        const double width = game::Get(platform, gv::platformWidth).Real();
        EXPECT_EQ(game::Get(platform, bv::y).Real(), 150);
        EXPECT_GE(left, centre - 79) << i;
        EXPECT_LE(left + width, centre + 79) << i;
    }
}

}  // namespace
}  // namespace screen_flow_test
