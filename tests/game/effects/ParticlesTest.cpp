// Sparks, debris and smoke on the built game: the emitter's velocities,
// debris bouncing on the platform and shattering at its second landing,
// and the two rings of smoke with their spin and growth.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "game/effects/Smoke.h"
#include "game/effects/Sparks.h"
#include "tests/game/effects/EffectRoom.h"

// The built-in functions and variables these tests reach through the bi:: and bv:: names.
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(point_direction)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace particles_test {
namespace {

// Colours packed one byte per channel into one int: all three bytes 255 here.
constexpr int kWhite = 16777215;
// The pale grey of the inner smoke ring: 200 in each of the three channel bytes.
constexpr int kPaleGrey = 200 + 200 * 256 + 200 * 65536;

using ParticlesTest = effect_room::EffectRoom;

TEST_F(ParticlesTest, SparksAreThrownAtRandomOrDownTheGivenRange)
{
    struct Case {
        int extra;  // arguments after (count, x, y, object): none, a lone fifth, both bounds
        int count;
        double low, high;  // of velY
    };
    // The first case spawns nothing, so only the count is checked. A lone fifth argument still
    // gives velY in [-50, 50), the same as none; only both bounds narrow it, to [-150, -120).
    const Case cases[] = {{0, 0, 0, 0}, {0, 30, -50, 50}, {1, 30, -50, 50}, {2, 30, -150, -120}};
    // A fixed seed makes the random velocities repeat from run to run.
    Seed(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extra << " more, " << c.count);
        // The previous case's sparks are destroyed and a frame is run, so Count and Nth see only
        // this case's sparks.
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Particle});
        Frame();
        const auto spawn = [](std::initializer_list<game::Value> args) {
            game::Run(kwl_Script_spawn_particles, nullptr, nullptr, args);
        };
        if (c.extra == 0)
            spawn({c.count, 100, 60, obj::o_Particle});
        else if (c.extra == 1)
            spawn({c.count, 100, 60, obj::o_Particle, -150});
        else
            spawn({c.count, 100, 60, obj::o_Particle, -150, -120});
        // An ASSERT, so the loop below never asks Nth for a spark that is not there.
        ASSERT_EQ(Count(obj::o_Particle), c.count);
        for (int i = 0; i < c.count; ++i) {
            CInstance* spark = Nth(obj::o_Particle, i);
            // velX stays in [-50, 50) whichever form of the call was used.
            EXPECT_GE(Real(spark, gv::velX), -50);
            EXPECT_LT(Real(spark, gv::velX), 50);
            EXPECT_GE(Real(spark, gv::velY), c.low);
            EXPECT_LT(Real(spark, gv::velY), c.high);
        }
    }
}

// Dropped on the platform under the room's player: it bounces once and
// breaks at its second landing into two small pieces where it was last.
TEST_F(ParticlesTest, DebrisBouncesOnTheTilesAndShattersAtItsSecondLanding)
{
    // Fixed 0.025 s steps make the fall and the bounce repeat exactly.
    HoldTime(0.025);
    Seed(3);
    CInstance* platform = First(obj::o_TileC);
    ASSERT_NE(platform, nullptr);
    // The debris starts 4 px right of the platform's origin and 30 px above it, so it falls onto
    // the platform.
    CInstance* debris = Put(obj::o_Debris, Real(platform, bv::x) + 4, Real(platform, bv::y) - 30);
    // With no horizontal speed it drops straight down and cannot slide off the platform.
    game::Set(debris, gv::velX, 0);
    // The id is kept so that existence can be checked after the debris is destroyed; the pointer
    // is only read while Exists says it is alive.
    const game::Value id = Id(debris);
    double lastX = 0, lastY = 0;
    bool bounced = false;
    // The loop is capped at 400 steps so a debris that never breaks cannot hang the test.
    for (int step = 0; step < 400 && Exists(id); ++step) {
        // The position is read before each frame, so after the frame that shatters the debris this
        // holds its last place.
        lastX = Real(debris, bv::x);
        lastY = Real(debris, bv::y);
        Frame();
        // Moving upward after its first counted hit means it bounced rather than stopped.
        if (Exists(id) && Real(debris, gv::mHitCount) == 1 && Real(debris, gv::velY) < 0)
            bounced = true;
    }
    EXPECT_TRUE(bounced);
    ASSERT_FALSE(Exists(id));
    ASSERT_EQ(Count(obj::o_SmallDebris), 2);
    for (int i = 0; i < 2; ++i) {
        CInstance* piece = Nth(obj::o_SmallDebris, i);
        EXPECT_EQ(Real(piece, bv::x), lastX);
        // The pieces may sit at most 10 px below the debris's last y.
        EXPECT_LE(Real(piece, bv::y), lastY + 10);
    }
}

TEST_F(ParticlesTest, DebrisMissingEveryTileFallsPastTheViewAndGoes)
{
    HoldTime(0.025);
    // At (20, 10) there is no tile under it.
    const game::Value id = Id(Put(obj::o_Debris, 20, 10));
    int steps = 0;
    while (Exists(id) && steps < 1000) {
        Frame();
        ++steps;
    }
    EXPECT_FALSE(Exists(id));
    // More than 40 steps shows it fell through the view rather than vanishing at once.
    EXPECT_GT(steps, 40) << "fell all the way";
    // It never landed, so it never broke into pieces.
    EXPECT_EQ(Count(obj::o_SmallDebris), 0);
}

TEST_F(ParticlesTest, SmokeComesInTwoRingsTheInnerOnePale)
{
    Seed(11);
    // The third argument, 12, is the number of puffs per ring, giving 24 in all.
    game::Run(kwl_Script_spawn_smoke, nullptr, nullptr, {200, 100, 12});
    ASSERT_EQ(Count(obj::o_DashSmokeParticles), 24);
    double previous = 0;
    for (int i = 0; i < 24; ++i) {
        CInstance* puff = Nth(obj::o_DashSmokeParticles, i);
        EXPECT_EQ(Real(puff, bv::depth), -1);
        // The first ring of 12 is white and the second is pale grey.
        EXPECT_EQ(Real(puff, bv::image_blend), i < 12 ? kWhite : kPaleGrey);
        const double direction = game::Call(bi::point_direction, nullptr, nullptr,
                                            {200, 100, Real(puff, bv::x), Real(puff, bv::y)})
                                     .Real();
        // The first puff of each ring is skipped, because previous holds the other ring's last
        // angle (or 0). Inside a ring each puff is 30° on from the last; remainder wraps the
        // difference, so 350° then 20° gives 20 - 350 - 30 = -360, which is 0.
        if (i % 12 != 0) {
            EXPECT_NEAR(std::remainder(direction - previous - 30, 360), 0, 1e-3);
        }
        previous = direction;
    }
}

TEST_F(ParticlesTest, AMirroredPuffSpinsClockwiseAndKeepsItsMirrorAsItGrows)
{
    Seed(5);
    game::Run(kwl_Script_spawn_smoke, nullptr, nullptr, {200, 100});
    CInstance* mirrored = nullptr;
    // The first puff that is mirrored (negative xscale) is used.
    for (int i = 0; i < Count(obj::o_DashSmokeParticles) && mirrored == nullptr; ++i)
        if (Real(Nth(obj::o_DashSmokeParticles, i), bv::image_xscale) < 0)
            mirrored = Nth(obj::o_DashSmokeParticles, i);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(Real(mirrored, bv::image_xscale), -0.75);
    HoldTime(0.025);
    const double angle = Real(mirrored, bv::image_angle);
    Frames(8);
    // Over 8 steps of 0.025 s at 250° a second the angle drops by 50°, so the puff turns
    // clockwise.
    EXPECT_NEAR(std::remainder(Real(mirrored, bv::image_angle) - (angle - 8 * 0.025 * 250), 360), 0, 1e-3);
    // Growing makes xscale more negative, so it stays mirrored.
    EXPECT_LT(Real(mirrored, bv::image_xscale), -0.75);
    // yscale stays positive and equal to xscale's size, so the puff is never upside down.
    EXPECT_EQ(Real(mirrored, bv::image_yscale), -Real(mirrored, bv::image_xscale));
}

}  // namespace
}  // namespace particles_test
