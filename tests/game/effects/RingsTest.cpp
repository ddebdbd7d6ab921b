// The white and yellow rings on the built game: they grow 25 px a second,
// fade between their two ages and go in the step they are fully clear;
// the white one throws five sparks; a yellow one with no player to circle
// goes quietly.
#include <gtest/gtest.h>

#include <string>

#include "runner/object/InstanceList.h"
#include "tests/game/effects/EffectRoom.h"

GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace rings_test {
namespace {

using RingsTest = effect_room::EffectRoom;

TEST_F(RingsTest, RingsGrowAndFadeOutAtTheirAges)
{
    HoldTime(0.025);
    struct Case {
        int object;
        int lastStep;       // steps of 0.025 s it is still drawn after
        double lastRadius;  // radius and alpha after that step
        double lastAlpha;
    };
    const Case cases[] = {
        {obj::o_FadingCircleFx, 11, 3 + 0.275 * 25, 0.025 / 0.2},
        {obj::o_YellowCircleFx, 19, 10 + 0.475 * 25, 0.025 / 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const game::Value ring = Id(Put(c.object, 120, 60));
        Frames(c.lastStep);
        CInstance* held = Instance_FindById(ring.Int());
        ASSERT_TRUE(Exists(ring));
        EXPECT_NEAR(Real(held, gv::mRadius), c.lastRadius, 1e-9);
        EXPECT_NEAR(Real(held, bv::image_alpha), c.lastAlpha, 1e-6);
        Frame();
        EXPECT_FALSE(Exists(ring));
    }
}

TEST_F(RingsTest, TheWhiteRingThrowsFiveSparksFromItsPlace)
{
    Put(obj::o_FadingCircleFx, 120, 60);
    ASSERT_EQ(Count(obj::o_Particle), 5);
    for (int i = 0; i < 5; ++i) {
        CInstance* spark = Nth(obj::o_Particle, i);
        EXPECT_EQ(Real(spark, bv::x), 120);
        EXPECT_EQ(Real(spark, bv::y), 60);
        EXPECT_NE(Real(spark, gv::velX), 0) << "thrown after its own Create";
    }
}

// It reads the player's place at every draw; without a player it used to
// stop the game with an error.
TEST_F(RingsTest, AYellowRingWithNoPlayerGoesQuietly)
{
    game::Call(bi::instance_deactivate_object, nullptr, nullptr, {obj::o_Player});
    const game::Value ring = Id(Put(obj::o_YellowCircleFx, 0, 0));
    testing::internal::CaptureStdout();
    Frames(3);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Exists(ring));
    EXPECT_EQ(log.find("Unable to find any instance"), std::string::npos) << log;
    EXPECT_EQ(Run_Running, 1);
}

}  // namespace
}  // namespace rings_test
