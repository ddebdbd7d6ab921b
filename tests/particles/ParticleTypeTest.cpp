// Particle types: the table's slot reuse, the setters and the reset, and
// the rules every particle stage shares (uniform draws, colour by mode and
// age, alpha by age, the wiggle wave).
#include "ParticleFixture.h"

#include "runner/graphics/Colour.h"

namespace {

using ParticleTypeTest = ParticleTest;

TEST_F(ParticleTypeTest, ANewTypeTakesTheFirstEmptySlotElseTheTableGrowsByOne)
{
    // Each assertion needs the table empty at the start, so the first five creations get indexes 0
    // to 4.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(ParticleType_Create(), i);
    // Destroying slot 2 leaves a hole inside the table, which the next creation fills without
    // changing the table's length of 5.
    ParticleType_Destroy(2);
    EXPECT_FALSE(ParticleType_Exists(2));
    EXPECT_EQ(ParticleType_Create(), 2);
    EXPECT_EQ(ParticleType_TableLength(), 5);
    // With no hole left, the table grows by one, to 6, and every slot is in use.
    EXPECT_EQ(ParticleType_Create(), 5);
    EXPECT_EQ(ParticleType_TableLength(), 6);
    EXPECT_EQ(ParticleType_CountUsed(), 6);
    // Missing indexes are ignored without a word.
    for (int32_t missing : {-1, 6, 1000}) {
        // -1 lies below the table, 6 is one past its end after the growth, and 1000 is far past
        // it; none of the calls below may print to the console.
        EXPECT_FALSE(ParticleType_Exists(missing));
        ParticleType_Shape(missing, 3);
        ParticleType_Destroy(missing);
    }
    EXPECT_TRUE(console_.lines.empty());
}

TEST_F(ParticleTypeTest, SettersStoreWhatTheyAreGivenAndResetKeepsBlendAndTheLastColourWords)
{
    const int32_t t = ParticleType_Create();
    // Alpha2 takes only the two ends and stores the middle stage as their mean: (1 + 0) / 2 = 0.5.
    ParticleType_Alpha2(t, 1.0f, 0.0f);
    const CParticleType& type = *ParticleType_Get(t);
    EXPECT_EQ(type.alpha1, 1.0f);
    EXPECT_EQ(type.alpha2, 0.5f);
    EXPECT_EQ(type.alpha3, 0.0f);

    // The sprite is set to 4 while the shape keeps its default of 0.
    ParticleType_Sprite(t, 4, false, true, true);
    EXPECT_EQ(type.sprite, 4);
    EXPECT_EQ(type.shape, 0) << "the shape is kept under the sprite";
    // Setting a shape clears the sprite to -1.
    ParticleType_Shape(t, 7);
    EXPECT_EQ(type.sprite, -1) << "a shape drops the sprite";

    // Life is given as 10 then 5; the minimum is stored as 10 with no swap.
    ParticleType_Life(t, 10, 5);
    EXPECT_EQ(type.lifeMin, 10) << "ranges are stored the wrong way round as given";
    // ColourRGB fills the six colour words with 1 to 6; Colour2 then overwrites words 0 and 1 and
    // switches the mode, so word 2 still holds 3.
    ParticleType_ColourRGB(t, 1, 2, 3, 4, 5, 6);
    ParticleType_Colour2(t, 0x10, 0x20);
    EXPECT_EQ(type.colourMode, PARTICLE_COLOUR_TWO);
    EXPECT_EQ(type.colours[2], 3u) << "words the mode does not use keep their values";

    // After the reset the additive blend and words 3 to 5 survive, while word 0 is white again and
    // shape, life, gravity direction and mode return to their defaults.
    ParticleType_Blend(t, true);
    ParticleType_Reset(t);
    EXPECT_TRUE(type.additive);
    EXPECT_EQ(type.colours[0], 0xFFFFFFu);
    EXPECT_EQ(type.colours[3], 4u);
    EXPECT_EQ(type.colours[5], 6u);
    EXPECT_EQ(type.shape, 0);
    EXPECT_EQ(type.lifeMin, 100);
    EXPECT_EQ(type.gravityDirection, 270.0f);
    EXPECT_EQ(type.colourMode, PARTICLE_COLOUR_ONE);
}

TEST_F(ParticleTypeTest, ColourFollowsTheModeAndTheAge)
{
    const uint32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
    struct Case {
        int32_t mode;
        int32_t age, life;
        uint32_t expected;
    };
    // Two-colour mode merges word 1 into word 2 over the life and holds word 2 afterwards;
    // three-colour mode reaches word 2 at half life. For example, age 5 of life 10 in two-colour
    // mode merges red and blue at 0.5.
    const Case cases[] = {
        {PARTICLE_COLOUR_TWO, 0, 10, red},                                // birth: word 1
        {PARTICLE_COLOUR_TWO, 10, 10, blue},                              // at its life: word 2 exactly
        {PARTICLE_COLOUR_TWO, 25, 10, blue},                              // older: held at word 2
        {PARTICLE_COLOUR_TWO, 5, 10, Colour_Merge(red, blue, 0.5f)},
        {PARTICLE_COLOUR_THREE, 5, 10, blue},                             // half life: word 2
        {PARTICLE_COLOUR_THREE, 10, 10, green},                           // end: word 3
        {PARTICLE_COLOUR_THREE, 30, 10, green},
        {PARTICLE_COLOUR_THREE, 0, 0, red},                               // no life counts as birth
    };
    const int32_t t = ParticleType_Create();
    ParticleType_Colour3(t, red, blue, green);
    for (const Case& c : cases) {
        // The mode is written straight into the stored type, so the one set of three colours
        // serves every case.
        ParticleType_Get(t)->colourMode = c.mode;
        CParticle p;
        // A junk colour shows that each mode overwrites whatever was there.
        p.colour = 0x123456;
        p.age = c.age;
        p.life = c.life;
        Particle_ComputeColour(p, *ParticleType_Get(t));
        EXPECT_EQ(p.colour, c.expected) << "mode " << c.mode << " age " << c.age << " life " << c.life;
    }
    // The random modes draw at birth only and keep their colour later.
    ParticleType_ColourRGB(t, 300, 300, 0, 0, 7, 7);
    CParticle p;
    Particle_ComputeColour(p, *ParticleType_Get(t));
    // Red 300 keeps its low byte, 44, and blue 7 sits in bits 16 to 23.
    EXPECT_EQ(p.colour, 44u | 7u << 16) << "a component keeps only its low byte: 300 & 255 = 44";
    p.age = 3;
    p.life = 10;
    // Past birth a random mode leaves the colour alone, so this junk value survives.
    p.colour = 0xABCDEF;
    Particle_ComputeColour(p, *ParticleType_Get(t));
    EXPECT_EQ(p.colour, 0xABCDEFu);
}

TEST_F(ParticleTypeTest, RangesDrawBetweenTheirEndsAndAnEmptyRangeGivesItsMinimum)
{
    for (int i = 0; i < 50; ++i) {
        // A reversed range returns its minimum: 10 for (10, 5) and 3.0 for (3, -3).
        EXPECT_EQ(Particle_DrawInt(10, 5), 10);
        EXPECT_EQ(Particle_DrawReal(3.0f, -3.0f), 3.0f);
        // Real draws fall in the half-open range from 2 up to, but not including, 4.
        const float x = Particle_DrawReal(2.0f, 4.0f);
        EXPECT_GE(x, 2.0f);
        EXPECT_LT(x, 4.0f);
        const int32_t n = Particle_DrawInt(5, 8);
        EXPECT_GE(n, 5);
        EXPECT_LT(n, 8) << "whole draws are truncated toward zero";
    }
    // The widest ranges stay within their 32 bits.
    EXPECT_GE(Particle_DrawInt(INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(Particle_DrawWord(0xFFFFFFFFu, 0xFFFFFFFFu) & 0xFFu, 0x00u);
}

TEST_F(ParticleTypeTest, AlphaBlendsThroughItsThreeStagesByAge)
{
    const int32_t t = ParticleType_Create();
    // The three stages 1, 0.5 and 0 belong to birth, half life and the end. Age 1 of life 4 is
    // halfway to half life, so 1 - 0.5 * 0.5 = 0.75. Age 15 of 10 carries on past 0 to -0.5,
    // unclamped, and a life of 0 gives the middle stage.
    ParticleType_Alpha3(t, 1.0f, 0.5f, 0.0f);
    const CParticleType& type = *ParticleType_Get(t);
    struct Case {
        int32_t age, life;
        float alpha;
    };
    for (const Case& c : {Case{0, 10, 1.0f}, Case{5, 10, 0.5f}, Case{10, 10, 0.0f}, Case{15, 10, -0.5f},
                          Case{1, 4, 0.75f}, Case{3, 0, 0.5f}})
        EXPECT_FLOAT_EQ(Particle_AlphaByAge(type, c.age, c.life), c.alpha) << c.age << " of " << c.life;
}

// The wave is read at (age + seed * phase) mod period: -1 at 0, rising to 1 at half the period and
// falling back. For example, seed 99999 with phase 1 and period 16 gives 99999 mod 16 = 15, and 1
// - 2 * 7/8 = -0.75.
TEST_F(ParticleTypeTest, WiggleWaveIsAnIntegerTriangleOfItsPeriod)
{
    struct Case {
        int32_t age, seed, period, phase;
        float wave;
    };
    const Case cases[] = {
        // The direction wiggle of a particle with seed 0.
        {0, 0, 24, 3, -1.0f}, {6, 0, 24, 3, 0.0f}, {12, 0, 24, 3, 1.0f}, {18, 0, 24, 3, 0.0f}, {24, 0, 24, 3, -1.0f},
        // The seed shifts the phase by its factor.
        {0, 1, 24, 3, -0.5f}, {0, 2, 24, 3, 0.0f},
        // Speed (20, 4), orientation (16, 2), size (16, 1).
        {5, 0, 20, 4, 0.0f}, {10, 0, 20, 4, 1.0f}, {0, 5, 20, 4, -1.0f},
        {4, 0, 16, 2, 0.0f}, {0, 2, 16, 2, 0.0f}, {8, 0, 16, 1, 1.0f}, {0, 99999, 16, 1, -0.75f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Particle_Wave(c.age, c.seed, c.period, c.phase), c.wave)
            << "age " << c.age << " seed " << c.seed << " period " << c.period;
}

}  // namespace
