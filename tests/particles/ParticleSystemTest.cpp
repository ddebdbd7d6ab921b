// Particle systems and emitters: slot reuse, making particles (the order
// of a new particle's random draws, the console reports, the limit on a
// system's particles) and bursts over each region shape and distribution.
#include "ParticleFixture.h"

#include <cmath>

#include "common/CallBuiltin.h"
#include "runner/core/BuiltinTable.h"
#include "runner/functions/ParticleBuiltins.h"
#include "runner/particles/ParticleEmitter.h"

namespace {

using ParticleSystemTest = ParticleTest;

TEST_F(ParticleSystemTest, ANewParticleDrawsItsStartingValuesInAFixedOrder)
{
    const int32_t t = ParticleType_Create();
    ParticleType_Speed(t, 1.0f, 3.0f, 0.0f, 0.0f);
    ParticleType_Direction(t, 10.0f, 20.0f, 0.0f, 0.0f);
    ParticleType_Orientation(t, 30.0f, 40.0f, 0.0f, 0.0f, false);
    ParticleType_Life(t, 50, 60);
    ParticleType_ColourRGB(t, 0, 255, 0, 255, 0, 255);
    ParticleType_Alpha3(t, 0.25f, 1.0f, 1.0f);
    ParticleType_Size(t, 0.5f, 1.5f, 0.0f, 0.0f);
    ParticleType_Sprite(t, -1, true, false, true);
    const int32_t s = ParticleSystem_Create(-1, true);
    Random_Seed(42);
    ParticleSystem_CreateParticles(s, 7.0f, 8.0f, t, 1);
    const uint32_t next = Random_Next();
    const CParticle& p = At(s, 0);

    // The same generator, drawn by hand in the order a particle draws.
    Random_Seed(42);
    // Computed in double and narrowed to float as the particle does, so the values compare
    // exactly.
    auto real = [](float min, float max) { return float(double(min) + Random_Real(1.0) * double(max - min)); };
    const float speed = real(1, 3), direction = real(10, 20), orientation = real(30, 40);
    // Life, like the colour channels, is the drawn real truncated to a whole number.
    const int32_t life = int32_t(real(50, 60));
    const uint32_t red = uint32_t(real(0, 255)), green = uint32_t(real(0, 255)), blue = uint32_t(real(0, 255));
    const float size = real(0.5f, 1.5f);
    // The frame and seed draws come after size, ranges 10000 and 100000.
    const int32_t frame = int32_t(Random_Int(10000)), seed = int32_t(Random_Int(100000));

    EXPECT_TRUE(p.alive);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.yprevious, 8.0f);
    EXPECT_EQ(p.age, 0);
    EXPECT_EQ(p.speed, speed);
    EXPECT_EQ(p.direction, direction);
    EXPECT_EQ(p.orientation, orientation);
    EXPECT_EQ(p.life, life);
    // Red sits in the low byte and blue in the high one.
    EXPECT_EQ(p.colour, blue << 16 | green << 8 | red);
    // Alpha is the first of the three alpha values, with no random draw.
    EXPECT_EQ(p.alpha, 0.25f);
    EXPECT_EQ(p.size, size);
    EXPECT_EQ(p.startFrame, frame);
    EXPECT_EQ(p.seed, seed);
    EXPECT_EQ(Random_Next(), next) << "the particle drew exactly the numbers drawn here";
}

TEST_F(ParticleSystemTest, SystemsAndEmittersReuseTheFirstFreeSlot)
{
    EXPECT_EQ(ParticleSystem_Create(-1, true), 0);
    EXPECT_EQ(ParticleSystem_Create(-1, true), 1);
    ParticleSystem_Destroy(0);
    EXPECT_FALSE(ParticleSystem_Exists(0));
    // The freed slot 0 is reused before a new slot 2.
    EXPECT_EQ(ParticleSystem_Create(-1, true), 0);

    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(ParticleEmitter_Create(1), i);
    ParticleEmitter_Destroy(1, 1);
    EXPECT_FALSE(ParticleEmitter_Exists(1, 1));
    ParticleEmitter_Region(1, 1, 0, 10, 0, 10, 0, 0);
    // xmax stays 0 because the region call on a destroyed emitter changes nothing.
    EXPECT_EQ(ParticleSystem_Get(1)->emitters[1].xmax, 0.0f) << "a destroyed emitter ignores its region";
    EXPECT_EQ(ParticleEmitter_Create(1), 1);
    // Reusing slot 1 keeps the emitter list at four entries.
    EXPECT_EQ(ParticleSystem_Get(1)->emitters.size(), 4u);
    EXPECT_EQ(ParticleEmitter_CountUsed(), 4);
    // System 7 does not exist, so no emitter is made.
    EXPECT_EQ(ParticleEmitter_Create(7), -1);

    ParticleEmitter_Destroy(1, 3);
    ParticleEmitter_Stream(1, 3, 0, 5);
    EXPECT_EQ(ParticleSystem_Get(1)->emitters[3].streamNumber, 5) << "a destroyed emitter still takes a stream";
    // Emitter 4 was never made and system 9 does not exist, each giving one console line.
    ParticleEmitter_Stream(1, 4, 0, 5);
    ParticleEmitter_Stream(9, 0, 0, 5);
    EXPECT_EQ(Lines("part_emitter_stream :: specified emitter does not exist"), 1);
    EXPECT_EQ(Lines("part_emitter_stream :: particle system does not exist!"), 1);
}

TEST_F(ParticleSystemTest, MakingParticlesReportsAMissingSystemOrTypeOnce)
{
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    // A count of 0 or below makes nothing and prints nothing.
    ParticleSystem_CreateParticles(s, 0, 0, t, 0);
    ParticleSystem_CreateParticles(s, 0, 0, t, -3);
    EXPECT_TRUE(console_.lines.empty());
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0);
    // A missing type is reported once for the whole request of 50, not per particle.
    ParticleSystem_CreateParticles(s, 0, 0, t + 1, 50);
    // The colour variant reports a missing system under the part_particles_create name.
    ParticleSystem_CreateParticlesColour(s + 1, 0, 0, t, 0xFF, 50);
    EXPECT_EQ(Lines("part_particles_create :: particle type does not exist!"), 1);
    EXPECT_EQ(Lines("part_particles_create :: particle system does not exist!"), 1);
    ParticleSystem_CreateParticlesColour(s, 0, 0, t, 0xABCDEF, 150);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 150);
    // 150 particles in an empty system fill the array to 200.
    EXPECT_EQ(ParticleSystem_Get(s)->particles.size(), 200u) << "the array grows by 100 slots when full";
    EXPECT_EQ(At(s, 149).colour, 0xABCDEFu);
}

TEST_F(ParticleSystemTest, ABillionParticlesAskedForStopAtTheSystemsLimit)
{
    InitParticleFunctions();
    const double s = BuiltinNumber("part_system_create", {});
    const double t = BuiltinNumber("part_type_create", {});
    RValue made =
        CallBuiltin("part_particles_create", {NumberArg(s), NumberArg(1), NumberArg(2), NumberArg(t), NumberArg(1e9)});
    // The returned value is released so it holds nothing past the call.
    Value_Release(&made);
    EXPECT_EQ(BuiltinNumber("part_particles_count", {NumberArg(s)}), PARTICLE_SYSTEM_MAX);
    // A request far past the limit gives a single message.
    EXPECT_EQ(Lines("at most"), 1);
    // A burst stops there too.
    const double e = BuiltinNumber("part_emitter_create", {NumberArg(s)});
    RValue burst = CallBuiltin("part_emitter_burst", {NumberArg(s), NumberArg(e), NumberArg(t), NumberArg(1e9)});
    Value_Release(&burst);
    // The burst adds nothing to a system already at its limit.
    EXPECT_EQ(BuiltinNumber("part_particles_count", {NumberArg(s)}), PARTICLE_SYSTEM_MAX);
    // Clearing the table keeps the registered built-ins from reaching later tests.
    Function_ClearTable();
}

TEST_F(ParticleSystemTest, BurstsFillTheirRegionByShapeAndDistribution)
{
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    const int32_t e = ParticleEmitter_Create(s);
    struct Case {
        int32_t shape, distribution;
        bool (*inside)(float u, float v);  // u, v in 0..1 over the region
    };
    const Case cases[] = {
        {PARTICLE_REGION_LINE, PARTICLE_DISTR_GAUSSIAN, [](float u, float v) { return std::fabs(u - v) < 1e-5f; }},
        {PARTICLE_REGION_ELLIPSE, PARTICLE_DISTR_LINEAR,
         [](float u, float v) { return (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) <= 0.2501f; }},
        {PARTICLE_REGION_DIAMOND, PARTICLE_DISTR_LINEAR,
         [](float u, float v) { return std::fabs(u - 0.5f) + std::fabs(v - 0.5f) <= 0.5001f; }},
        {PARTICLE_REGION_RECTANGLE, PARTICLE_DISTR_GAUSSIAN,
         [](float u, float v) { return u >= 0 && u < 1 && v >= 0 && v < 1; }},
    };
    for (const Case& c : cases) {
        // Clearing makes indices 0 to 299 this case's particles only.
        ParticleSystem_ClearParticles(s);
        // The region is 0 to 100 across and 0 to 50 down, so dividing by 100 and 50 gives u and v
        // in 0 to 1.
        ParticleEmitter_Region(s, e, 0, 100, 0, 50, c.shape, c.distribution);
        ParticleEmitter_Burst(s, e, t, 300);
        ASSERT_EQ(ParticleSystem_CountParticles(s), 300);
        for (int32_t i = 0; i < 300; ++i)
            ASSERT_TRUE(c.inside(At(s, i).x / 100.0f, At(s, i).y / 50.0f))
                << "shape " << c.shape << ": " << At(s, i).x << ", " << At(s, i).y;
    }
    // The inverse gaussian rectangle: along the four edges, not only in
    // the corners.
    ParticleSystem_ClearParticles(s);
    ParticleEmitter_Region(s, e, 0, 100, 0, 100, PARTICLE_REGION_RECTANGLE, PARTICLE_DISTR_INVGAUSSIAN);
    ParticleEmitter_Burst(s, e, t, 1000);
    int nearEdge = 0, nearCorner = 0;
    for (int32_t i = 0; i < 1000; ++i) {
        // dx and dy are each coordinate's distance to its nearer end, 0 or 100.
        const float dx = std::min(At(s, i).x, 100 - At(s, i).x), dy = std::min(At(s, i).y, 100 - At(s, i).y);
        // A particle is near an edge if either distance is under 15 and near a corner only if both
        // are.
        nearEdge += std::min(dx, dy) < 15 ? 1 : 0;
        nearCorner += std::max(dx, dy) < 15 ? 1 : 0;
    }
    // A uniform spread puts about 510 near an edge and 90 near a corner;
    // both coordinates at the ends would put about 400 in the corners.
    EXPECT_GT(nearEdge, 650);
    // The corner count must lie between the uniform 90 and the 400 of both coordinates at the
    // ends, so it rules out both outcomes.
    EXPECT_LT(nearCorner, 300);
    EXPECT_GT(nearCorner, 100);
}

TEST_F(ParticleSystemTest, ANegativeBurstMakesOneParticleWithItsChance)
{
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    const int32_t e = ParticleEmitter_Create(s);
    for (int i = 0; i < 400; ++i)
        ParticleEmitter_Burst(s, e, t, -4);
    // 400 bursts at -4 should land near 100, a quarter of them, and 60 to 140 leaves room for
    // chance.
    EXPECT_GT(ParticleSystem_CountParticles(s), 60);
    EXPECT_LT(ParticleSystem_CountParticles(s), 140);
    // A missing type is checked per particle.
    ParticleEmitter_Burst(s, e, t + 5, 3);
    // Three lines for three particles, unlike part_particles_create, which reports a missing type
    // once.
    EXPECT_EQ(Lines("particle type does not exist"), 3);
}

}  // namespace
