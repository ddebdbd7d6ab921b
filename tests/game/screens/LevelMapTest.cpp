// The level map through the real start-up at fixed steps: the column built
// from the save, key repeat on the held up and down keys, confirm leading
// into the right room only for revealed levels, and the reveal of the next
// level after the furthest one was cleared, stored in the save.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/screens/LevelMapGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(y)

namespace screens_test {
namespace level_map {

class LevelMapTest : public LevelMapGame {
protected:
    void SetUp() override
    {
        LevelMapGame::SetUp();
        // The map is read from its objects, never from the screen: its
        // frames step undrawn.
        undrawn_.emplace();
    }

    // The moments (steps after the key went down) at which the selection
    // moved while the key was held for `steps` steps.
    std::vector<int> MovesWhileHeld(SDL_Keycode key, int steps)
    {
        std::vector<int> moves;
        double before = game::Get(Selector(), gv::mButtonIndex).Real();
        KeyDown(key);
        for (int step = 0; step < steps; ++step) {
            Frame();
            const double now = game::Get(Selector(), gv::mButtonIndex).Real();
            if (now != before)
                moves.push_back(step);
            before = now;
        }
        KeyUp(key);
        Frame();
        return moves;
    }

    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_F(LevelMapTest, ANewSaveOpensTheFirstLevelOnlyWithoutAPath)
{
    Progress(0, 0, 0);
    Enter();
    Steps(2);
    ASSERT_NE(Selector(), nullptr);
    EXPECT_EQ(Count(obj::o_LevelButton), 27);
    EXPECT_FALSE(game::Get(Button(0), gv::mDisabled).Bool());
    EXPECT_EQ(Sprite(Button(0)), spr::spr_317) << "the walker's level keeps the plain look";
    for (int level = 1; level < 27; ++level)
        EXPECT_TRUE(game::Get(Button(level), gv::mDisabled).Bool()) << level;
    EXPECT_EQ(X(Walker()), CentreX(0));
    EXPECT_EQ(Y(Walker()), CentreY(0));
    EXPECT_EQ(game::Get(Highlight(), gv::mButtonIndex).Real(), 0);
    EXPECT_TRUE(game::Get(Highlight(), bv::visible).Bool());
    EXPECT_EQ(X(Highlight()), X(Button(0)));
    EXPECT_EQ(Backdrop(), spr::spr_140);
    // Level 0 sits 50 above the view's centre, the column unscrolled.
    EXPECT_EQ(Y(Button(0)), 160 - 50);
    EXPECT_EQ(Y(Button(1)) - Y(Button(0)), 62);
}

TEST_F(LevelMapTest, ButtonsShowTheirWorldsLooksMarkersAndSeparators)
{
    Progress(20, 20, 3);
    Enter();
    Frame();
    EXPECT_EQ(Sprite(Button(3)), spr::spr_317) << "plain under the walker";
    EXPECT_EQ(Sprite(Button(2)), spr::spr_335) << "ticked in world 1";
    EXPECT_EQ(game::Get(Button(2), gv::mDownSprite).Real(), spr::spr_341);
    EXPECT_EQ(Sprite(Button(9)), Asset("s_LevelButtonTicked2"));
    EXPECT_EQ(game::Get(Button(9), gv::mDownSprite).Real(), Asset("s_LevelButtonDownTicked2"));
    EXPECT_EQ(Sprite(Button(21)), Asset("s_LevelButton4")) << "locked levels keep the plain look";
    EXPECT_TRUE(game::Get(Button(21), gv::mDisabled).Bool());
    for (int level = 0; level < 27; ++level) {
        const bool boss = level == 19 || level == 26;
        const bool firstOfWorld = level == 8 || level == 14 || level == 20 || level == 24 || level == 26;
        EXPECT_EQ(game::Get(Button(level), gv::mHasBoss).Bool(), boss) << level;
        EXPECT_EQ(game::Get(Button(level), gv::mToDrawSeparator).Bool(), firstOfWorld) << level;
        EXPECT_EQ(game::Get(Button(level), gv::mLevelIndex).Real(), level);
    }
}

TEST_F(LevelMapTest, HoldingDownRepeatsAfterHalfASecondThenEveryFifthThenEveryTenthOfASecond)
{
    Progress(26, 26, 0);
    Enter();
    Frame();
    const std::vector<int> moves = MovesWhileHeld(SDLK_DOWN, 150);
    ASSERT_GE(moves.size(), 10u);
    EXPECT_EQ(moves[0], 0) << "the first move comes at once";
    // Each wait is the interval of real time, reached within a step.
    const double intervals[] = {0.5, 0.2, 0.2, 0.2, 0.2, 0.2, 0.1, 0.1, 0.1};
    for (size_t i = 0; i < std::size(intervals); ++i) {
        const int gap = moves[i + 1] - moves[i];
        EXPECT_GE(gap, int(std::lround(intervals[i] * 60))) << "move " << i + 2;
        EXPECT_LE(gap, int(std::lround(intervals[i] * 60)) + 1) << "move " << i + 2;
    }
    // The selection walks one level at a time, and the map with it.
    const double level = game::Get(Selector(), gv::mButtonIndex).Real();
    EXPECT_EQ(level, double(moves.size()));
    EXPECT_EQ(game::Get(Highlight(), gv::mButtonIndex).Real(), level);
    EXPECT_EQ(game::Get(Selector(), bv::y).Real(), -62 * level);

    // Let go and press again: at once.
    const std::vector<int> again = MovesWhileHeld(SDLK_DOWN, 5);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], 0);
}

TEST_F(LevelMapTest, TheWalkerAndHighlightFollowTheScrollingColumn)
{
    Progress(26, 26, 0);
    Enter();
    Frame();
    Press(SDLK_s);
    Press(SDLK_s);
    for (int step = 0; step < 20; ++step) {
        Frame();
        // Instances keep their place in single precision.
        EXPECT_NEAR(Y(Walker()), CentreY(0), 1e-3) << "walker on its button in step " << step;
        EXPECT_NEAR(X(Walker()), CentreX(0), 1e-3);
        EXPECT_EQ(Y(Highlight()), Y(Button(2))) << "highlight on the selection in step " << step;
    }
    EXPECT_LT(Y(Button(0)), 110 - 62) << "the column has scrolled up";
}

TEST_F(LevelMapTest, TheEndsOfTheColumnHoldTheSelectionAndTheScroll)
{
    Progress(26, 26, 0);
    Enter();
    Frame();
    Press(SDLK_UP);
    EXPECT_EQ(game::Get(Selector(), gv::mButtonIndex).Real(), 0);
    EXPECT_EQ(game::Get(Selector(), bv::y).Real(), 0);
    EXPECT_EQ(Y(Button(0)), 110);

    Progress(26, 26, 26);
    Enter();
    Frame();
    const double scroll = game::Get(Selector(), bv::y).Real();
    EXPECT_EQ(scroll, -(110 + 27 * 62 - 200)) << "the lowest scroll";
    Press(SDLK_DOWN);
    EXPECT_EQ(game::Get(Selector(), gv::mButtonIndex).Real(), 26);
    EXPECT_EQ(game::Get(Selector(), bv::y).Real(), scroll);
}

TEST_F(LevelMapTest, ConfirmStartsOnlyRevealedLevelsInTheirRooms)
{
    const struct {
        double level, unlocked;
        int room;  // -1: nothing starts
    } cases[] = {{0, 0, rm::tutorial},  {14, 14, rm::wrappingtutorial}, {5, 10, rm::game},
                 {26, 26, rm::game},    {3, 2, -1},                      {1, 0, -1}};
    for (const auto& c : cases) {
        Progress(c.unlocked, c.unlocked, c.level);
        Enter();
        game::SetOf(obj::o_GlobalVars, gv::selectedLevelIndex, -7);
        Frame();
        Press(SDLK_RETURN);
        if (c.room < 0) {
            EXPECT_EQ(Count(obj::o_TransitionOut2), 0) << c.level;
            EXPECT_EQ(game::GetOf(obj::o_GlobalVars, gv::selectedLevelIndex).Real(), -7) << c.level;
            continue;
        }
        ASSERT_EQ(Count(obj::o_TransitionOut2), 1) << c.level;
        EXPECT_EQ(game::GetOf(obj::o_TransitionOut2, gv::mTargetRoom).Real(), c.room) << c.level;
        EXPECT_EQ(game::GetOf(obj::o_GlobalVars, gv::selectedLevelIndex).Real(), c.level);
        EXPECT_EQ(game::Get(Save(), gv::lastPlayedLevel).Real(), c.level);
        Press(SDLK_RETURN);
        EXPECT_EQ(Count(obj::o_TransitionOut2), 1) << "a second confirm finds the transition";
        DestroyAll(obj::o_TransitionOut2);
    }
}

TEST_F(LevelMapTest, AMenuStopsSelectionAndConfirm)
{
    Progress(26, 26, 4);
    Enter();
    Frame();
    CInstance* menu = Create(obj::o_UIContainer);
    Press(SDLK_DOWN);
    Press(SDLK_RETURN);
    EXPECT_EQ(game::Get(Selector(), gv::mButtonIndex).Real(), 4);
    EXPECT_EQ(Count(obj::o_TransitionOut2), 0);
    game::Call(bi::instance_destroy, menu, menu);
}

// Clearing level n for the first time leaves progress n + 1 and unlocked n.
struct Reveal {
    int cleared;
    int effect;
    const char* backdrop;
};

class LevelRevealTest : public LevelMapGame, public ::testing::WithParamInterface<Reveal> {
protected:
    void SetUp() override
    {
        LevelMapGame::SetUp();
        // The reveal is read from its objects, never from the screen.
        undrawn_.emplace();
    }

    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_P(LevelRevealTest, TheNextLevelIsRevealedAndTheWalkerFallsOntoIt)
{
    const Reveal r = GetParam();
    const int next = r.cleared + 1;
    Progress(next, r.cleared, r.cleared);
    GoTo(rm::levelselect);
    EXPECT_FALSE(game::Get(Highlight(), bv::visible).Bool()) << "hidden while a reveal is pending";
    Frame();
    EXPECT_EQ(game::Get(Save(), gv::unlockedLevels).Real(), r.cleared) << "nothing before the opening transition goes";
    DestroyAll(obj::o_TransitionIn);
    game::SetGlobal(gv::pause, 0);
    Frame();
    EXPECT_EQ(game::Get(Save(), gv::unlockedLevels).Real(), next);
    EXPECT_EQ(game::Get(Save(), gv::lastPlayedLevel).Real(), next);
    EXPECT_EQ(Sprite(Button(r.cleared)), r.cleared < 8 ? spr::spr_335 : Asset("s_LevelButtonTicked2"));
    EXPECT_TRUE(game::Get(Button(next), gv::mDisabled).Bool());

    // The effect comes half a second of game time later, over the new button.
    int step = 0;
    for (; step < 120 && Count(r.effect) == 0; ++step)
        Frame();
    EXPECT_NEAR(step, 30, 1);
    CInstance* effect = First(r.effect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(X(effect), X(Button(next)) + 20);
    EXPECT_EQ(Y(effect), Y(Button(next)) + 17);
    EXPECT_EQ(game::Get(effect, bv::image_xscale).Real(), 0);
    // While it lives the selection is held on the new level.
    Press(SDLK_UP);
    EXPECT_EQ(game::Get(Selector(), gv::mButtonIndex).Real(), next);

    // Hidden for half a second of real time, it grows for a quarter; then
    // the button opens and the walker falls for 0.2 s.
    step = 2;
    for (; step < 120 && Count(r.effect) > 0; ++step)
        Frame();
    EXPECT_NEAR(step, 45, 2);
    EXPECT_FALSE(game::Get(Button(next), gv::mDisabled).Bool());
    Frame();
    EXPECT_EQ(game::Get(Walker(), gv::mState).Real(), 2) << "falling";
    step = 1;
    for (; step < 60 && game::Get(Walker(), gv::mState).Real() == 2; ++step) {
        Frame();
        EXPECT_GE(Y(Walker()), CentreY(r.cleared));
        EXPECT_LE(Y(Walker()), CentreY(next));
    }
    EXPECT_NEAR(step, 13, 1);
    EXPECT_NEAR(Y(Walker()), CentreY(next), 1e-3) << "landed on the new button";
    EXPECT_EQ(Sprite(Walker()), Asset("s_Player_land"));
    EXPECT_EQ(game::Get(Highlight(), gv::mButtonIndex).Real(), next);
    EXPECT_TRUE(game::Get(Highlight(), bv::visible).Bool());
    EXPECT_EQ(Backdrop(), Asset(r.backdrop));

    // Both values reach the save file when the room ends.
    GoTo(rm::temp);
    DestroyAll(obj::o_SaveData);
    Frame();
    CInstance* reloaded = Create(obj::o_SaveData);
    EXPECT_EQ(game::Get(reloaded, gv::unlockedLevels).Real(), next);
    EXPECT_EQ(game::Get(reloaded, gv::lastPlayedLevel).Real(), next);
    EXPECT_EQ(game::Get(reloaded, gv::levelProgress).Real(), next);
}

INSTANTIATE_TEST_SUITE_P(WithinAndIntoAWorld, LevelRevealTest,
                         ::testing::Values(Reveal{5, obj::o_LevelButtonAppear, "spr_140"},
                                           Reveal{13, obj::o_LevelButtonAppear3, "dark_bg3"}));

TEST_F(LevelMapTest, AfterTheFinalLevelEveryButtonIsOpenAndTickedButTheWalkers)
{
    // The win of the final level is stored without a reveal effect.
    Progress(27, 26, 26);
    Enter();
    Steps(60);
    EXPECT_EQ(game::Get(Save(), gv::unlockedLevels).Real(), 27);
    EXPECT_EQ(Count(obj::o_DelayObj) + Count(obj::o_LevelButtonAppear6), 0);

    Progress(27, 27, 27);
    Enter();
    Frame();
    EXPECT_EQ(game::Get(Selector(), gv::mButtonIndex).Real(), 26);
    const char* const ticked[] = {"spr_335", "s_LevelButtonTicked2", "s_LevelButtonTicked3",
                                  "s_LevelButtonTicked4", "s_LevelButtonTicked5"};
    for (int level = 0; level < 26; ++level) {
        EXPECT_FALSE(game::Get(Button(level), gv::mDisabled).Bool()) << level;
        const int world = level < 8 ? 0 : level < 14 ? 1 : level < 20 ? 2 : level < 24 ? 3 : 4;
        EXPECT_EQ(Sprite(Button(level)), Asset(ticked[world])) << level;
    }
    EXPECT_EQ(Sprite(Button(26)), Asset("s_LevelButton6"));
    EXPECT_EQ(Backdrop(), Asset("dark_bg6"));
}

TEST_F(LevelMapTest, ADamagedSaveStillOpensTheMap)
{
    const double cases[][3] = {{-2, -2, -2}, {99, 99, 99}, {0.5, -2, 99}};
    for (const auto& c : cases) {
        Progress(c[0], c[1], c[2]);
        Enter();
        Steps(90);
        ASSERT_NE(Selector(), nullptr);
        const double level = game::Get(Selector(), gv::mButtonIndex).Real();
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 26);
        EXPECT_NEAR(Y(Walker()), CentreY(int(level)), 1e-3);
        Press(SDLK_DOWN);
    }
}

}  // namespace level_map
}  // namespace screens_test
