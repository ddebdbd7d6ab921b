// The leaderboard and achievement buttons on the built game, pressed with
// the mouse as SDL events: a press shows the pressed look and ends in the
// desktop's silent platform call; the small buttons keep still while the
// options panel is open; the big one rises into its place.
#include <gtest/gtest.h>

#include "runner/room/CommandInstance.h"
#include "runner/platform/Window.h"
#include "tests/game/scores/ScoresGame.h"

GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace scores_test {
namespace {

constexpr int kPressX = 110;
constexpr int kPressY = 110;

class LeaderboardButtonsTest : public ScoresGame {
protected:
    void SetUp() override
    {
        ScoresGame::SetUp();
        GoTo(rm::title);
    }

    // The button with its box under the press point, risen into place:
    // stepped until it stands there (the big one rises for 0.35 s; the
    // small ones stand there at once), at most 25 steps.
    CInstance* Place(int object)
    {
        CInstance* button = Command_InstanceCreate(object, kPressX - 10, kPressY - 10);
        EXPECT_NE(button, nullptr);
        if (button == nullptr)
            return nullptr;
        Frame();
        FramesUntil([button] { return Real(button, bv::y) == kPressY - 10; }, 24);
        return button;
    }

    static void Mouse(bool down)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = SDLWindow_Id();
        motion.motion.x = kPressX;
        motion.motion.y = kPressY;
        SDL_PushEvent(&motion);
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDLWindow_Id();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = kPressX;
        event.button.y = kPressY;
        SDL_PushEvent(&event);
    }
};

TEST_F(LeaderboardButtonsTest, APressShowsThePressedLookAndEndsQuietly)
{
    const struct {
        int object;
        int idle, down;
        bool options;   // an options panel is open
        bool pressed;   // the pressed look shows
    } cases[] = {
        {obj::o_HighscoreButton, spr::spr_086, spr::spr_087, false, true},
        {obj::o_AchievementButton, spr::spr_098, spr::spr_099, false, true},
        {obj::o_HighscoreButton, spr::spr_086, spr::spr_087, true, false},
        {obj::o_AchievementButton, spr::spr_098, spr::spr_099, true, false},
        {obj::o_BigHighscoreButton, spr::spr_088, spr::spr_089, true, true},
    };
    for (const auto& c : cases) {
        if (&c != cases)  // the set-up entered the first title room
            GoTo(rm::title);
        if (c.options)
            Create(obj::o_OptionPanel);
        CInstance* button = Place(c.object);
        EXPECT_EQ(Real(button, gv::mIdleSprite), c.idle);
        Mouse(true);
        Frame();
        Frame();
        EXPECT_EQ(Real(button, bv::sprite_index), c.pressed ? c.down : c.idle) << c.object << " " << c.options;
        EXPECT_FALSE(game::Get(button, gv::mIsTriggered).Bool());
        Mouse(false);
        Frame();
        EXPECT_TRUE(NoErrorSinceLastCheck()) << c.object;
    }
}

TEST_F(LeaderboardButtonsTest, TheBigButtonRisesFromBelowTheScreenIntoPlace)
{
    CInstance* button = Command_InstanceCreate(obj::o_BigHighscoreButton, 100, 200);
    ASSERT_NE(button, nullptr);
    const double bottom = game::CallScript(scr::get_screen_bottom, button, button).Real();
    EXPECT_EQ(Real(button, bv::y), bottom + 10);
    EXPECT_EQ(Real(button, gv::targetY), 200);
    for (int i = 0; i < 22; ++i)
        Frame();
    EXPECT_NEAR(Real(button, bv::y), 200, 1e-9) << "in place after 0.35 s";
}

}  // namespace
}  // namespace scores_test
