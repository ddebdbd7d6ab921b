// The revival on the built game: the new player stands on the first
// platform in reach (40 to 160 px above the bottom of the play area, else
// one at least 100 px below its top, else one the continue lays itself);
// fliers, fire and spike platforms become safe platforms and the other
// dangers go; the scroll comes back to its running speed on game time once
// the run-start label has gone.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/screens/ScreenFlowGame.h"

GAME_BUILTIN(event_perform)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace screen_flow_test {
namespace {

constexpr int kStepEvent = 3;
constexpr int kBeginStep = 1;

class ContinueActionTest : public ScreenFlowGame {
protected:
    void SetUp() override
    {
        ScreenFlowGame::SetUp();
        EnterPlayRoom();
        Destroy(obj::o_Platform);
        Destroy(obj::o_Player);
        bottom_ = Script(scr::get_gamespace_bottom);
        top_ = Script(scr::get_gamespace_top);
        centre_ = Script(scr::get_screencenter_x);
    }

    // The action's Begin Step, on its own.
    static void Revive()
    {
        CInstance* action = Make(obj::o_ContinueAction);
        game::Call(bi::event_perform, action, action, {kStepEvent, kBeginStep});
    }

    CInstance* PlatformAt(double py) { return Make(obj::o_Platform, centre_ - 20, py); }

    // The one player, standing centred on the platform.
    static void ExpectStandingOn(CInstance* platform)
    {
        ASSERT_EQ(Count(obj::o_Player), 1);
        CInstance* player = First(obj::o_Player);
        const double px = game::Get(platform, bv::x).Real() + game::Get(platform, gv::platformWidth).Real() / 2;
        EXPECT_NEAR(game::Get(player, bv::x).Real(), px, 1e-3);
        EXPECT_NEAR(game::Get(player, bv::y).Real(), game::Get(platform, bv::y).Real() - 2, 1e-3);
    }

    double bottom_ = 0, top_ = 0, centre_ = 0;
};

TEST_F(ContinueActionTest, TheRevivedPlayerStandsOnTheFirstPlatformInReach)
{
    // The first platform lies too low for the first search but is taken
    // by the second; the other is taken first whenever it lies in reach.
    const struct {
        double above;
        bool secondTaken;
    } cases[] = {{40, true}, {160, true}, {100, true}, {39.5, false}, {160.5, false}};
    for (const auto& c : cases) {
        Destroy(obj::o_Platform);
        Destroy(obj::o_Player);
        Make(obj::o_Player, centre_, 0);
        Make(obj::o_Player, centre_, 10);
        CInstance* low = PlatformAt(bottom_ - 30);
        CInstance* second = PlatformAt(bottom_ - c.above);
        Revive();
        ExpectStandingOn(c.secondTaken ? second : low);
    }
}

TEST_F(ContinueActionTest, WithNoPlatformInReachTheContinueLaysOneAndStandsThePlayerOnIt)
{
    PlatformAt(top_ + 99.5);  // too high for either search
    Make(obj::o_Player, centre_, 0);
    Revive();
    ASSERT_EQ(Count(obj::o_Platform), 2);
    CInstance* laid = All(obj::o_Platform).back();
    EXPECT_EQ(game::Get(laid, bv::y).Real(), bottom_ - 100);
    EXPECT_GE(game::Get(laid, bv::x).Real(), centre_ - 79);
    ExpectStandingOn(laid);
}

TEST_F(ContinueActionTest, FlyingDangersBecomePlatformsAndTheOthersGo)
{
    const struct {
        int object;
        double platformY;  // -1: leaves none
    } cases[] = {
        {obj::o_FlyEnemy, 138},     {obj::o_FlyEnemy2, 138}, {obj::o_FlyEnemyPos, 150},
        {obj::o_FirePlatform, 150}, {obj::o_SpikePlatform, 150}, {obj::o_Enemy, -1},
        {obj::o_Coin, -1},          {obj::o_Bullet, -1},      {obj::o_BulletSpawner, -1},
    };
    for (const auto& c : cases) {
        Destroy(obj::o_Platform);
        PlatformAt(bottom_ - 100);
        const double danger = Id(Make(c.object, centre_, 150));
        Revive();
        EXPECT_FALSE(Exists(danger)) << c.object;
        int atHeight = 0;
        for (CInstance* platform : All(obj::o_Platform))
            atHeight += game::Get(platform, bv::y).Real() == c.platformY;
        EXPECT_EQ(atHeight, c.platformY < 0 ? 0 : 1) << c.object;
        EXPECT_EQ(Count(obj::o_ContinueAction), 0);
        EXPECT_EQ(Count(obj::o_ResumeScrolling), 1);
    }
}

TEST_F(ContinueActionTest, TheScrollComesBackToItsRunningSpeedOnceTheLabelHasGone)
{
    PlatformAt(bottom_ - 100);
    Revive();
    CInstance* logic = First(obj::o_GameLogic);
    ASSERT_NE(logic, nullptr);
    game::Set(logic, gv::scrollSpeed, -40);
    CInstance* resume = First(obj::o_ResumeScrolling);
    ASSERT_NE(resume, nullptr);
    ASSERT_GT(Count(obj::o_GameStartLabel), 0) << "the run-start label shows again";
    const double id = Id(resume);
    Frame();
    Frame();
    EXPECT_EQ(game::Get(logic, gv::scrollSpeed).Real(), -40) << "held while the label shows";
    // The label lets the game run again as it goes.
    Destroy(obj::o_GameStartLabel);
    game::SetGlobal(gv::pause, 0);
    double expected = -40;
    for (int step = 0; step < 200 && Exists(id); ++step) {
        Frame();
        expected = std::max(expected - GameStep() * 50, -100.0);
        if (Exists(id) || expected == -100) {
            EXPECT_NEAR(game::Get(logic, gv::scrollSpeed).Real(), expected, 1e-6) << step;
        }
    }
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(game::Get(logic, gv::scrollSpeed).Real(), -100);
}

TEST_F(ContinueActionTest, AFreeContinueAtABossStartsTheSameReturn)
{
    PlatformAt(bottom_ - 100);
    Make(obj::o_FreeBossContinue);
    double gameTime = 0;
    while (Count(obj::o_ResumeScrolling) == 0 && gameTime < 2) {
        Frame();
        gameTime += GameStep();
    }
    // The action is made 0.75 s after the death's hand-over and revives
    // in its first Begin Step.
    EXPECT_GE(gameTime, 0.75 - 1e-9);
    EXPECT_LE(gameTime, 0.75 + 2.5 / 60);
    EXPECT_EQ(Count(obj::o_Player), 1);
}

}  // namespace
}  // namespace screen_flow_test
