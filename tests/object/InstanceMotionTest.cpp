#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "runner/object/Instance.h"

namespace {

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class MotionTest : public ::testing::Test {
protected:
    CInstance instance{0.0f, 0.0f, 100000, -1, false};
};

TEST_F(MotionTest, DirectionAndSpeedFromHV)
{
    struct Case {
        float h, v;
        float direction, speed;
    };
    const Case cases[] = {
        {0, 3, 270, 3},
        {0, -3, 90, 3},
        {0, 0, 0, 0},
        {1, -1, 45, 1.4142135f},
        {-2, 0, 180, 2},
        {3, 4, 306.8699f, 5},
        {1, 1e-7f, 0, 1},  // within 1e-4 of 360: snapped, then reduced to 0
    };
    for (const Case& c : cases) {
        instance.hspeed = c.h;
        instance.vspeed = c.v;
        instance.ComputeSpeedFromHV();
        EXPECT_FLOAT_EQ(instance.direction, c.direction) << c.h << ", " << c.v;
        EXPECT_FLOAT_EQ(instance.speed, c.speed) << c.h << ", " << c.v;
    }
    EXPECT_NE(instance.flags & INSTANCE_BBOX_DIRTY, 0u);
}

TEST_F(MotionTest, SetDirectionKeepsTheSignAndSnapsTheComponents)
{
    struct Case {
        float speed, set;
        float direction, h, v;
    };
    const Case cases[] = {
        {1, 450, 90, 0, -1},
        {3, -90, -90, 0, 3},
        {2, 90, 90, 0, -2},  // cos(90°) in single precision is not 0, yet hspeed is exactly 0
        {2, 720, 0, 2, 0},
        {1, 45, 45, 0.70710677f, -0.70710677f},
    };
    for (const Case& c : cases) {
        instance.speed = c.speed;
        instance.SetDirection(c.set);
        EXPECT_EQ(instance.direction, c.direction) << c.set;
        EXPECT_FLOAT_EQ(instance.hspeed, c.h) << c.set;
        EXPECT_FLOAT_EQ(instance.vspeed, c.v) << c.set;
        if (c.h == 0) {
            EXPECT_EQ(std::fabs(instance.hspeed), 0.0f) << c.set;
        }
    }
}

TEST_F(MotionTest, SettersSkipUnchangedValues)
{
    instance.SetSpeed(4);
    instance.SetDirection(0);
    instance.direction = 123;  // left alone unless a speed really changes
    instance.SetHSpeed(4);
    instance.SetVSpeed(0);
    instance.SetSpeed(4);
    EXPECT_EQ(instance.direction, 123.0f);
    instance.SetVSpeed(-4);
    EXPECT_EQ(instance.direction, 45.0f);
}

TEST_F(MotionTest, FrictionStopsInsteadOfReversing)
{
    struct Case {
        float speed, friction;
        float after;
    };
    const Case cases[] = {
        {3, 5, 0},
        {-3, 5, 0},
        {3, 1, 2},
        {-3, 1, -2},
        {0, 1, 0},
        {2, -1, 3},  // negative friction speeds up
    };
    for (const Case& c : cases) {
        instance.direction = 0;
        instance.speed = c.speed;
        instance.hspeed = c.speed;
        instance.friction = c.friction;
        instance.ApplyFrictionGravity();
        EXPECT_EQ(instance.speed, c.after) << c.speed << " - " << c.friction;
        EXPECT_EQ(instance.hspeed, c.after) << c.speed << " - " << c.friction;
    }
}

TEST_F(MotionTest, GravityActsAfterFriction)
{
    // Friction first stops the instance; gravity then pulls it down. The
    // other order would leave it at rest.
    instance.SetSpeed(1);
    instance.friction = 5;
    instance.gravity = 1;
    instance.gravity_direction = 270;
    instance.ApplyFrictionGravity();
    EXPECT_EQ(instance.speed, 1.0f);
    EXPECT_EQ(instance.direction, 270.0f);
    EXPECT_NEAR(instance.hspeed, 0.0f, 1e-6);  // cos of the float 3pi/2 is not quite 0
    EXPECT_EQ(instance.vspeed, 1.0f);
}

TEST_F(MotionTest, AddMotionCombinesVectors)
{
    instance.SetSpeed(2);
    instance.SetDirection(0);
    instance.AddMotion(90, 2);
    EXPECT_FLOAT_EQ(instance.hspeed, 2.0f);
    EXPECT_FLOAT_EQ(instance.vspeed, -2.0f);
    EXPECT_EQ(instance.direction, 45.0f);
    EXPECT_FLOAT_EQ(instance.speed, 2.828427f);
    instance.AddMotion(225, 2.828427f);
    EXPECT_NEAR(instance.speed, 0.0f, 1e-5);
}

TEST(InstanceRoundTest, RoundsHalfToEvenAndRefusesWhatNoIntegerHolds)
{
    struct Case {
        double value;
        int32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {2.4999999, 2},
        {0.49999997, 0},
        {2.7, 3},
        {1e-300, 0},
        {nan, 0},
        {inf, 0},
        {-inf, 0},
        {3e9, 0},
        {1e300, 0},
        {-2147483648.0, -2147483647 - 1},
        {2147483647.0, 0},  // narrowed to a float it is 2^31, out of range
        {16777217.0, 16777216},  // narrowed to a float first
    };
    for (const Case& c : cases)
        EXPECT_EQ(Instance_RoundToInt(c.value), c.expected) << c.value;
}

// Golden trajectories: hspeed, vspeed, speed and direction (as float bit
// patterns) every 25 steps of `ApplyFrictionGravity`, with motion_add
// between steps in the second run. They were computed once, independently
// of this code, by a short Python transcription of the motion formulas in
// which every single-precision step is rounded explicitly through
// struct.pack('<f') (pi = float 3.1415927; sin, cos, atan2, fmod and sqrt
// in double precision; the 1e-4 snap to the nearest integer, ties to even,
// keeping the sign of zero). Any change of rounding, of the order of the
// operations or of the friction-then-gravity order shows up here as drift.
struct TrajectoryRow {
    int step;
    uint32_t hspeed, vspeed, speed, direction;
};

const TrajectoryRow kGravityAndFriction[] = {
    {25, 0x3C81BF2Eu, 0x4039AAD6u, 0x4039AB8Bu, 0x4387280Au},
    {50, 0xBFCBFEB6u, 0x40D33E3Au, 0x40D94FE0u, 0x438036B0u},
    {75, 0xC043E362u, 0x412542D7u, 0x412C5D4Au, 0x437D7E68u},
    {100, 0xC08F9BB6u, 0x416115B5u, 0x416C42ACu, 0x437C4E8Du},
    {125, 0xC0BCB0CEu, 0x418E801Bu, 0x41961AFBu, 0x437BAF03u},
    {150, 0xC0E972B0u, 0x41AC7C45u, 0x41B61772u, 0x437B4E69u},
    {175, 0xC10AFFE8u, 0x41CA7CE0u, 0x41D61540u, 0x437B0E67u},
    {200, 0xC121349Eu, 0x41E880A9u, 0x41F613E7u, 0x437AE13Eu},
    {225, 0xC1375C65u, 0x42034346u, 0x420B096Fu, 0x437ABFE1u},
    {250, 0xC14D7A73u, 0x42124704u, 0x421B0903u, 0x437AA658u},
    {275, 0xC16390E0u, 0x42214B72u, 0x422B08B3u, 0x437A9245u},
    {300, 0xC179A173u, 0x42305062u, 0x423B0873u, 0x437A821Au},
    {325, 0xC187D698u, 0x423F55C2u, 0x424B0840u, 0x437A74D8u},
    {350, 0xC192DA28u, 0x424E5B8Bu, 0x425B0817u, 0x437A69D8u},
    {375, 0xC19DDC2Bu, 0x425D6195u, 0x426B07F0u, 0x437A608Au},
    {400, 0xC1A8DCC7u, 0x426C67E8u, 0x427B07D7u, 0x437A5898u},
};

const TrajectoryRow kMotionAddAndFriction[] = {
    {25, 0x3E59473Au, 0x3F52045Eu, 0x3F58ED95u, 0x438E402Du},
    {50, 0x3ED5A624u, 0x3D93B2A8u, 0x3ED8D0F9u, 0x43AF18E8u},
    {75, 0xBD7BC00Du, 0x3EEE54D6u, 0x3EF06663u, 0x43833D38u},
    {100, 0xBD834654u, 0xBE3CD4C1u, 0x3E47E9E0u, 0x42DA55B0u},
    {125, 0x3E805912u, 0x3EC22005u, 0x3EE8B7D9u, 0x4397BC4Eu},
    {150, 0xBE55D8EDu, 0xBD9CF1A0u, 0x3E63CA62u, 0x431FD967u},
    {175, 0x3ED9EDBEu, 0x3D42A9D7u, 0x3EDB486Eu, 0x43B0D083u},
    {200, 0xBE5DEC81u, 0x3DEB73F7u, 0x3E7B376Bu, 0x434FF1F3u},
    {225, 0x3E95C4A2u, 0xBE90F32Fu, 0x3ED06CCBu, 0x423040EAu},
    {250, 0xBD7C245Au, 0x3E8330E4u, 0x3E86EC81u, 0x43803EDCu},
    {275, 0xBCFC7713u, 0xBEC73CF2u, 0x3EC7DCA7u, 0x42BD0E71u},
    {300, 0x3E24E6AAu, 0x3E67EE77u, 0x3E8E49F8u, 0x4398B4CBu},
    {325, 0xBE9E267Fu, 0xBE5DBDB6u, 0x3EC12457u, 0x4310F7C2u},
    {350, 0x3E936FDFu, 0x3CDE9116u, 0x3E94177Du, 0x43B14E1Bu},
    {375, 0xBEB52C13u, 0x3DC70B84u, 0x3EBBE1B7u, 0x43435BB8u},
    {400, 0x3E5B9455u, 0xBE541F46u, 0x3E98A6FFu, 0x42300A9Cu},
};

const TrajectoryRow kNegativeSpeedAndFriction[] = {
    {25, 0x3FE4000Au, 0x40457432u, 0xC0640008u, 0x42F00000u},
    {50, 0x3FC80011u, 0x402D348Eu, 0xC0480010u, 0x42F00000u},
    {75, 0x3FAC0019u, 0x4014F4E9u, 0xC02C0018u, 0x42F00000u},
    {100, 0x3F900021u, 0x3FF96A89u, 0xC0100020u, 0x42F00000u},
    {125, 0x3F680047u, 0x3FC8EB36u, 0xBFE80045u, 0x42F00000u},
    {150, 0x3F30003Du, 0x3F986BD8u, 0xBFB0003Cu, 0x42F00000u},
    {175, 0x3EF0006Cu, 0x3F4FD8F5u, 0xBF70006Au, 0x42F00000u},
    {200, 0x3E800072u, 0x3EDDB49Au, 0xBF000071u, 0x42F00000u},
    {225, 0x3D000373u, 0x3D5DB9CEu, 0xBD800372u, 0x42F00000u},
    {250, 0x80000000u, 0x80000000u, 0x00000000u, 0x42F00000u},
    {275, 0x80000000u, 0x80000000u, 0x00000000u, 0x42F00000u},
    {300, 0x80000000u, 0x80000000u, 0x00000000u, 0x42F00000u},
    {325, 0x80000000u, 0x80000000u, 0x00000000u, 0x42F00000u},
    {350, 0x80000000u, 0x80000000u, 0x00000000u, 0x42F00000u},
    {375, 0x80000000u, 0x80000000u, 0x00000000u, 0x42F00000u},
    {400, 0x80000000u, 0x80000000u, 0x00000000u, 0x42F00000u},
};

template <size_t N, typename Between>
void RunTrajectory(CInstance& instance, const TrajectoryRow (&golden)[N], Between between)
{
    size_t row = 0;
    for (int step = 1; row < N; ++step) {
        between(step);
        instance.ApplyFrictionGravity();
        if (step != golden[row].step)
            continue;
        EXPECT_EQ(Bits(instance.hspeed), golden[row].hspeed) << "step " << step;
        EXPECT_EQ(Bits(instance.vspeed), golden[row].vspeed) << "step " << step;
        EXPECT_EQ(Bits(instance.speed), golden[row].speed) << "step " << step;
        EXPECT_EQ(Bits(instance.direction), golden[row].direction) << "step " << step;
        ++row;
    }
}

TEST_F(MotionTest, GoldenTrajectoryGravityAndFriction)
{
    instance.friction = 0.05f;
    instance.gravity = 0.21f;
    instance.gravity_direction = 250.0f;
    instance.SetSpeed(3.0f);
    instance.SetDirection(30.0f);
    RunTrajectory(instance, kGravityAndFriction, [](int) {});
}

TEST_F(MotionTest, GoldenTrajectoryMotionAddAndFriction)
{
    instance.friction = 0.02f;
    instance.SetSpeed(1.5f);
    instance.SetDirection(-45.0f);
    RunTrajectory(instance, kMotionAddAndFriction, [this](int step) {
        if (step % 5 == 0)
            instance.AddMotion(static_cast<float>((step * 37) % 360), 0.6f);
    });
}

TEST_F(MotionTest, GoldenTrajectoryNegativeSpeedAndFriction)
{
    instance.friction = 0.0175f;
    instance.SetSpeed(-4.0f);
    instance.SetDirection(120.0f);
    RunTrajectory(instance, kNegativeSpeedAndFriction, [](int) {});
}

// No path asset exists yet (every index answers "no such path"), so every
// path an instance is told to follow stops at once.
class PathTest : public MotionTest {
protected:
    void SetUp() override { instance.SetPosition(50, 60); }
    const CPathTimelineState& Path() const { return *instance.pathTimeline; }
};

TEST_F(PathTest, UnusablePathsStopThePath)
{
    struct Case {
        int32_t path;
        float scale;
        int32_t index;
    };
    const Case cases[] = {
        {-3, 1, -3},  // negative: stored as given, nothing else
        {7, 1, -1},   // unknown
        {2, 1, -1},   // empty
        {1, -1, -1},  // negative scale
    };
    for (const Case& c : cases) {
        instance.StartPath(c.path, 4, c.scale, 0, false, 0);
        EXPECT_EQ(Path().path_index, c.index) << c.path;
        EXPECT_FALSE(instance.AdvancePath()) << c.path;
    }
    EXPECT_EQ(instance.x, 50.0f);
}

}  // namespace
