// The progress queries and the level map's helpers on the built game:
// endless mode opens at 14 cleared levels, a beaten final boss is any name
// in the list, a button's centre comes from the plain button's size
// whatever the button shows, and a reveal frees the button and sends the
// walker down onto it.
#include <gtest/gtest.h>

#include "game/screens/LevelButtonPlaces.h"
#include "tests/game/screens/ScreenFlowGame.h"

GAME_BUILTIN(ds_list_add)
GAME_BUILTIN(ds_list_clear)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN_VARIABLE(FALL)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace screen_flow_test {
namespace {

class LevelProgressTest : public ScreenFlowGame {
protected:
    void SetUp() override
    {
        ScreenFlowGame::SetUp();
        // A quiet room; nothing here looks at the screen, so its opening
        // wipe is not waited out.
        GoTo(rm::temp);
    }

    // A level map of stand-ins: the selector's button list holding an
    // inert instance at the given place for level `level`.
    static CInstance* ButtonAt(int level, double bx, double by)
    {
        CInstance* selector = First(obj::o_LevelSelector);
        if (selector == nullptr)
            selector = Make(obj::o_LevelSelector);
        CInstance* button = Make(obj::o_TransitionOutRightToLeft, bx, by);
        game::Set(selector, gv::mButtons, Id(button), level);
        return button;
    }
};

TEST_F(LevelProgressTest, EndlessModeOpensAtFourteenClearedLevels)
{
    const std::pair<double, bool> cases[] = {{0, false}, {13, false}, {14, true}, {27, true}};
    for (const auto& [progress, open] : cases) {
        game::SetOf(obj::o_SaveData, gv::levelProgress, progress);
        EXPECT_EQ(Script(scr::is_endless_ready) != 0, open) << progress;
    }
    for (const bool endless : {false, true}) {
        game::SetOf(obj::o_GlobalVars, gv::isEndless, endless);
        EXPECT_EQ(Script(scr::is_endless) != 0, endless);
    }
}

TEST_F(LevelProgressTest, TheFinalBossIsBeatenOnceAnyNameIsListed)
{
    const double list = game::GetOf(obj::o_SaveData, gv::beatenBossCharacters).Real();
    game::Call(bi::ds_list_clear, nullptr, nullptr, {list});
    EXPECT_EQ(Script(scr::has_beaten_boss), 0);
    game::Call(bi::ds_list_add, nullptr, nullptr, {list, "Kong"});
    EXPECT_EQ(Script(scr::has_beaten_boss), 1);
}

TEST_F(LevelProgressTest, AButtonsCentreComesFromThePlainButtonsSize)
{
    const double width = game::Call(bi::sprite_get_width, nullptr, nullptr, {spr::spr_317}).Real();
    const double height = game::Call(bi::sprite_get_height, nullptr, nullptr, {spr::spr_317}).Real();
    CInstance* button = ButtonAt(3, 120, 40);
    for (const int shown : {spr::spr_317, spr::s_ContinuePanel}) {
        game::Set(button, bv::sprite_index, shown);
        EXPECT_EQ(Script(scr::get_level_button_centerX, {3}), 120 + width / 2);
        EXPECT_EQ(Script(scr::get_level_button_centerY, {3}), 40 + height / 2);
    }
}

TEST_F(LevelProgressTest, ARevealFreesTheButtonAndSendsTheWalkerDown)
{
    CInstance* button = ButtonAt(5, 100, 100);
    game::Set(button, gv::mDisabled, 1);
    CInstance* walker = Make(obj::o_LevelSelectChar);
    game::Set(walker, bv::FALL, 2);
    CInstance* effect = Make(obj::o_LevelButtonAppear);
    const double effectId = Id(effect);
    game::Run(kwl_Script_show_level_button, effect, effect, {5});
    EXPECT_EQ(game::Get(button, gv::mDisabled).Real(), 0);
    EXPECT_EQ(game::Get(walker, gv::mInnerState).Real(), 2);
    EXPECT_EQ(game::Get(walker, gv::mNextState).Real(), 2);
    EXPECT_EQ(game::Get(walker, gv::mButtonSrcIndex).Real(), 4);
    EXPECT_EQ(game::Get(walker, gv::mButtonIndex).Real(), 5);
    EXPECT_FALSE(Exists(effectId)) << "the reveal effect goes";
}

}  // namespace
}  // namespace screen_flow_test
