// The mixer judged by the samples it writes: each mix function, the pitch
// step, buffer ends, queues, loops, delayed starts, gain ramps and the final
// conversion.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "SoundTestSupport.h"
#include "runner/sound/ALFormat.h"
#include "runner/sound/ALu.h"
#include "runner/sound/AudioLayer.h"

namespace {

using soundtest::ConsoleCapture;
using soundtest::LayerFixture;

// Fixture whose helpers play a source on the test's device and render one block. Tests move
// sources on by calling ALu_Advance over the same frame count before they check offsets or states.
class Mixer : public LayerFixture {
protected:
    // A playing source over the bytes; the default device is mono float at
    // 48000 Hz and a source at the listener reaches it at gain 1.
    ALuint Play(ALenum format, const void* data, int bytes, bool looping = false)
    {
        const ALuint source = MakeSource();
        alSourcei(source, AL_BUFFER, MakeBuffer(format, data, bytes));
        alSourcei(source, AL_LOOPING, looping ? 1 : 0);
        alSourcePlay(source);
        return source;
    }

    std::vector<float> MixBlock(int frames)
    {
        // The -99 fill shows any sample ALu_Mix leaves unwritten, so tests that expect 0.0 after a
        // source ends show the mixer writes silence over the whole block. The size assumes float
        // output; tests on 16-bit devices call ALu_Mix with their own arrays.
        std::vector<float> out(static_cast<size_t>(frames) * device.channelCount, -99.0f);
        ALu_Mix(&device, out.data(), frames);
        return out;
    }
};

// One row per mix function: the function ALu_GetMixFunction should return, the format and channel
// count of the raw bytes, and the floats they decode to.
struct MixFunctionCase {
    const char* name;
    ALuMixFunction function;
    ALenum format;
    int channels;
    std::vector<uint8_t> bytes;
    std::vector<float> values;  // the decoded samples, frame by frame
};

std::vector<uint8_t> Bytes(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

std::vector<MixFunctionCase> MixFunctionCases()
{
    // Unsigned 8-bit samples centre on 128 and scale by 1/128: 192 gives 0.5, 64 gives -0.5 and
    // 255 gives 127/128, so full positive scale never reaches 1.
    const uint8_t mono8[] = {128, 192, 64, 255};
    // Signed 16-bit samples scale by 1/32768, so 32767 decodes to 32767/32768 and, in the stereo
    // row, -32768 decodes to exactly -1.
    const int16_t mono16[] = {0, 16384, -16384, 32767};
    const float monoFloat[] = {0.0f, 0.5f, -0.5f, 0.25f};
    const uint8_t stereo8[] = {128, 0, 192, 64, 64, 192, 255, 128};
    const int16_t stereo16[] = {0, -32768, 16384, -16384, -16384, 16384, 32767, 0};
    const float stereoFloat[] = {0.0f, -1.0f, 0.5f, -0.5f, -0.5f, 0.5f, 0.25f, 0.0f};
    return {
        {"Mono8", ALu_MixMono8, AL_FORMAT_MONO8, 1, Bytes(mono8, sizeof mono8), {0.0f, 0.5f, -0.5f, 127.0f / 128.0f}},
        {"Mono16", ALu_MixMono16, AL_FORMAT_MONO16, 1, Bytes(mono16, sizeof mono16),
         {0.0f, 0.5f, -0.5f, 32767.0f / 32768.0f}},
        {"MonoFloat", ALu_MixMonoFloat, AL_FORMAT_MONO_FLOAT32, 1, Bytes(monoFloat, sizeof monoFloat),
         {0.0f, 0.5f, -0.5f, 0.25f}},
        {"Stereo8", ALu_MixStereo8, AL_FORMAT_STEREO8, 2, Bytes(stereo8, sizeof stereo8),
         {0.0f, -1.0f, 0.5f, -0.5f, -0.5f, 0.5f, 127.0f / 128.0f, 0.0f}},
        {"Stereo16", ALu_MixStereo16, AL_FORMAT_STEREO16, 2, Bytes(stereo16, sizeof stereo16),
         {0.0f, -1.0f, 0.5f, -0.5f, -0.5f, 0.5f, 32767.0f / 32768.0f, 0.0f}},
        {"StereoFloat", ALu_MixStereoFloat, AL_FORMAT_STEREO_FLOAT32, 2, Bytes(stereoFloat, sizeof stereoFloat),
         {0.0f, -1.0f, 0.5f, -0.5f, -0.5f, 0.5f, 0.25f, 0.0f}},
    };
}

TEST_F(Mixer, EachMixFunctionInterpolatesAtHalfPitch)
{
    for (const MixFunctionCase& c : MixFunctionCases()) {
        SCOPED_TRACE(c.name);
        // The lookup is keyed by channel count and bytes per sample, not by the format enum.
        EXPECT_EQ(ALu_GetMixFunction(c.channels, ALformat_BytesPerSample(c.format)), c.function);
        const ALuint source = Play(c.format, c.bytes.data(), static_cast<int>(c.bytes.size()));
        alSourcef(source, AL_PITCH, 0.5f);
        SourceEntry* entry = Source(source);
        // Steps are fixed point, with 16384 meaning one source frame per output frame, so pitch
        // 0.5 at equal rates gives 8192.
        EXPECT_EQ(ALu_Step(entry, entry->currentBuffer, &device), 8192u);

        std::vector<float> out(16 * c.channels, -99.0f);
        // Halfway frames mix both neighbours; the last frame looks ahead at
        // itself; the frame that runs off the end is not counted.
        ASSERT_EQ(c.function(out.data(), 8, entry->currentBuffer, entry, &device), 7);
        for (int frame = 0; frame < 7; ++frame) {
            for (int ch = 0; ch < c.channels; ++ch) {
                // Even output frames land exactly on source frame frame/2. Odd ones sit halfway
                // and expect the plain average of that frame and the next, with the index held at
                // 3, the last source frame.
                const float a = c.values[(frame / 2) * c.channels + ch];
                const float b = c.values[std::min(frame / 2 + 1, 3) * c.channels + ch];
                const float expected = frame % 2 == 0 ? a : 0.5f * a + 0.5f * b;
                EXPECT_FLOAT_EQ(out[frame * c.channels + ch], expected) << "frame " << frame << " ch " << ch;
            }
        }
        EXPECT_EQ(entry->sampleOffset, 0u);  // mix functions do not move the source
    }
    // Eight-byte samples, three channels and three-byte samples have no mix function, so the
    // lookup returns null.
    EXPECT_EQ(ALu_GetMixFunction(1, 8), nullptr);
    EXPECT_EQ(ALu_GetMixFunction(3, 2), nullptr);
    EXPECT_EQ(ALu_GetMixFunction(2, 3), nullptr);
}

// Expected steps follow 16384 * pitch * doppler * bufferRate / deviceRate, truncated. For example,
// 44100 over 48000 gives 15052.8, which is stored as 15052, and 22050 over 44100 halves the step
// to 8192.
TEST_F(Mixer, StepFollowsPitchAndRates)
{
    const int16_t tone[4] = {};
    const ALuint source = Play(AL_FORMAT_MONO16, tone, sizeof tone);
    SourceEntry* entry = Source(source);
    BufferEntry* buffer = entry->currentBuffer;
    const struct {
        float pitch;
        int bufferRate;
        int deviceRate;
        float doppler;
        uint32_t step;
    } cases[] = {
        {1.0f, 48000, 48000, 1.0f, 16384},
        {2.0f, 48000, 48000, 1.0f, 32768},
        {1.0f, 22050, 44100, 1.0f, 8192},
        {1.0f, 44100, 48000, 1.0f, 15052},
        {1.0f, 48000, 48000, 2.0f, 32768},
        {1e30f, 48000, 48000, 1.0f, 1073741824u},  // absurd pitches are capped
    };
    // The 1e30 pitch is held at 1073741824, which is 2^30, or 65536 source frames per output
    // frame.
    for (const auto& c : cases) {
        entry->pitch = c.pitch;
        entry->dopplerRatio = c.doppler;
        buffer->frequency = c.bufferRate;
        device.frequency = c.deviceRate;
        EXPECT_EQ(ALu_Step(entry, buffer, &device), c.step) << c.pitch << " " << c.bufferRate;
    }
}

TEST_F(Mixer, OneFrameStepCopiesAndStopsAtTheEnd)
{
    const int16_t tone[10] = {100, -200, 300, -400, 500, -600, 700, -800, 900, -1000};
    const ALuint source = Play(AL_FORMAT_MONO16, tone, sizeof tone);
    const std::vector<float> out = MixBlock(64);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], tone[i] / 32768.0f) << i;
    // A one-frame step copies each sample unchanged after scaling by 1/32768. The tenth sample,
    // -1000, is never heard, and the rest of the block is silence.
    for (int i = 9; i < 64; ++i) EXPECT_EQ(out[i], 0.0f) << i;  // L - 1 frames are mixed

    ALu_Advance(&device, 64);
    // Once advanced past the end, the source stops, rewinds to offset 0 and keeps its buffer
    // attached. A buffer set through AL_BUFFER is not counted as processed.
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Source(source)->sampleOffset, 0u);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 0);
}

TEST_F(Mixer, QueuedBuffersPlayWithoutSeams)
{
    const float parts[3][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}};
    const ALuint source = MakeSource();
    for (const auto& part : parts) {
        const ALuint buffer = MakeBuffer(AL_FORMAT_MONO_FLOAT32, part, sizeof part);
        alSourceQueueBuffers(source, 1, &buffer);
    }
    alSourcePlay(source);
    // Blocks that end inside a buffer and on a seam.
    std::vector<float> heard = MixBlock(7);
    ALu_Advance(&device, 7);
    // Seven frames end inside the second buffer, at its third frame, and the first buffer already
    // counts as processed.
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 1);
    const std::vector<float> second = MixBlock(32);
    heard.insert(heard.end(), second.begin(), second.end());
    // The values 1 to 15 name their frames. Across both blocks the queue plays as one 15-frame
    // stream with no frame lost or doubled at either seam; only the final frame, 15, is dropped,
    // as with a single buffer.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(heard[i], static_cast<float>(i + 1)) << i;
    EXPECT_EQ(heard[14], 0.0f);

    ALu_Advance(&device, 32);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    // After running out, every buffer counts as processed but stays queued, and AL_BUFFER reads 0,
    // unlike the single-buffer source above, which kept its buffer.
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 3);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0);
}

TEST_F(Mixer, LoopsWrapEvenWhenOneStepIsLongerThanTheBuffer)
{
    const float loop[4] = {1, 2, 3, 4};
    const struct {
        float pitch;
        int framesPerStep;
    } cases[] = {{1.0f, 1}, {7.0f, 7}};
    for (const auto& c : cases) {
        const ALuint source = Play(AL_FORMAT_MONO_FLOAT32, loop, sizeof loop, true);
        alSourcef(source, AL_PITCH, c.pitch);
        const std::vector<float> out = MixBlock(10);
        // Output frame i reads loop frame (i * framesPerStep) mod 4, so at pitch 7 frame 1 is 7
        // mod 4 = 3, value 4. Unlike a non-looping source, the last frame is heard.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], loop[(i * c.framesPerStep) % 4]) << c.pitch << " " << i;
        ALu_Advance(&device, 10);
        // After ten frames the offset is 10 mod 4 = 2 at pitch 1 and 70 mod 4 = 2 at pitch 7, and
        // the source is still playing.
        EXPECT_EQ(Source(source)->sampleOffset, static_cast<uint32_t>((10 * c.framesPerStep) % 4));
        EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
        alSourceStop(source);
    }
}

TEST_F(Mixer, SourceStartedBetweenBlocksBeginsInsideTheNextOne)
{
    const float tone[64] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    ALu_SetLastMixTime(1000000);
    // 2084 microseconds after the last mix is 100.03 frames at 48000 Hz, so the delay truncates to
    // 100 frames.
    AudioLayer_SetTickTime(1000000 + 2084);  // 100 frames at 48000 Hz
    const ALuint source = Play(AL_FORMAT_MONO_FLOAT32, tone, sizeof tone);
    AudioLayer_SetTickTime(0);
    const std::vector<float> out = MixBlock(160);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    // The eight half-level frames land at 100 to 107, and frame 108 is silent.
    EXPECT_EQ(out[100], 0.5f);
    EXPECT_EQ(out[107], 0.5f);
    EXPECT_EQ(out[108], 0.0f);
    ALu_Advance(&device, 160);
    // Only 160 - 100 = 60 frames were played, so the offset moves by 60, not by the block length.
    EXPECT_EQ(Source(source)->sampleOffset, 60u);

    // Off offset 0 a source always mixes from the start of the block.
    ALu_SetLastMixTime(1000000);
    Source(source)->startTime = 1000000 + 2084;
    MixBlock(16);
    // The offset is 60 here, so the start time is ignored and no delay is recorded.
    EXPECT_EQ(Source(source)->delayedStartFrames, 0);
}

TEST_F(Mixer, GainChangesGlideAcrossTheNextBlock)
{
    std::vector<float> level(256, 0.5f);
    const ALuint source = Play(AL_FORMAT_MONO_FLOAT32, level.data(), static_cast<int>(level.size() * 4), true);
    alSourcef(source, AL_GAIN, 0.5f);  // before the first mix: the first block is flat
    std::vector<float> out = MixBlock(64);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], 0.25f) << i;
    ALu_Advance(&device, 64);

    alSourcef(source, AL_GAIN, 1.0f);
    out = MixBlock(64);
    // The gain moves linearly from 0.5 to 1 across the 64 frames. Frame 0 is still at 0.5, giving
    // 0.25; frame 32 is at 0.75, giving 0.375; and frame 63 stops short of the target.
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(out[i], 0.5f * (0.5f + 0.5f * i / 64.0f), 1e-6f) << i;
    ALu_Advance(&device, 64);
    out = MixBlock(64);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], 0.5f) << i;
}

TEST_F(Mixer, ApplyGainsRampsThenHoldsAndSkipsInaudibleGains)
{
    const float in[4] = {1, 1, 1, 1};
    const float current[2] = {0.0f, 0.0005f};
    const float target[2] = {1.0f, 0.0005f};
    float out[8] = {};
    // With these arguments, slot 0 ramps 0, then 0.5, then holds 1 from the third of four frames.
    // Slot 1, whose gain of 0.0005 neither changes nor counts as audible, stays at 0.
    ALu_ApplyGains(1, in, 2, out, current, target, 2, 0, 4);
    const float expected[8] = {0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST_F(Mixer, StereoWeights)
{
    // Each row gives device channels, source channel, device slot and the weight. A mono device
    // takes half of each channel, and stereo maps straight through. Larger layouts put left and
    // right on further slots at full weight and give half weight to some slots, such as slot 2 of
    // six. The three-channel row gives 0.
    const struct {
        int deviceChannels, sourceChannel, deviceChannel;
        float weight;
    } cases[] = {
        {1, 0, 0, 0.5f}, {1, 1, 0, 0.5f}, {2, 0, 0, 1.0f}, {2, 0, 1, 0.0f}, {2, 1, 1, 1.0f},
        {4, 0, 2, 1.0f}, {4, 1, 3, 1.0f}, {4, 1, 2, 0.0f}, {6, 0, 4, 1.0f}, {6, 1, 2, 0.5f},
        {6, 0, 3, 0.5f}, {6, 1, 4, 0.0f}, {8, 0, 6, 1.0f}, {8, 1, 7, 1.0f}, {8, 1, 6, 0.0f},
        {7, 0, 0, 1.0f}, {7, 1, 5, 1.0f}, {7, 0, 6, 0.5f}, {7, 1, 4, 0.0f}, {3, 1, 1, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ALu_StereoWeight(c.deviceChannels, c.sourceChannel, c.deviceChannel), c.weight)
            << c.deviceChannels << "/" << c.sourceChannel << "/" << c.deviceChannel;
    }
}

TEST_F(Mixer, StereoSourcesReachTheirChannels)
{
    const float frames[4] = {0.25f, -0.5f, 0.25f, -0.5f};
    UseDeviceFormat(AL_FORMAT_STEREO_FLOAT32, 48000);
    ALuint source = Play(AL_FORMAT_STEREO_FLOAT32, frames, sizeof frames);
    alSourcei(source, AL_SOURCE_DIRECT, 1);
    std::vector<float> out = MixBlock(1);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], -0.5f);
    alSourceStop(source);

    UseDeviceFormat(AL_FORMAT_MONO_FLOAT32, 48000);
    source = Play(AL_FORMAT_STEREO_FLOAT32, frames, sizeof frames);
    out = MixBlock(1);
    // On a mono device without the direct flag, each channel is weighted 0.5: 0.5 * 0.25 + 0.5 *
    // -0.5 = -0.125.
    EXPECT_EQ(out[0], -0.125f);
}

TEST_F(Mixer, SixteenBitOutputClampsAndRounds)
{
    const float samples[4] = {1.5f, -1.5f, 0.5f, -0.25f};
    UseDeviceFormat(AL_FORMAT_STEREO16, 48000);
    const ALuint source = Play(AL_FORMAT_MONO_FLOAT32, samples, sizeof samples);
    alSourcei(source, AL_SOURCE_DIRECT, 1);
    int16_t out[8];
    std::memset(out, 0x55, sizeof out);
    ALu_Mix(&device, out, 4);
    // 1.5 clamps to 32767 and -1.5 to -32768, and 0.5 scales to 16384. The last frame, -0.25, is
    // never mixed, so frame 3 is silence.
    const int16_t expected[8] = {32767, 32767, -32768, -32768, 16384, 16384, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST_F(Mixer, NaNSamplesBecomeSilenceInSixteenBitOutput)
{
    const float samples[3] = {NAN, 0.5f, 0.5f};
    UseDeviceFormat(AL_FORMAT_MONO16, 48000);
    Play(AL_FORMAT_MONO_FLOAT32, samples, sizeof samples);
    int16_t out[2] = {7, 7};
    ALu_Mix(&device, out, 2);
    EXPECT_EQ(out[0], 0);
}

TEST_F(Mixer, SourcesOutsideTheDeviceMaskAreSilentButKeepTime)
{
    const float tone[32] = {1, 1, 1, 1, 1, 1, 1, 1};
    alContextPlayMask(2);
    const ALuint source = Play(AL_FORMAT_MONO_FLOAT32, tone, sizeof tone);
    const std::vector<float> out = MixBlock(8);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    ALu_Advance(&device, 8);
    // Though nothing was heard, the source advanced by the full eight frames.
    EXPECT_EQ(Source(source)->sampleOffset, 8u);
}

TEST_F(Mixer, OffsetsPastTheEndAndEmptyBuffersAreNeverRead)
{
    const float tone[4] = {1, 2, 3, 4};
    const ALuint past = Play(AL_FORMAT_MONO_FLOAT32, tone, sizeof tone);
    alSourcef(past, AL_SAMPLE_OFFSET, 1000.0f);
    const ALuint looped = Play(AL_FORMAT_MONO_FLOAT32, tone, sizeof tone, true);
    // Looping wraps offset 1001 to 1001 mod 4 = 1, so the output starts on value 2, while the
    // non-looping source past its end adds nothing.
    alSourcef(looped, AL_SAMPLE_OFFSET, 1001.0f);
    ALuint empty = 0;
    alGenBuffers(1, &empty);
    const ALuint hollow = MakeSource();
    alSourcei(hollow, AL_BUFFER, empty);
    alSourcei(hollow, AL_LOOPING, 1);
    alSourcePlay(hollow);

    const std::vector<float> out = MixBlock(2);
    EXPECT_EQ(out[0], 2.0f);  // only the looping source, wrapped to frame 1
    EXPECT_EQ(out[1], 3.0f);
    ALu_Advance(&device, 2);
    EXPECT_EQ(SourceInt(past, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(SourceInt(hollow, AL_SOURCE_STATE), AL_STOPPED);
    // Two frames on from 1 leaves the looping source at 3; the other two sources have stopped.
    EXPECT_EQ(Source(looped)->sampleOffset, 3u);
}

TEST_F(Mixer, FormatsWithoutAMixFunctionAreReportedAndStillAdvance)
{
    ConsoleCapture console;
    const double samples[4] = {1, 1, 1, 1};
    const ALuint source = Play(AL_FORMAT_MONO_DOUBLE_EXT, samples, sizeof samples);
    const std::vector<float> out = MixBlock(2);
    EXPECT_EQ(out[0], 0.0f);
    // Doubles are 8 bytes per sample, a width ALu_GetMixFunction rejects. The source stays silent
    // but still advances by both frames.
    EXPECT_EQ(console.Main(), "no mixing function for 1 source channels 8 source bytes\n");
    ALu_Advance(&device, 2);
    EXPECT_EQ(Source(source)->sampleOffset, 2u);
}

}  // namespace
