// The game-over screen's title and touch buttons through the real start-up
// at a fixed step, the pointer as SDL mouse events: the letters bounce in
// and rise with the title; restart and home slide in and act on release
// (not while the share panel is open); the share button writes the run's
// picture once into the save area, never from a surface that is gone, and
// only logs that sharing failed; the touch bars follow the fingers.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "runner/object/InstanceList.h"
#include "runner/room/CommandInstance.h"
#include "runner/platform/Window.h"
#include "runner/core/ProgramPaths.h"
#include "tests/game/ui/HudTestSupport.h"

GAME_BUILTIN(device_mouse_x)
GAME_BUILTIN(device_mouse_y)
GAME_BUILTIN(file_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(surface_create)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(game_save_id)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

void PushEvent(SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

class GameOverScreenTest : public hud_test::HudGame {
protected:
    void SetUp() override
    {
        HudGame::SetUp();
        Move(200, 200);
        Frame();
        pointX_ = game::Call(bi::device_mouse_x, nullptr, nullptr, {0}).Real();
        pointY_ = game::Call(bi::device_mouse_y, nullptr, nullptr, {0}).Real();
    }

    static void Move(int wx, int wy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDLWindow_Id();
        event.motion.x = wx;
        event.motion.y = wy;
        PushEvent(event);
    }

    static void Mouse(bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDLWindow_Id();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = 200;
        event.button.y = 200;
        PushEvent(event);
    }

    // The button made under the pointer, come to rest.
    CInstance* Place(int object)
    {
        CInstance* button = Command_InstanceCreate(object, float(pointX_ - 10), float(pointY_ - 10));
        Frames(30);
        return button;
    }

    // Press over the button, then let go over it.
    void Click()
    {
        Mouse(true);
        Frame();
        Mouse(false);
        Frame();
    }

    static double Target() { return game::GetOf(obj::o_TransitionOut, gv::mTargetRoom).Real(); }
    void NoRoomChange()
    {
        while (CInstance* transition = First(obj::o_TransitionOut))
            Destroy(transition);
    }

    static std::string SavedPicture()
    {
        return std::string(game::Get(First(obj::o_SaveData), bv::game_save_id).Text()) + "screenshot.png";
    }

    // Red + green + blue of a frame pixel.
    static int Brightness(int column, int row)
    {
        int32_t width = 0, height = 0;
        uint8_t* pixels = Graphics_GrabScreen(&width, &height);
        EXPECT_NE(pixels, nullptr);
        if (pixels == nullptr || column >= width || row >= height) {
            MemoryManager_Free(pixels);
            return -1;
        }
        const uint8_t* p = pixels + (size_t(row) * size_t(width) + size_t(column)) * 4;
        const int sum = p[0] + p[1] + p[2];
        MemoryManager_Free(pixels);
        return sum;
    }

    double pointX_ = 0, pointY_ = 0;
};

TEST_F(GameOverScreenTest, TheTitleLettersBounceInOneAfterAnotherAndRiseWithIt)
{
    CInstance* title = Create(obj::o_ToastedLabel);
    ASSERT_EQ(Count(obj::o_BouncingObjGui), 7);
    CInstance* first = Instance_FindById(game::Get(title, gv::mTitlePieces, 0).Int());
    CInstance* last = Instance_FindById(game::Get(title, gv::mTitlePieces, 6).Int());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Real(last, bv::sprite_index), spr::s_Toasted6);
    EXPECT_EQ(Real(first, bv::x), 569 / 2.0);
    Frames(61);
    EXPECT_GT(Real(first, gv::h), 0) << "the first letter from 1 s on";
    const game::Value lastHeight = game::Get(last, gv::h);
    EXPECT_TRUE(lastHeight.IsUndefined() || lastHeight.Real() == 0) << "the last one 0.24 s later";
    Frames(80);
    EXPECT_EQ(Real(title, bv::y), 85);
    EXPECT_EQ(Real(last, bv::y), 85) << "the letters follow the title";
    Destroy(title);
    EXPECT_EQ(Count(obj::o_BouncingObjGui), 0) << "the title takes its letters with it";
}

TEST_F(GameOverScreenTest, RestartAndHomeSlideInAndLeaveOnRelease)
{
    struct Case {
        int object, room;
    };
    for (const Case& c : {Case{obj::o_RestartButton, rm::game}, Case{obj::o_HomeButton, rm::levelselect},
                          Case{obj::o_StaticHomeButton, rm::levelselect}}) {
        CInstance* button = Command_InstanceCreate(c.object, float(pointX_ - 10), float(pointY_ - 10));
        if (c.object != obj::o_StaticHomeButton) {
            EXPECT_EQ(Real(button, bv::y), 320 + 10) << "starts below the view";
        }
        Frames(30);
        EXPECT_EQ(Real(button, bv::y), pointY_ - 10) << "at rest";
        Mouse(true);
        Frame();
        const bool onPress = c.object == obj::o_StaticHomeButton;
        EXPECT_EQ(Exists(obj::o_TransitionOut), onPress) << c.object;
        Mouse(false);
        Frame();
        ASSERT_EQ(Count(obj::o_TransitionOut), 1) << c.object;
        EXPECT_EQ(Target(), c.room) << c.object;
        NoRoomChange();
        Destroy(button);
    }
}

TEST_F(GameOverScreenTest, WhileTheSharePanelIsOpenRestartIgnoresThePointer)
{
    Place(obj::o_RestartButton);
    CInstance* panel = Create(obj::o_ShareManager);
    Click();
    EXPECT_FALSE(Exists(obj::o_TransitionOut));
    Destroy(panel);
}

// Regression: the picture went to the working folder, a surface that was
// gone was saved all the same, and the failed share stopped the game with
// a message box.
TEST_F(GameOverScreenTest, SharingWritesThePictureOnceIntoTheSaveAreaAndOnlyLogsTheFailure)
{
    CInstance* logic = Create(obj::o_GameLogic);
    game::Set(logic, gv::mScreenShotSurface, -4);
    game::Set(logic, gv::mScreenShotSaved, 0);
    Place(obj::o_ShareButton);
    Error_Occurred = false;
    Click();
    EXPECT_FALSE(Error_Occurred) << "no picture to write is no error";
    EXPECT_FALSE(game::Get(logic, gv::mScreenShotSaved).Bool()) << "a later share tries again";

    game::Set(logic, gv::mScreenShotSurface, game::Call(bi::surface_create, nullptr, nullptr, {8, 8}));
    Click();
    EXPECT_FALSE(Error_Occurred) << (Error_Last != nullptr ? "an error was raised" : "");
    EXPECT_TRUE(game::Get(logic, gv::mScreenShotSaved).Bool());
    EXPECT_TRUE(std::filesystem::exists(SavedPicture())) << SavedPicture();
    EXPECT_TRUE(game::Call(bi::file_exists, nullptr, nullptr, {"screenshot.png"}).Bool());
    std::filesystem::remove(SavedPicture());
    Click();
    EXPECT_FALSE(std::filesystem::exists(SavedPicture())) << "written once per run";
    EXPECT_EQ(Run_Running, 1) << "the game goes on";
}

// The panel slides away over half a second and then goes.
TEST_F(GameOverScreenTest, TheBackButtonClosesTheSharePanel)
{
    Place(obj::o_ShareBackButton);
    CInstance* panel = Create(obj::o_ShareManager);
    Frames(10);
    Error_Occurred = false;
    Click();
    EXPECT_EQ(Real(panel, gv::mAlphaDir), -1) << "the backdrop fades";
    Frames(28);
    EXPECT_TRUE(Exists(obj::o_ShareManager)) << "still on its way out";
    Frames(4);
    EXPECT_FALSE(Exists(obj::o_ShareManager));
    EXPECT_FALSE(Error_Occurred);
}

// The player's input reading keeps which half is held (on the desktop the
// direction keys) and, on touch screens, the finger's height, set here. The
// room's letterbox draws its strips on the play area's edges, where the bars
// stand: it is taken away.
TEST_F(GameOverScreenTest, TouchBarsShowOnlyForALivePlayerWithoutTheContinuePanel)
{
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Letterbox});
    CInstance* player = First(obj::o_Player) != nullptr ? First(obj::o_Player) : Create(obj::o_Player);
    game::Set(player, bv::x, 20);
    game::Set(player, bv::y, 300);
    CInstance* indicator = Create(obj::o_TouchIndicator);
    EXPECT_EQ(Real(indicator, bv::depth), -10001);
    // Fingers at rows 100 and 150 of the view.
    const double top = game_test::Answer(kwl_Script_get_screen_top);
    game::Set(player, gv::leftY, top + 100);
    game::Set(player, gv::rightY, top + 150);
    // The bars stand at the play area's edges, 90 pixels either side of
    // the view's centre, 30 times their height about the finger.
    const int left = 284 - 90 + 1, right = 284 + 90 - 2;
    KeyDown(SDLK_LEFT);
    Frame();
    EXPECT_GT(Brightness(left, 100), 500) << "the left bar at the finger";
    EXPECT_GT(Brightness(left, 125), 500) << "stretched";
    EXPECT_LT(Brightness(right, 150), 100) << "no right finger, no right bar";
    KeyDown(SDLK_RIGHT);
    Frame();
    EXPECT_GT(Brightness(right, 150), 500) << "both at once";
    CInstance* panel = Create(obj::o_ContinuePanel);
    Frame();
    EXPECT_LT(Brightness(left, 100), 100) << "not under the continue panel";
    Destroy(panel);
    Frame();
    EXPECT_GT(Brightness(left, 100), 500) << "back once the panel has gone";
    // A player already falling: past the death's first step, whose screen
    // capture would end the frame's own surface.
    game::Set(player, gv::mState, 3);
    game::Set(player, gv::mInnerState, 1);
    Frame();
    EXPECT_LT(Brightness(left, 100), 100) << "not while dying";
    EXPECT_LT(Brightness(right, 150), 100) << "not while dying";
    KeyUp(SDLK_LEFT);
    KeyUp(SDLK_RIGHT);
    Destroy(player);
    Error_Occurred = false;
    Frame();
    EXPECT_FALSE(Error_Occurred) << "no player, nothing drawn";
}

}  // namespace
