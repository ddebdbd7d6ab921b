// The share picture, card and panel on the built game: the capture at
// window size, opaque, with the write flags and the application surface
// put back; a second capture freeing the first; a capture without a
// player; the card without a picture; and a panel whose card has gone.
#include <gtest/gtest.h>

#include "game/scores/SharePicture.h"
#include "runner/core/MainState.h"
#include "tests/game/scores/ScoresGame.h"

GAME_BUILTIN(application_surface_enable)
GAME_BUILTIN(application_surface_is_enabled)
GAME_BUILTIN(array_get)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(gpu_get_colorwriteenable)
GAME_BUILTIN(gpu_set_colorwriteenable)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(sprite_exists)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_get_height)
GAME_BUILTIN(surface_get_width)
GAME_BUILTIN(surface_getpixel_ext)
GAME_BUILTIN(window_get_height)
GAME_BUILTIN(window_get_width)

namespace scores_test {
namespace {

class ShareTest : public ScoresGame {
protected:
    void SetUp() override
    {
        ScoresGame::SetUp();
        GoTo(rm::title);
        // The run controller as the game-over screen finds it: holding the
        // picture, the scrolling stopped.
        logic_ = Create(obj::o_GameLogic);
        game::Set(logic_, gv::mScreenShotSurface, -4);
        game::Set(logic_, gv::pauseScrolling, 1);
        game::Set(logic_, gv::mTutorialPaused, 1);
    }

    game::Value Capture()
    {
        game::Call(bi::application_surface_enable, nullptr, nullptr, {true});
        game::Run(kwl_Script_capture_screen, logic_, logic_);
        return game::Get(logic_, gv::mScreenShotSurface);
    }

    static game::Value Call(const game::Builtin& f, std::initializer_list<game::Value> args = {})
    {
        return game::Call(f, nullptr, nullptr, args);
    }

    CInstance* logic_ = nullptr;
};

TEST_F(ShareTest, ThePictureIsTheWindowsSizeOpaqueAndLeavesTheStateAsItWas)
{
    Call(bi::gpu_set_colorwriteenable, {true, false, true, true});
    const game::Value picture = Capture();
    ASSERT_TRUE(Call(bi::surface_exists, {picture}).Bool());
    EXPECT_EQ(Call(bi::surface_get_width, {picture}).Real(), Call(bi::window_get_width).Real());
    EXPECT_EQ(Call(bi::surface_get_height, {picture}).Real(), Call(bi::window_get_height).Real());
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{300, 5}, std::pair{100, 200}}) {
        const double pixel = Call(bi::surface_getpixel_ext, {picture, x, y}).Real();
        EXPECT_EQ(uint32_t(pixel) >> 24, 255u) << x << "," << y;
    }
    const game::Value writes = Call(bi::gpu_get_colorwriteenable);
    const bool expected[] = {true, false, true, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Call(bi::array_get, {writes, i}).Bool(), expected[i]) << i;
    EXPECT_FALSE(Call(bi::application_surface_is_enabled).Bool());
    Call(bi::gpu_set_colorwriteenable, {true, true, true, true});
    EXPECT_TRUE(NoErrorSinceLastCheck());
}

// The capture leaves the application surface off; a game started again
// in the same process sizes its surface at its first room.
TEST_F(ShareTest, AGameStartedAgainAfterACaptureHasItsApplicationSurface)
{
    Capture();
    Restart();
    EXPECT_EQ(Run_Running, 1);
    EXPECT_TRUE(Call(bi::application_surface_is_enabled).Bool());
    EXPECT_TRUE(NoErrorSinceLastCheck());
}

// Each lost run captures once; a capture over an earlier picture must not
// leave that surface behind.
TEST_F(ShareTest, ASecondCaptureFreesTheFirstPicture)
{
    const game::Value first = Capture();
    const game::Value second = Capture();
    EXPECT_TRUE(Call(bi::surface_exists, {second}).Bool());
    EXPECT_FALSE(Call(bi::surface_exists, {first}).Bool());
}

// The trail's path can outlive the player (or come before it): the picture
// is made from the frame alone.
TEST_F(ShareTest, APathWithoutAPlayerStillGivesAPicture)
{
    Create(obj::o_PlayerPath);
    ASSERT_EQ(First(obj::o_Player), nullptr);
    const game::Value picture = Capture();
    EXPECT_TRUE(NoErrorSinceLastCheck());
    EXPECT_TRUE(Call(bi::surface_exists, {picture}).Bool());
}

TEST_F(ShareTest, TheCardIsMadeFromThePictureAndDeletesItsSprite)
{
    const game::Value picture = Capture();
    CInstance* card = Create(obj::o_ShareImage);
    const game::Value sprite = game::Get(card, gv::mSprite);
    ASSERT_TRUE(Call(bi::sprite_exists, {sprite}).Bool());
    EXPECT_EQ(Call(bi::sprite_get_width, {sprite}).Real(), Call(bi::surface_get_width, {picture}).Real());
    EXPECT_EQ(Call(bi::sprite_get_height, {sprite}).Real(), Call(bi::surface_get_height, {picture}).Real());
    game::Call(bi::instance_destroy, card, card);
    Frame();
    EXPECT_FALSE(Call(bi::sprite_exists, {sprite}).Bool());
}

// The card may come up before any picture was stored (or after it was
// lost): it shows itself, sways, and opens no panel.
TEST_F(ShareTest, ACardWithoutAPictureShowsItselfOnly)
{
    CInstance* card = Create(obj::o_ShareImage);
    EXPECT_TRUE(NoErrorSinceLastCheck());
    EXPECT_EQ(Real(card, gv::mSprite), -4);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(NoErrorSinceLastCheck());
    EXPECT_GT(Real(card, gv::mElapsed), 0);
}

// The panel borrows the card's sprite; once the card has gone (and its
// sprite with it) the panel draws its backdrop only.
TEST_F(ShareTest, APanelWhoseCardHasGoneDrawsNoPicture)
{
    Capture();
    CInstance* card = Create(obj::o_ShareImage);
    CInstance* panel = Create(obj::o_ShareManager);
    EXPECT_EQ(Real(panel, gv::mSprite), Real(card, gv::mSprite));
    Frame();
    EXPECT_TRUE(NoErrorSinceLastCheck());
    game::Call(bi::instance_destroy, card, card);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(NoErrorSinceLastCheck());
    game::Call(bi::event_perform, panel, panel, {7, 10});
    // Its backdrop fades out first; stepped until it has gone, at most 40.
    FramesUntil([] { return First(obj::o_ShareManager) == nullptr; }, 40);
    EXPECT_TRUE(NoErrorSinceLastCheck());
    EXPECT_EQ(First(obj::o_ShareManager), nullptr) << "closing still removes the panel";
}

}  // namespace
}  // namespace scores_test
