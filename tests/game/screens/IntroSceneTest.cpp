// The intro in room `intro` of the built game: the timeline's moments as
// they act on the character, the camera, the sign and the tiles of the
// "InstancesToBreak" layer; the rumble loop, the debris, the flickering
// gradient and the closing wipe that leads to the title.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/foundation/ScriptArrays.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/screens/ScreenGame.h"

GAME_BUILTIN(audio_is_playing)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(layer_get_all_elements)
GAME_BUILTIN(layer_instance_get_instance)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(shader_is_compiled)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(timeline_position)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace screens_test {
namespace {

// Used as the expected number of debris instances and of walls removed at the crash, and as the
// number of layer elements destroyed in the empty-layer case.
constexpr int kBreakingTiles = 10;  // on the room's "InstancesToBreak" layer

// Starts the game through StartFixed in room intro with a seeded random generator, finds the
// cutscene player and puts the camera at rest; tests then jump the timeline to a moment with
// RunMoment.
class IntroSceneTest : public ScreenGame {
protected:
    void SetUp() override
    {
        ScreenGame::SetUp();
        StartFixed();
        // The scene is read from its objects, never from the screen (its
        // draw events leave nothing changed): its frames step undrawn.
        undrawn_.emplace();
        // Seeded before entering the room so any random draw made by the room's instances repeats
        // from run to run.
        game::Call(bi::random_set_seed, nullptr, nullptr, {7});
        GoTo(rm::intro);
        hero_ = First(obj::o_CutscenePlayer);
        // A fatal failure in SetUp skips the test body, so no test runs with a null hero_.
        ASSERT_NE(hero_, nullptr);
        // The camera at rest, as the camera controller's own Create leaves it.
        game::SetOf(obj::o_CameraMan, gv::mPosY, 0);
        game::SetOf(obj::o_CameraMan, gv::mZoomAmt, 1);
    }

    // The timeline's moment at `step` runs in the next frame.
    void RunMoment(int step)
    {
        // Placed half a step short of `step`, e.g. 59.5 for 60, so the moment has not run yet and
        // the following Frame reaches it.
        game::Set(hero_, bv::timeline_position, step - 0.5);
        Frame();
    }

    static double Camera(const CodeVariableRef& variable) { return game::GetOf(obj::o_CameraMan, variable).Real(); }

    CInstance* hero_ = nullptr;
    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_F(IntroSceneTest, TheCharacterRunsStopsAndIsHandedOver)
{
    RunMoment(60);
    EXPECT_EQ(Real(hero_, gv::rightPressed), 1);
    RunMoment(150);
    EXPECT_EQ(Real(hero_, gv::rightPressed), 0);
    EXPECT_EQ(Real(hero_, gv::mPlayerControlled), 0);
    // The zoom is set to a known start before moment 450, so the later check measures only the
    // change that moment makes.
    game::SetOf(obj::o_CameraMan, gv::mZoomAmt, 1.2);
    RunMoment(450);
    EXPECT_EQ(Real(hero_, gv::mPlayerControlled), 1);
    EXPECT_EQ(Real(hero_, gv::mDrawArrows), 1);
    Frames(25);
    EXPECT_NEAR(Camera(gv::mZoomAmt), 1.3, 1e-9) << "zoomed on in 0.35 s";
}

TEST_F(IntroSceneTest, TheRumbleZoomsInAndRestartsItsSoundEveryFifthOfASecond)
{
    RunMoment(210);
    ASSERT_EQ(Count(obj::o_IntroRumble), 1);
    CInstance* rumble = First(obj::o_IntroRumble);
    EXPECT_NE(Real(rumble, gv::mRumbleSnd), -4) << "the first sound in the first step";
    // A restart stops the sound before it.
    int restarts = 0;
    double playing = Real(rumble, gv::mRumbleSnd);
    // A new sound value marks a restart, and the value it replaced is checked as no longer playing
    // at that point.
    for (int i = 0; i < 60; ++i) {
        Frame();
        const double now = Real(rumble, gv::mRumbleSnd);
        if (now == playing)
            continue;
        ++restarts;
        EXPECT_FALSE(game::Call(bi::audio_is_playing, nullptr, nullptr, {playing}).Bool());
        playing = now;
    }
    EXPECT_GE(restarts, 4) << "a second of fifths, counted in whole steps";
    EXPECT_LE(restarts, 5);
    EXPECT_NEAR(Camera(gv::mZoomAmt), 1.2, 1e-9);
}

TEST_F(IntroSceneTest, TheCrashBreaksTheLayerDropsTheCameraAfterItsDelayAndTipsTheSign)
{
    RunMoment(210);
    // Walls are counted at moment 210, before the crash at 330, so the later count shows how many
    // the crash removed.
    const int walls = Count(obj::o_Wall);
    RunMoment(330);
    EXPECT_EQ(Count(obj::o_IntroRumble), 0);
    EXPECT_EQ(Count(obj::o_IntroDebris), kBreakingTiles);
    EXPECT_EQ(Count(obj::o_Wall), walls - kBreakingTiles) << "only the layer's tiles break";
    EXPECT_GE(Count(obj::o_DelayObj), 1) << "the second crash sound waits a quarter second";
    const double heldY = Camera(gv::mPosY);
    // Ten frames stay inside the pan's delay; the forty after them let the camera reach 80.
    Frames(10);
    EXPECT_EQ(Camera(gv::mPosY), heldY) << "the pan waits its 0.2 s";
    Frames(40);
    EXPECT_NEAR(Camera(gv::mPosY), 80, 1e-9);
    EXPECT_NEAR(Real(First(obj::o_IntroSign), bv::image_angle), -45, 1e-9);
}

TEST_F(IntroSceneTest, AnEmptyBreakingLayerBreaksNothingAndTheCrashGoesOn)
{
    // The layer's tiles gone before the crash.
    game::Value elements = game::Call(bi::layer_get_all_elements, nullptr, nullptr, {"InstancesToBreak"});
    // Each of the layer's elements is turned into its instance and destroyed, so the layer holds
    // no instance when the crash comes.
    for (int i = 0; i < kBreakingTiles; ++i) {
        const game::Value tile = game::Call(bi::layer_instance_get_instance, nullptr, nullptr,
                                            {foundation::Element(elements, i)});
        game::Call(bi::instance_destroy, nullptr, nullptr, {tile});
    }
    // One frame runs with the layer already empty before the crash moment.
    Frame();
    RunMoment(330);
    EXPECT_EQ(Count(obj::o_IntroDebris), 0);
    Frames(50);
    EXPECT_NEAR(Real(First(obj::o_IntroSign), bv::image_angle), -45, 1e-9);
}

TEST_F(IntroSceneTest, DebrisFliesUpwardsThenFallsUnderGravity)
{
    RunMoment(330);
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    int checked = 0;
    // Visits each debris instance; every check below must hold for all ten, and `checked` proves
    // that all of them were visited.
    game::With(obj::o_IntroDebris, self, other, [&](CInstance* chip, CInstance*) {
        const double frame = Real(chip, bv::image_index);
        EXPECT_TRUE(frame == 0 || frame == 1 || frame == 2 || frame == 3) << frame;
        EXPECT_EQ(std::abs(Real(chip, bv::image_xscale)), 1);
        EXPECT_EQ(std::fmod(Real(chip, bv::image_angle), 90), 0);
        EXPECT_GE(Real(chip, gv::mVelX), -100);
        EXPECT_LT(Real(chip, gv::mVelX), 100);
        ++checked;
    });
    EXPECT_EQ(checked, kBreakingTiles);
    CInstance* chip = First(obj::o_IntroDebris);
    const double vy = Real(chip, gv::mVelY), y0 = Real(chip, bv::y), x0 = Real(chip, bv::x);
    const double vx = Real(chip, gv::mVelX);
    Frame();
    // dt is read after the Frame, so it is the length of the step that both the speed and the
    // position used.
    const double dt = Global(gv::dt);
    // Gravity adds dt × 500 to the vertical speed; at a dt of 1/60 that is about 8.33.
    EXPECT_NEAR(Real(chip, gv::mVelY), vy + dt * 500, 1e-9);
    // Positions are kept in single precision.
    EXPECT_NEAR(Real(chip, bv::y), y0 + dt * (vy + dt * 500), 1e-3) << "the new speed moves it";
    EXPECT_NEAR(Real(chip, bv::x), x0 + dt * vx, 1e-3);
}

TEST_F(IntroSceneTest, TheTunnelGradientAlternatesBetweenItsTwoAlphas)
{
    // Alphas are kept in single precision.
    const auto alpha = [](CInstance* it) { return float(Real(it, bv::image_alpha)); };
    CInstance* gradient = Create(obj::o_IntroTunnelGradient);
    EXPECT_EQ(alpha(gradient), 0.5f);
    game::Set(gradient, bv::image_alpha, 0.3);
    // Waits at most 3 frames for the alpha to leave 0.3.
    FramesUntil([&] { return alpha(gradient) != 0.3f; }, 3);
    EXPECT_EQ(alpha(gradient), 0.5f) << "any other alpha becomes 0.5";
    int changes = 0;
    float last = 0.5f;
    // Over 60 frames every value must be 0.5 or 0.4, and each frame that differs from the one
    // before counts as one change.
    for (int i = 0; i < 60; ++i) {
        Frame();
        const float now = alpha(gradient);
        ASSERT_TRUE(now == 0.5f || now == 0.4f) << now;
        changes += now != last;
        last = now;
    }
    EXPECT_GE(changes, 48) << "a second holds 50 fiftieths, counted in whole steps";
    EXPECT_LE(changes, 50);
}

TEST_F(IntroSceneTest, TheClosingWipeRisesInHalfASecondAndLeadsToTheTitleAfterOne)
{
    CInstance* wipe = Create(obj::o_IntroTransition);
    EXPECT_EQ(Real(wipe, bv::image_yscale), 0);
    Frames(31);
    EXPECT_EQ(Real(wipe, bv::image_yscale), 320) << "the view's bottom";
    // Frames are counted until the room leaves intro, at most 60; with the 31 already run, the
    // total since creation must be 60 or 61.
    const int frames = FramesUntil([] { return Room() != rm::intro; }, 60);
    EXPECT_GE(31 + frames, 60);
    EXPECT_LE(31 + frames, 61);
    EXPECT_EQ(Room(), rm::title);
}

TEST_F(IntroSceneTest, TheBackdropShaderIsBuilt)
{
    EXPECT_TRUE(game::Call(bi::shader_is_compiled, nullptr, nullptr, {shd::sh_intro_bg}).Bool());
}

}  // namespace
}  // namespace screens_test
