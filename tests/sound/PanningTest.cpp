// Per-source gains and doppler ratios, and the speaker tables they read.
#include <cmath>

#include "SoundTestSupport.h"

namespace {

using soundtest::ConsoleCapture;
using soundtest::LayerFixture;

// The gain each stereo slot gets for a source straight ahead or at the listener.
constexpr float kHalfRoot2 = 0.70710678f;

class Panning : public LayerFixture {
protected:
    void SetUp() override
    {
        LayerFixture::SetUp();
        source = Source(MakeSource());
    }

    void Gains(float gain = 1.0f) { ALu_ComputeSourceGains(source, context, &device, gain, out); }

    SourceEntry* source = nullptr;
    // Slots 0 to 8 receive per-speaker gains and slot 9 the doppler ratio, which is 1 when there
    // is no pitch shift.
    float out[10] = {};
};

TEST_F(Panning, StereoDirections)
{
    UseDeviceFormat(AL_FORMAT_STEREO_FLOAT32, 48000);
    const float g10 = 0.1f;  // inverse distance, reference 1, at distance 10
    const struct {
        const char* where;
        ALvector position;
        float left, right;
    } cases[] = {
        {"ahead", {0, 0, -10}, kHalfRoot2 * g10, kHalfRoot2 * g10},
        {"right", {10, 0, 0}, 0.0f, g10},
        {"left", {-10, 0, 0}, g10, 0.0f},
        {"at the listener", {0, 0, 0}, kHalfRoot2, kHalfRoot2},
        {"above", {0, 10, 0}, kHalfRoot2 * g10, kHalfRoot2 * g10},
    };
    // Ahead and above split the gain equally, at kHalfRoot2 each. To one side, all of it goes to
    // that slot. At the listener, nothing is lost to distance.
    for (const auto& c : cases) {
        source->position = c.position;
        Gains();
        EXPECT_NEAR(out[0], c.left, 1e-6f) << c.where;
        EXPECT_NEAR(out[1], c.right, 1e-6f) << c.where;
        EXPECT_EQ(out[2], 0.0f) << c.where;
        EXPECT_EQ(out[9], 1.0f) << c.where;
    }
}

TEST_F(Panning, ListenerOrientationTurnsTheScene)
{
    UseDeviceFormat(AL_FORMAT_STEREO_FLOAT32, 48000);
    const float orientation[6] = {1, 0, 0, 0, 1, 0};  // facing +x: +z is on the right
    alListenerfv(AL_ORIENTATION, orientation);
    alListener3f(AL_POSITION, 100, 0, 0);
    source->position = ALvector{100, 0, 5};
    Gains();
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    // The source is 5 units to the right, so the right slot gets 1/5 = 0.2 under the
    // inverse-distance default with reference 1.
    EXPECT_NEAR(out[1], 0.2f, 1e-6f);

    // A relative source ignores where the listener is and faces.
    source->relative = true;
    source->position = ALvector{-5, 0, 0};
    alListener3f(AL_VELOCITY, 100, 0, 0);
    // A listener velocity of 100 leaves the relative source's doppler ratio at 1.
    Gains();
    EXPECT_NEAR(out[0], 0.2f, 1e-6f);
    EXPECT_NEAR(out[1], 0.0f, 1e-6f);
    EXPECT_EQ(out[9], 1.0f);
}

TEST_F(Panning, DistanceModels)
{
    // On a mono device every slot gets the whole source gain.
    const struct {
        // Inverse clamped, reference 100, at 200 gives 100 / (100 + 100) = 0.5. At 100000 it gives
        // 0.001, and beyond the maximum it stays 0.001; below the reference it stays 1. Unclamped
        // inverse at 500 gives 100 / 500 = 0.2.
        ALint model;
        float reference, maxDistance, rolloff, distance, gain;
    } cases[] = {
        {AL_INVERSE_DISTANCE_CLAMPED, 100, 100000, 1, 50, 1.0f},
        {AL_INVERSE_DISTANCE_CLAMPED, 100, 100000, 1, 200, 0.5f},
        {AL_INVERSE_DISTANCE_CLAMPED, 100, 100000, 1, 100000, 0.001f},
        {AL_INVERSE_DISTANCE_CLAMPED, 100, 100000, 1, 500000, 0.001f},
        {AL_INVERSE_DISTANCE_CLAMPED, 100, 50, 1, 500, 1.0f},
        {AL_INVERSE_DISTANCE, 100, 50, 1, 500, 0.2f},
        {AL_INVERSE_DISTANCE, 0, 50, 1, 500, 1.0f},
        {AL_LINEAR_DISTANCE, 10, 10, 1, 500, 1.0f},
        {AL_LINEAR_DISTANCE, 0, 10, 1, 5, 0.5f},
        {AL_LINEAR_DISTANCE, 0, 10, 1, 50, 0.0f},
        {AL_LINEAR_DISTANCE_CLAMPED, 2, 10, 1, 1, 1.0f},
        {AL_EXPONENT_DISTANCE, 2, 10, 1, 4, 0.5f},
        {AL_EXPONENT_DISTANCE_CLAMPED, 2, 10, 2, 40, 0.04f},
        {AL_NONE, 1, 10, 1, 40, 1.0f},
        {0x1234, 1, 10, 1, 40, 1.0f},
    };
    // Linear with reference 0 and maximum 10 gives 1 - 5 / 10 = 0.5 at 5 and floors at 0 at 50.
    // Exponent with reference 2 at 4 gives (4 / 2)^-1 = 0.5, and the clamped model at 40 uses 10,
    // giving (10 / 2)^-2 = 0.04. AL_NONE and the unknown model give 1.
    for (const auto& c : cases) {
        source->distanceModel = c.model;
        source->referenceDistance = c.reference;
        source->maxDistance = c.maxDistance;
        source->rolloffFactor = c.rolloff;
        source->position = ALvector{0, 0, -c.distance};
        Gains();
        EXPECT_NEAR(out[0], c.gain, 1e-6f) << std::hex << c.model << std::dec << " at " << c.distance;
    }
}

TEST_F(Panning, ConesAndGainLimits)
{
    source->position = ALvector{0, 0, -1};
    source->coneInnerAngle = 60;
    source->coneOuterAngle = 120;
    source->coneOuterGain = 0.2f;
    const struct {
        ALvector direction;
        float gain;
    } cases[] = {
        {{0, 0, 1}, 1.0f},   // towards the listener
        {{1, 0, 0}, 0.6f},   // 90 degrees: halfway through the cone edge
        {{0, 0, -3}, 0.2f},  // away
        {{0, 0, 0}, 0.6f},   // no direction counts as 90 degrees
    };
    // At 90 degrees off the direction, the gain lies halfway from 1 to the outer gain: 1 + (0.2 -
    // 1) * 0.5 = 0.6. An unnormalised direction behaves like a unit one.
    for (const auto& c : cases) {
        source->direction = c.direction;
        Gains();
        EXPECT_NEAR(out[0], c.gain, 1e-6f) << c.direction.x << "," << c.direction.z;
    }
    source->direction = ALvector{};
    source->coneInnerAngle = source->coneOuterAngle = 90;  // an edge of no width
    Gains();
    EXPECT_EQ(out[0], 1.0f);

    source->minGain = 0.8f;
    source->maxGain = 0.3f;
    // Source gain 0.5 is clamped to the maximum 0.3 and then raised to the minimum 0.8.
    Gains(0.5f);
    EXPECT_FLOAT_EQ(out[0], 0.8f);  // the minimum wins over the maximum
    alListenerf(AL_GAIN, 0.5f);
    Gains(0.5f);
    // Listener gain applies after the clamp: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(out[0], 0.4f);
}

TEST_F(Panning, DopplerRatio)
{
    source->position = ALvector{0, 0, -100};
    source->velocity = ALvector{0, 0, 171.65f};  // towards the listener, half the speed of sound
    Gains();
    // With a speed of sound of 343.3, a source closing at half of it gives 343.3 / (343.3 -
    // 171.65) = 2.
    EXPECT_NEAR(out[9], 2.0f, 1e-5f);
    source->velocity = ALvector{0, 0, 100000.0f};  // beyond the speed of sound: held just below it
    Gains();
    EXPECT_NEAR(out[9], 343.3f, 0.05f);
    source->dopplerFactor = 0.0f;
    Gains();
    // A doppler factor of 0 turns the shift off.
    EXPECT_EQ(out[9], 1.0f);

    source->dopplerFactor = 1.0f;
    source->direct = true;
    source->position = ALvector{50, 0, 0};
    Gains(0.5f);
    EXPECT_EQ(out[9], 1.0f);
    // A direct source keeps ratio 1 but is still attenuated by distance: 0.5 times 1/50 at 50
    // units.
    EXPECT_FLOAT_EQ(out[0], 0.5f * (1.0f / 50.0f));
}

TEST_F(Panning, PositionsThatAreNotNumbersGiveSilenceAndNoPitchChange)
{
    UseDeviceFormat(AL_FORMAT_STEREO_FLOAT32, 48000);
    source->position = ALvector{NAN, 0, 0};
    source->velocity = ALvector{0, 0, NAN};
    Gains();
    // A NaN position and velocity must not leak NaN into any gain slot.
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(std::isfinite(out[i])) << i;
    EXPECT_EQ(out[9], 1.0f);
}

TEST_F(Panning, SurroundDevicesAndTheLowFrequencySlot)
{
    UseDeviceFormat(AL_FORMAT_51CHN16, 48000);
    EXPECT_EQ(device.channelCount, 6);
    const int outputOrder[6] = {ALChannel_FrontLeft, ALChannel_FrontRight, ALChannel_FrontCenter,
                                ALChannel_LFE,       ALChannel_BackLeft,   ALChannel_BackRight};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(device.channelMap[i], outputOrder[i]) << i;
    // Panning entry 0, straight ahead, puts the whole gain on the front centre speaker.
    for (int c = 0; c < 9; ++c) EXPECT_NEAR(device.panningTable[0][c], c == ALChannel_FrontCenter ? 1.0f : 0.0f, 1e-6f);

    source->position = ALvector{0, 0, -10};
    Gains();
    const float expected[6] = {0, 0, 0.1f, 0.1f, 0, 0};
    // A source 10 units ahead gives 0.1 on front centre, and the low-frequency slot 3 also gets
    // 0.1.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;

    UseDeviceFormat(AL_FORMAT_QUAD32, 48000);
    const int quadOrder[4] = {ALChannel_BackLeft, ALChannel_FrontLeft, ALChannel_FrontRight, ALChannel_BackRight};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(device.channelMap[i], quadOrder[i]) << i;
    UseDeviceFormat(AL_FORMAT_71CHN32, 48000);
    EXPECT_EQ(device.channelCount, 8);
    EXPECT_EQ(device.channelMap[6], ALChannel_BackLeft);
    UseDeviceFormat(AL_FORMAT_61CHN32, 48000);
    EXPECT_EQ(device.channelCount, 7);
    // Panning index 256 is straight behind, where the 6.1 layout's back centre takes all of the
    // gain.
    EXPECT_NEAR(device.panningTable[256][ALChannel_BackCenter], 1.0f, 1e-6f);  // straight behind
}

TEST_F(Panning, PanIndexAngles)
{
    const float pi = 3.14159265f;
    const struct {
        int index;
        float angle;
    } cases[] = {{0, 0.0f}, {64, pi / 4}, {128, pi / 2}, {256, -pi}, {384, -pi / 2}, {448, -pi / 4}};
    // There are 128 indices per quarter turn from straight ahead. From 256 on, the angle is
    // negative: 256 is -pi and 448 is -pi/4.
    for (const auto& c : cases) EXPECT_NEAR(ALu_PanIndexToAngle(c.index), c.angle, 1e-6f) << c.index;
}

TEST_F(Panning, LayoutTextMovesAndReordersSpeakers)
{
    const float degree = 3.14159265f / 180;
    const struct {
        const char* text;
        int channels[2];
        float degrees[2];
        const char* console;
    } cases[] = {
        {"fl = 60,, fr=-60 ,bogus=3, fc=200,=5, noequals",
         {ALChannel_FrontRight, ALChannel_FrontLeft},
         {-60, 60},
         "Unknown speaker for layout: \"bogus\"\n"
         "Invalid angle for speaker \"fc\": 200\n"},
        // Blanks are skipped after a comma only, not before the first name.
        {" fl=60", {ALChannel_FrontLeft, ALChannel_FrontRight}, {-90, 90}, "Unknown speaker for layout: \" fl\"\n"},
        {",, fl=60", {ALChannel_FrontLeft, ALChannel_FrontRight}, {60, 90}, ""},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        // Each case starts from the same two-speaker layout, given in radians.
        float angles[2] = {-90 * degree, 90 * degree};
        int channels[2] = {ALChannel_FrontLeft, ALChannel_FrontRight};
        // Entries are name=degrees pairs separated by commas. Empty entries and ones with no name
        // or no '=' are skipped silently, while unknown names and an angle of 200 are reported. In
        // these cases the slots end sorted by ascending angle, so fl=60, fr=-60 swaps them.
        ALCdevice_ApplyLayout(c.text, "layout", angles, channels, 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(channels[i], c.channels[i]) << c.text << " " << i;
            EXPECT_NEAR(angles[i], c.degrees[i] * degree, 1e-6f) << c.text << " " << i;
        }
        EXPECT_EQ(console.Main(), c.console) << c.text;
    }
}

}  // namespace
