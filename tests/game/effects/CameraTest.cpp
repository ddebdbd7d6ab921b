// The camera controller through the built game: a shake draws a fresh
// offset each end step within its intensity of the view size and is
// refused while one runs unless it overrides; a flash fades at its speed
// over the GUI layer; a zoom keeps the frame's centre line and top edge.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/CameraController.h"
#include "tests/game/effects/EffectsGame.h"

GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN_VARIABLE(view_camera)

namespace camera_test {
namespace {

using effects_test::EffectsGame;
using effects_test::Rgb;

class CameraTest : public EffectsGame {
protected:
    void SetUp() override
    {
        EffectsGame::SetUp();
        StartFixed();
        Enter(rm::temp);
        camera_ = First(obj::o_CameraMan);
        ASSERT_NE(camera_, nullptr);
    }

    static double View(const game::Builtin& query)
    {
        // Index 0 of the save data's view_camera array, the camera of view 0.
        const game::Value camera = game::Get(First(obj::o_SaveData), bv::view_camera, 0);
        return game::Call(query, nullptr, nullptr, {camera}).Real();
    }
    static double Shake(double intensity, double duration, bool override)
    {
        // Returns the script's answer: 0 when the shake is taken, -4 when it is refused.
        return game::Run(kwl_Script_camera_shake, nullptr, nullptr, {intensity, duration, override}).Real();
    }

    CInstance* camera_ = nullptr;
};

TEST_F(CameraTest, AShakeMovesTheViewAnewEachStepWithinItsIntensityAndOnlyAnOverrideReplacesIt)
{
    game::Set(camera_, gv::mPosY, 12);
    ASSERT_EQ(Shake(0.02, 0.5, false), 0);
    const double reachX = 0.02 * 569, reachY = 0.02 * 320;  // 11.38 and 6.4 pixels
    bool left = false, right = false, up = false, down = false;
    double lastX = 0;
    for (int i = 0; i < 20; ++i) {
        Frame();
        const double ox = Real(camera_, gv::mShakeOffsetX), oy = Real(camera_, gv::mShakeOffsetY);
        EXPECT_GE(ox, -reachX);
        // The bounds are half-open: at least -reach and below +reach.
        EXPECT_LT(ox, reachX);
        EXPECT_GE(oy, -reachY);
        EXPECT_LT(oy, reachY);
        EXPECT_NE(ox, lastX) << "a fresh offset every step";
        lastX = ox;
        // The comma operator updates all four flags every frame.
        left |= ox < 0, right |= ox > 0, up |= oy < 0, down |= oy > 0;
        EXPECT_FLOAT_EQ(float(View(bi::camera_get_view_x)), float(ox));
        // View x is the offset alone; view y adds the 12 set in mPosY.
        EXPECT_FLOAT_EQ(float(View(bi::camera_get_view_y)), float(oy + 12));
    }
    EXPECT_TRUE(left && right && up && down);

    // Refused while the 0.5 s shake runs, so the intensity stays 0.02; the override call after it
    // replaces it.
    EXPECT_EQ(Shake(0.5, 3, false), -4);
    EXPECT_EQ(Real(camera_, gv::mShakeIntensity), 0.02);
    EXPECT_EQ(Shake(0.05, 0.1, true), 0);
    EXPECT_EQ(Real(camera_, gv::mShakeIntensity), 0.05);
    EXPECT_EQ(Real(camera_, gv::mShakeDuration), 0.1);
    // One frame past the 0.1 s duration, so the step in which it runs out has been taken.
    Frames(int(std::ceil(0.1 / Step())) + 1);
    EXPECT_EQ(Real(camera_, gv::mShakeOffsetX), 0) << "ends exactly still";
    EXPECT_EQ(Real(camera_, gv::mShakeOffsetY), 0);
    EXPECT_EQ(View(bi::camera_get_view_x), 0);
    EXPECT_EQ(View(bi::camera_get_view_y), 12);
    EXPECT_EQ(Shake(0.01, 0.2, false), 0) << "accepted once still";
}

TEST_F(CameraTest, AFlashFadesAtItsSpeedOverTheGuiInTheLastColourGiven)
{
    Frame();
    ReadFrame();
    // On the left letterbox bar, below the score tables, on a row the screen
    // filter leaves alone.
    const Rgb under = At(10, 301);
    game::Run(kwl_Script_camera_flash, nullptr, nullptr, {0.5, 0.5});
    // The flash starts at alpha 0.5 and lasts 0.5 s, so it fades at 0.5 / 0.5 = 1 a second; after
    // 15 steps the alpha is 0.5 - 15 × step.
    EXPECT_EQ(Real(camera_, gv::mFadeSpeed), 1);
    Frames(15);
    const double alpha = 0.5 - 15 * Step();
    EXPECT_NEAR(Real(camera_, gv::mAlpha), alpha, 1e-9);
    ReadFrame();
    // White blended over the bar at that alpha, within 3 per channel.
    EXPECT_PRED3(effects_test::Near, At(10, 301), effects_test::Blend({255, 255, 255}, under, alpha), 3);

    game::Run(kwl_Script_camera_flash, nullptr, nullptr, {0.3, 1, 255});
    EXPECT_EQ(Real(camera_, gv::mColor), 255);
    game::Run(kwl_Script_camera_flash, nullptr, nullptr, {0.3, 1});
    EXPECT_EQ(Real(camera_, gv::mColor), 255) << "the colour stays what the last flash set";
    // One frame past the 1 s flash, so the alpha has reached exactly 0 and the bar shows as
    // before.
    Frames(int(std::ceil(1 / Step())) + 1);
    EXPECT_EQ(Real(camera_, gv::mAlpha), 0);
    ReadFrame();
    EXPECT_PRED3(effects_test::Near, At(10, 301), under, 2);
}

TEST_F(CameraTest, AZoomKeepsTheCentreLineAndTheTopEdgeAndTheControllerOverridesALook)
{
    game::Run(kwl_Script_camera_zoom, nullptr, nullptr, {2});
    Frame();
    // Zoom 2 halves the 569 × 320 view to 284.5 × 160. The left edge is (569 - 284.5) / 2 =
    // 142.25, which keeps the centre line, and the top stays at 0.
    EXPECT_EQ(View(bi::camera_get_view_width), 284.5);
    EXPECT_EQ(View(bi::camera_get_view_height), 160);
    EXPECT_EQ(View(bi::camera_get_view_x), 142.25);
    EXPECT_EQ(View(bi::camera_get_view_y), 0);

    game::Run(kwl_Script_camera_look, nullptr, nullptr, {300, 200});
    EXPECT_EQ(game::Run(kwl_Script_camera_get_look_x, nullptr, nullptr).Real(), 300);
    EXPECT_EQ(game::Run(kwl_Script_camera_get_look_y, nullptr, nullptr).Real(), 200);
    Frame();
    // After a frame the controller replaces the look with the zoomed view's centre: 142.25 + 284.5
    // / 2 = 284.5 across and 0 + 160 / 2 = 80 down.
    EXPECT_EQ(game::Run(kwl_Script_camera_get_look_x, nullptr, nullptr).Real(), 284.5);
    EXPECT_EQ(game::Run(kwl_Script_camera_get_look_y, nullptr, nullptr).Real(), 80);
}

}  // namespace
}  // namespace camera_test
