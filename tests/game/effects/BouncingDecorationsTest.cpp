// Bouncing words on the built game: the width answers the height driven
// from outside, the shine's phase runs on game time, and the GUI label
// draws into the colour pass's full-colour surface while that pass runs.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/game/effects/EffectRoom.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(surface_create)
GAME_BUILTIN(surface_free)
GAME_BUILTIN(surface_getpixel_ext)
GAME_BUILTIN(surface_set_target)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN(draw_clear_alpha)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace bouncing_test {
namespace {

using BouncingDecorationsTest = effect_room::EffectRoom;

TEST_F(BouncingDecorationsTest, TheWidthAnswersTheHeight)
{
    struct Case {
        double h, w;
    };
    // Each pair fits w = 1.25 - h/4: for example h 1.2 gives 1.25 - 0.3 = 0.95, and h 2 gives
    // 0.75.
    const Case cases[] = {{0, 1.25}, {0.5, 1.125}, {1, 1}, {1.2, 0.95}, {2, 0.75}};
    for (const int object : {obj::o_BouncingObj, obj::o_BouncingObjGui}) {
        CInstance* word = Put(object, 100, 100);
        // w stays 0 until the first step computes it.
        EXPECT_EQ(Real(word, gv::w), 0);
        for (const Case& c : cases) {
            game::Set(word, gv::h, c.h);
            // One step between setting h and reading w, since w is only recomputed in a step.
            Frame();
            EXPECT_DOUBLE_EQ(Real(word, gv::w), c.w) << "h " << c.h;
        }
    }
}

TEST_F(BouncingDecorationsTest, TheShinesPhaseRunsOnGameTimeWhileItIsDrawn)
{
    // With each step's time held at 0.02 and two shining steps, the expected phase is 2 × 0.02 × 8
    // = 0.32.
    HoldTime(0.02);
    CInstance* word = Put(obj::o_BouncingObj, 100, 100);
    game::Set(word, bv::sprite_index, spr::s_Explosion);
    Frame();
    // The phase stays at 0 while mShine is off, even though the word is drawn.
    EXPECT_EQ(Real(word, gv::mShiningElapsed), 0) << "no shine";
    game::Set(word, gv::mShine, true);
    Frames(2);
    EXPECT_DOUBLE_EQ(Real(word, gv::mShiningElapsed), 2 * 0.02 * 8);
}

TEST_F(BouncingDecorationsTest, TheGuiLabelDrawsIntoTheFullColourSurfaceWhileThePassRuns)
{
    CInstance* label = Put(obj::o_BouncingObjGui, 40, 30);
    game::Set(label, bv::sprite_index, spr::s_Explosion);
    game::Set(label, gv::h, 1);
    const game::Value surface = game::Call(bi::surface_create, nullptr, nullptr, {160, 90});
    const auto clear = [&surface] {
        game::Call(bi::surface_set_target, nullptr, nullptr, {surface});
        game::Call(bi::draw_clear_alpha, nullptr, nullptr, {0, 0});
        game::Call(bi::surface_reset_target, nullptr, nullptr);
    };
    const auto alphaAt = [&surface] {
        const double pixel = game::Call(bi::surface_getpixel_ext, nullptr, nullptr, {surface, 40, 30}).Real();
        // The top byte of the 32-bit pixel is its alpha.
        return int(uint32_t(pixel) >> 24);
    };
    // The surface is cleared before each frame, so any alpha read after it was drawn in that
    // frame.
    clear();
    Frame();
    EXPECT_EQ(alphaAt(), 0) << "on the GUI layer while no pass runs";
    CInstance* pass = Create(obj::o_GfxPreprocessing);
    // The pass is pointed at the test's surface, the one the label should draw into.
    game::Set(pass, gv::mSurface2, surface);
    clear();
    Frame();
    EXPECT_GT(alphaAt(), 0);
    // The pass goes before the surface is freed, so no frame draws into a freed surface.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_GfxPreprocessing});
    game::Call(bi::surface_free, nullptr, nullptr, {surface});
}

}  // namespace
}  // namespace bouncing_test
