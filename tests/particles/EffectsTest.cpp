// Effects: the two systems and 35 types made on first use, the speed
// factor for fast games, and what the recipes make.
#include "ParticleFixture.h"

#include "runner/particles/Effects.h"
#include "runner/run/Frame.h"
#include "runner/core/GameSpeed.h"

namespace {

class EffectsTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        savedFps_ = Frame.fps;
        savedSpeed_ = GameSpeed.GetFPS();
    }
    void TearDown() override
    {
        Frame.fps = savedFps_;
        GameSpeed.SetFPS(savedSpeed_);
        ParticleTest::TearDown();
    }

    // A game with room layers whose speed is `target`, measured at
    // `measured` frames a second.
    static void Running(int32_t target, int32_t measured)
    {
        GameHeader.newObjectModel = true;
        GameSpeed.SetFPS(target);
        Frame.fps = measured;
    }

    int32_t savedFps_ = 0;
    double savedSpeed_ = 0;
};

TEST_F(EffectsTest, TheFirstEffectMakesTwoSystemsAndThirtyFiveTypesInOrder)
{
    // The first effect of any kind makes both systems and all effect types before it adds
    // particles.
    Effect_Create(true, EFFECT_EXPLOSION, 10, 20, 0, 0xFF);
    EXPECT_EQ(ParticleSystem_CountUsed(), 2);
    EXPECT_EQ(ParticleType_CountUsed(), EFFECT_TYPE_COUNT);
    // The effects take type ids 0 to 34, so the next id handed out is 35.
    EXPECT_EQ(ParticleType_Create(), 35) << "a script's type comes after the effects'";
    const int32_t below = Effect_SystemBelow(), above = Effect_SystemAbove();
    EXPECT_EQ(ParticleSystem_Get(below)->depth, 100000.0f);
    EXPECT_EQ(ParticleSystem_Get(above)->depth, -100000.0f);
    // Size 0 gives 20 particles plus the centre at index 20.
    ASSERT_EQ(ParticleSystem_CountParticles(below), 21);
    EXPECT_EQ(At(below, 0).type, 0) << "size 0 uses the explosion's first pair";
    EXPECT_EQ(At(below, 20).type, 1);
    EXPECT_EQ(At(below, 0).colour, 0xFFu);
    EXPECT_EQ(At(below, 20).colour, 0u) << "the dark centre";

    // Unknown kinds make nothing; the systems are made again when a script
    // destroyed them.
    Effect_Create(false, 12, 0, 0, 0, 0);
    Effect_Create(false, -1, 0, 0, 0, 0);
    EXPECT_EQ(ParticleSystem_CountParticles(above), 0);
    ParticleSystem_Destroy(above);
    // The above system was destroyed, so a new one is made and its id may change; the test reads
    // it again.
    Effect_Create(false, EFFECT_RING, 0, 0, 1, 0);
    EXPECT_TRUE(ParticleSystem_Exists(Effect_SystemAbove()));
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_SystemAbove()), 1);
    EXPECT_EQ(ParticleType_CountUsed(), EFFECT_TYPE_COUNT + 1) << "types are made once";

    // Clearing empties both systems but keeps them, so the old ids still answer.
    Effect_Clear();
    EXPECT_EQ(ParticleSystem_CountParticles(below), 0);
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_SystemAbove()), 0);
}

TEST_F(EffectsTest, SpeedFactorFollowsTheRoomSpeedOrTheMeasuredRateWhenBehind)
{
    struct Case {
        int32_t target, measured;
        float factor;
    };
    // Each expected value is 30 divided by the room speed while the measured rate keeps up, as
    // with 30/120 = 0.25. When the rate falls far behind, it is 30 divided by the measured rate,
    // as with 30/45 for 60 measured at 45. At 30 either way the value is 1.
    const Case cases[] = {
        {60, 60, 0.5f}, {60, 55, 0.5f}, {60, 45, 30.0f / 45.0f}, {30, 60, 1.0f}, {60, 30, 1.0f},
        {120, 110, 0.25f}, {120, 100, 0.3f},  // exactly a fifth behind: the measured rate
    };
    for (const Case& c : cases) {
        Running(c.target, c.measured);
        EXPECT_FLOAT_EQ(Effect_SpeedFactor(), c.factor) << c.target << " / " << c.measured;
    }
}

TEST_F(EffectsTest, AnExplosionAtSixtyStepsASecondIsSlowedToLookTheSame)
{
    Running(60, 60);
    Effect_Create(true, EFFECT_EXPLOSION, 0, 0, 0, 0xFFFFFF);
    const int32_t below = Effect_SystemBelow();
    EXPECT_EQ(ParticleSystem_Get(below)->depth, 50.0f) << "the layer depth of the lower system";
    EXPECT_EQ(ParticleSystem_Get(Effect_SystemAbove())->depth, -15000.0f);
    // At speed 60, the 20 outer particles move at 1.0 and live 20 to 29 steps, while the centre
    // lives 30.
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(At(below, i).speed, 1.0f);
        EXPECT_GE(At(below, i).life, 20);
        EXPECT_LT(At(below, i).life, 30);
    }
    EXPECT_EQ(At(below, 20).life, 30);
    EXPECT_FLOAT_EQ(ParticleType_Get(0)->speedIncrease, -0.05f);
}

TEST_F(EffectsTest, OneFireworkTypeServesEverySize)
{
    Effect_Create(false, EFFECT_FIREWORK, 0, 0, 0, 0xFF);
    const int32_t above = Effect_SystemAbove();
    // Size 0 makes 75 sparks; size 2 adds 250 more, for 325.
    EXPECT_EQ(ParticleSystem_CountParticles(above), 75);
    const int32_t type = At(above, 0).type;
    EXPECT_FLOAT_EQ(ParticleType_Get(type)->gravityAmount, 0.1f);
    Effect_Create(false, EFFECT_FIREWORK, 0, 0, 2, 0xFF);
    EXPECT_EQ(ParticleSystem_CountParticles(above), 325);
    // Index 100 comes from the second burst yet has the first burst's type.
    EXPECT_EQ(At(above, 100).type, type);
    EXPECT_FLOAT_EQ(ParticleType_Get(type)->gravityAmount, 0.17f) << "the earlier sparks fall faster now";
}

TEST_F(EffectsTest, RecipesMakeTheirCountsAtTheirPlaces)
{
    struct Case {
        int32_t kind, size, count;
    };
    // Each row gives the number of particles one call makes for that kind and size.
    const Case cases[] = {
        {EFFECT_SMOKE, 0, 6}, {EFFECT_SMOKEUP, 2, 16}, {EFFECT_STAR, 0, 1}, {EFFECT_SPARK, 1, 1}, {EFFECT_FLARE, 7, 1},
        {EFFECT_CLOUD, 2, 1}, {EFFECT_ELLIPSE, 0, 1}, {EFFECT_RAIN, 1, 5}, {EFFECT_SNOW, 2, 7},
    };
    for (const Case& c : cases) {
        Effect_Create(true, c.kind, 100, 100, c.size, 0x00FF00);
        const int32_t below = Effect_SystemBelow();
        ASSERT_EQ(ParticleSystem_CountParticles(below), c.count) << "kind " << c.kind;
        for (int32_t i = 0; i < c.count; ++i) {
            const CParticle& p = At(below, i);
            if (c.kind == EFFECT_SMOKE || c.kind == EFFECT_SMOKEUP) {
                // Smoke spreads 5 to each side at size 0 and 30 at larger sizes.
                const float h = c.size == 0 ? 5 : 30;
                EXPECT_GE(p.x, 100 - h);
                EXPECT_LT(p.x, 100 + h);
            } else if (c.kind == EFFECT_RAIN || c.kind == EFFECT_SNOW) {
                EXPECT_GE(p.y, -30.0f) << "weather starts above the room";
                EXPECT_LT(p.y, -10.0f);
            } else {
                EXPECT_EQ(p.x, 100.0f);
            }
        }
        // Clearing between cases lets each count start from zero.
        Effect_Clear();
    }
    // Without a room, weather lives no steps.
    Effect_Create(true, EFFECT_RAIN, 0, 0, 0, 0);
    EXPECT_EQ(At(Effect_SystemBelow(), 0).life, 0);
    // The small star's size range is reversed: always its minimum.
    EXPECT_EQ(ParticleType_Get(21)->sizeMin, 0.4f);
    EXPECT_EQ(ParticleType_Get(21)->sizeMax, 0.3f);
}

}  // namespace
