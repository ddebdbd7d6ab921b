// Output and capture devices: format choice, the ring buffer, capture
// conversion, and whole runs on the silent device and on SDL's dummy and
// disk drivers (the disk driver records what the mixer sent).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SoundTestSupport.h"
#include "runner/core/Thread.h"
#include "runner/sound/ALC.h"
#include "runner/sound/ALFormat.h"
#include "runner/sound/AudioLayer.h"
#include "runner/sound/device/CaptureConversion.h"
#include "runner/sound/device/NullDevice.h"
#include "runner/sound/device/OutputDevice.h"
#include "runner/sound/device/RingBuffer.h"
#include "runner/sound/device/SDLOutputDevice.h"

namespace {

using soundtest::ConsoleCapture;

// Polls a condition that another thread makes true; false if it never does.
bool Eventually(const std::function<bool()>& condition)
{
    // Checks up to 1000 times with 10 ms sleeps, about ten seconds in all, then checks once more
    // so a change during the last sleep still counts.
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    // Saves whether the variable existed and its old text before overwriting it, so the destructor
    // can tell a value to restore from a variable to remove.
    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old != nullptr, old != nullptr ? old : ""});
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        // Restores in reverse order, so if one name was set twice, the value saved first (the one
        // from before the test) is the one left in place.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->had)
                setenv(it->name, it->value.c_str(), 1);
            else
                unsetenv(it->name);
        }
    }

private:
    // name keeps the caller's pointer rather than a copy, so the text must outlive this object;
    // string literals do.
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

// Builds a file name under TMPDIR, or /tmp when it is unset, with the process id in it so separate
// test processes do not share a file.
std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/runner_sound_" + std::to_string(getpid()) + "_" + name;
}

// The device behind the current context, used after AudioLayer_Open to reach whichever device the
// layer chose.
ALCdevice_struct* OpenDevice()
{
    return ALCcontext_GetDevice(ALCcontext_GetCurrent());
}

// A playing source over the buffer, heard on every channel at gain 1.
ALuint PlayDirect(ALenum format, const void* data, int bytes, int frequency = 48000)
{
    // The buffer gets the caller's frequency, 48000 by default, so its length in seconds is bytes
    // divided by frame size and rate; the source comes back already playing.
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, format, data, bytes, frequency);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, buffer);
    alSourcei(source, AL_SOURCE_DIRECT, 1);
    alSourcePlay(source);
    return source;
}

ALint State(ALuint source)
{
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// 32-bit float mixes map by channel count, and a count with no layout (3, or 5 for 16-bit) falls
// back to mono; 24-bit integer mixes map to stereo float whatever the count.
TEST(DeviceFormat, MixFormatsMapToLayerFormats)
{
    const struct {
        bool isFloat;
        int bits, channels;
        ALenum format;
    } cases[] = {
        {true, 32, 2, AL_FORMAT_STEREO_FLOAT32}, {true, 32, 4, AL_FORMAT_QUAD32},
        {true, 32, 6, AL_FORMAT_51CHN32},        {true, 32, 7, AL_FORMAT_61CHN32},
        {true, 32, 8, AL_FORMAT_71CHN32},        {true, 32, 1, AL_FORMAT_MONO_FLOAT32},
        {true, 32, 3, AL_FORMAT_MONO_FLOAT32},   {false, 16, 2, AL_FORMAT_STEREO16},
        {false, 16, 6, AL_FORMAT_51CHN16},       {false, 16, 5, AL_FORMAT_MONO16},
        {false, 8, 8, AL_FORMAT_71CHN8},         {false, 8, 1, AL_FORMAT_MONO8},
        {false, 24, 2, AL_FORMAT_STEREO_FLOAT32}, {false, 24, 8, AL_FORMAT_STEREO_FLOAT32},
    };
    // The streamed bits/channels pair names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(ALCdevice_FormatFromMix(c.isFloat, c.bits, c.channels), c.format) << c.bits << "/" << c.channels;
}

// slotSource[i] names the mixer channel that goes into SDL's slot i; for quad, SDL slot 0 takes
// mixer channel 1 because the mixer puts back left first.
TEST(DeviceFormat, MixerSlotsAreReorderedIntoSdlSpeakerOrder)
{
    const struct {
        ALenum format;
        bool moves;
        int slotSource[8];
    } cases[] = {
        {AL_FORMAT_STEREO_FLOAT32, false, {0, 1}},
        {AL_FORMAT_QUAD32, true, {1, 2, 0, 3}},               // mixer: BL FL FR BR
        {AL_FORMAT_51CHN32, false, {0, 1, 2, 3, 4, 5}},
        {AL_FORMAT_61CHN32, true, {0, 1, 2, 3, 6, 4, 5}},     // mixer: ... SL SR BC
        {AL_FORMAT_71CHN32, true, {0, 1, 2, 3, 6, 7, 4, 5}},  // mixer: ... SL SR BL BR
    };
    for (const auto& c : cases) {
        // Only the format is set; the test then relies on ALCdevice_SetupPanning to fill
        // channelMap and channelCount from it.
        ALCdevice_struct device;
        device.format = c.format;
        ALCdevice_SetupPanning(&device);
        int slotSource[8] = {};
        // The return value says whether any slot differs from identity; stereo and 5.1 expect
        // false.
        EXPECT_EQ(ALCdevice_MapPlatformSlots(device.channelMap, device.channelCount, slotSource), c.moves)
            << std::hex << c.format;
        for (int i = 0; i < device.channelCount; ++i) EXPECT_EQ(slotSource[i], c.slotSource[i]) << i;
    }
}

TEST(DeviceRingBuffer, KeepsOneByteFreeAndWrapsAround)
{
    // A 64-byte ring holds at most 63 bytes, so a full ring and an empty one differ.
    RingBuffer ring(64);
    uint8_t bytes[100];
    for (int i = 0; i < 100; ++i) bytes[i] = static_cast<uint8_t>(i);
    uint8_t out[100] = {};
    EXPECT_EQ(ring.Write(bytes, 30), 30);
    EXPECT_EQ(ring.Read(out, 20), 20);
    EXPECT_EQ(ring.Available(), 10);
    // Ten bytes are held, so only 63 - 10 = 53 of the 100 fit, and the write wraps past the end of
    // the 64-byte storage.
    EXPECT_EQ(ring.Write(bytes, 100), 53);
    EXPECT_EQ(ring.Available(), 63);
    EXPECT_EQ(ring.Read(out, 100), 63);
    // Reads come out in write order across the wrap: the leftover bytes 20..29 first, then the
    // first 53 bytes of the second write.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], 20 + i) << i;
    for (int i = 0; i < 53; ++i) EXPECT_EQ(out[10 + i], i) << i;
    EXPECT_EQ(ring.Available(), 0);
}

TEST(DeviceRingBuffer, WholeUnitWritesNeverSplitASample)
{
    RingBuffer ring(64);
    const int16_t samples[40] = {1, 2, 3};
    // The third argument is a unit size and writes stop at whole units: 63 free bytes take 31
    // two-byte samples, 62 bytes, and the one byte left takes no more, so the next write gives 0.
    EXPECT_EQ(ring.Write(samples, 80, 2), 62);  // 63 bytes free: one would split a sample
    EXPECT_EQ(ring.Write(samples, 2, 2), 0);
    int16_t out[31] = {};
    EXPECT_EQ(ring.Read(out, 62), 62);
    // The third sample arrives as 3, so no sample was shifted by half a unit.
    EXPECT_EQ(out[2], 3);
}

TEST(DeviceCapture, PacketsBecomeSixteenKilohertzMono)
{
    // Output is 16-bit mono at 16000 Hz; the source rate sets the step between input frames, 48000
    // / 16000 = 3.
    std::vector<float> mono(480);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<float>(i) / 1000.0f;
    int16_t out[kCaptureAreaSamples];
    // 48000 Hz: every third frame.
    ASSERT_EQ(ALCdevice_ConvertCapture(mono.data(), 480, 1, 32, 48000, out), 160);
    // Floats are scaled by 32767 and truncated by the cast: frame 3 is 0.003, giving 98.
    for (int i = 0; i < 160; ++i) EXPECT_EQ(out[i], static_cast<int16_t>(mono[3 * i] * 32767.0f)) << i;
    // 16000 Hz: every frame.
    EXPECT_EQ(ALCdevice_ConvertCapture(mono.data(), 160, 1, 32, 16000, out), 160);
    EXPECT_EQ(out[159], static_cast<int16_t>(0.159f * 32767.0f));

    // Stereo frames are averaged after scaling: (16383.5 - 8191.75) / 2 = 4095.875, truncated to
    // 4095; the second frame, 2 and 3, averages far above full scale.
    const float stereo[4] = {0.5f, -0.25f, 2.0f, 3.0f};
    EXPECT_EQ(ALCdevice_ConvertCapture(stereo, 2, 2, 32, 16000, out), 2);
    EXPECT_EQ(out[0], static_cast<int16_t>((0.5f * 32767.0f + -0.25f * 32767.0f) * 0.5f));
    EXPECT_EQ(out[1], 32767);  // beyond full scale: clamped, not wrapped

    // 16-bit mono at 16000 Hz passes through unchanged.
    const int16_t pcm[3] = {5, -6, 7};
    EXPECT_EQ(ALCdevice_ConvertCapture(pcm, 3, 1, 16, 16000, out), 3);
    EXPECT_EQ(out[1], -6);

    ConsoleCapture console;
    // out[0] is primed with 99 so writing silence for the unsupported layout can be seen; the
    // frame count is still reported and one line goes to the main console.
    out[0] = 99;
    EXPECT_EQ(ALCdevice_ConvertCapture(pcm, 3, 3, 8, 16000, out), 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(console.Main(), "Unhandled input format : 3 channels, 8 bits per sample\n");
}

TEST(DeviceCapture, LargePacketsAreConvertedInPiecesThatFit)
{
    // At 8000 Hz each input frame gives two samples: a piece may take 1024.
    EXPECT_EQ(ALCdevice_CaptureChunkFrames(1, 32, 8000), 1024);
    EXPECT_EQ(ALCdevice_CaptureChunkFrames(1, 32, 48000), 2048);
    EXPECT_EQ(ALCdevice_CaptureChunkFrames(2, 32, 48000), 1024);
    std::vector<float> packet(4096, 0.25f);
    int16_t out[kCaptureAreaSamples];
    // 4096 frames at 8000 Hz would make 8192 samples; the result stops at kCaptureAreaSamples, the
    // size of out.
    EXPECT_EQ(ALCdevice_ConvertCapture(packet.data(), 4096, 1, 32, 8000, out), kCaptureAreaSamples);
}

TEST(DeviceNull, MixesInStepWithTheClock)
{
    // Drives the silent device by hand: panning, context, then its mix thread; the 1600-frame
    // buffer, a thirtieth of a second at 48000 Hz, only reaches AL_STOPPED while the thread keeps
    // mixing.
    ALCdevice_null device;
    ALCdevice_SetupPanning(&device);
    ALCcontext* context = ALCcontext_Create(&device);
    ALCcontext_MakeCurrent(context);
    std::vector<int16_t> block(1600 * 2, 1000);
    const ALuint source = PlayDirect(AL_FORMAT_STEREO16, block.data(), static_cast<int>(block.size() * 2));
    device.StartMixThread();
    EXPECT_TRUE(Eventually([&] { return State(source) == AL_STOPPED; }));
    // The thread is stopped and joined before the context is released and destroyed, so the
    // context is not destroyed under a running mix.
    device.StopMixThread();
    device.thread->Join();
    ALCcontext_MakeCurrent(nullptr);
    ALCcontext_Destroy(context);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(DeviceLayer, OpensOnceAndChecksItsArguments)
{
    // Close before any open reports false; the count and string pointers must come together, and
    // one without the other is refused.
    EXPECT_FALSE(AudioLayer_Close());
    const int count = 0;
    const char* empty = "";
    EXPECT_FALSE(AudioLayer_Open(&count, nullptr));
    EXPECT_FALSE(AudioLayer_Open(nullptr, &empty));
    ASSERT_TRUE(AudioLayer_Open(&count, &empty));
    // A second open while one is live fails, even with both pointers null, which other runs
    // accept.
    EXPECT_FALSE(AudioLayer_Open(nullptr, nullptr));
    EXPECT_STREQ(alcGetString(OpenDevice(), ALC_DEVICE_SPECIFIER), "VUDeziRO Device");
    // Without a device the specifier query answers null.
    EXPECT_EQ(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    {
        ConsoleCapture console;
        // samples starts at -1 so the capture-samples query is seen to write 0.
        ALint samples = -1;
        alcGetIntegerv(OpenDevice(), ALC_DEVICE_SPECIFIER, 1, &samples);
        EXPECT_EQ(alcGetString(OpenDevice(), 0x1007 /* frequency: not supported */), nullptr);
        EXPECT_EQ(alcGetString(OpenDevice(), ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
        alcGetIntegerv(OpenDevice(), ALC_CAPTURE_SAMPLES, 1, &samples);
        EXPECT_EQ(samples, 0);  // an output device has nothing captured
        // Each unsupported query logs one line to the main console, in call order.
        EXPECT_EQ(console.Main(),
                  "VUDeziRo alcGetIntegerv currently does not support parameter 4101\n"
                  "VUDeziRo alcGetIntegerv currently does not support parameter 4103\n"
                  "VUDeziRo alcGetString currently does not support getting the name of a device\n");
    }
    EXPECT_TRUE(AudioLayer_Close());
    // Closing also clears the current context, and a second close reports false.
    EXPECT_EQ(ALCcontext_GetCurrent(), nullptr);
    EXPECT_FALSE(AudioLayer_Close());
}

TEST(DeviceLayer, WithoutAPlatformDeviceSoundGoesOnSilently)
{
    ScopedEnvironment environment;
    // An unknown SDL driver makes the layer fall back to the null device at 16-bit stereo 48000
    // Hz, noting it on the output console while Open still succeeds.
    environment.Set("SDL_AUDIODRIVER", "no_such_driver");
    ConsoleCapture console;
    ASSERT_TRUE(AudioLayer_Open(nullptr, nullptr));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    ALCdevice_struct* device = OpenDevice();
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr);
    EXPECT_EQ(device->format, AL_FORMAT_STEREO16);
    EXPECT_EQ(device->frequency, 48000);
    EXPECT_EQ(console.Output(), "Could not initialize audio output device.  Falling back to use dummy output.\n");

    // 1600 mono frames must still play to their end, so the fallback device keeps mixing.
    std::vector<int16_t> block(1600, 100);
    const ALuint source = PlayDirect(AL_FORMAT_MONO16, block.data(), 3200);
    EXPECT_TRUE(Eventually([&] { return State(source) == AL_STOPPED; }));
    EXPECT_TRUE(AudioLayer_Close());
}

TEST(DeviceLayer, SdlDeviceMixesAndFallsBackWhenItIsLost)
{
    ScopedEnvironment environment;
    // With SDL's dummy driver the layer gets an SDL device mixing 4-byte samples.
    environment.Set("SDL_AUDIODRIVER", "dummy");
    ConsoleCapture console;
    ASSERT_TRUE(AudioLayer_Open(nullptr, nullptr));
    auto* device = dynamic_cast<ALCdevice_sdl*>(OpenDevice());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(ALformat_BytesPerSample(device->format), 4);
    EXPECT_GT(device->frequency, 0);

    std::vector<int16_t> tone(2400, 300);
    ALuint source = PlayDirect(AL_FORMAT_MONO16, tone.data(), 4800);
    EXPECT_TRUE(Eventually([&] { return State(source) == AL_STOPPED; }));
    EXPECT_EQ(console.Output(), "");

    // A removal event built for this device's id and marked as output, iscapture 0.
    SDL_Event removed;
    SDL_zero(removed);
    removed.type = SDL_AUDIODEVICEREMOVED;
    removed.adevice.which = device->DeviceId();
    removed.adevice.iscapture = 0;
    SDL_PushEvent(&removed);
    // Removing the event from the queue straight after the push leaves only code that sees events
    // as they are pushed able to react to it.
    SDL_FlushEvent(SDL_AUDIODEVICEREMOVED);
    // After the loss the same object turns silent: id 0, 16-bit stereo, and the same fallback line
    // as the start-up path.
    ASSERT_TRUE(Eventually([&] { return device->IsSilent(); }));
    EXPECT_EQ(device->DeviceId(), 0u);
    EXPECT_EQ(device->format, AL_FORMAT_STEREO16);
    EXPECT_EQ(console.Output(), "Could not initialize audio output device.  Falling back to use dummy output.\n");

    // The silent object keeps mixing, so a new source still plays to its end.
    source = PlayDirect(AL_FORMAT_MONO16, tone.data(), 4800);
    EXPECT_TRUE(Eventually([&] { return State(source) == AL_STOPPED; }));
    EXPECT_TRUE(AudioLayer_Close());
}

TEST(DeviceLayer, DiskDriverRecordsExactlyWhatWasMixed)
{
    const std::string path = TempPath("out.raw");
    ScopedEnvironment environment;
    // SDL's disk driver writes each buffer it pulls to SDL_DISKAUDIOFILE, so the file holds the
    // mixer's 4-byte floats, one per channel per frame.
    environment.Set("SDL_AUDIODRIVER", "disk");
    environment.Set("SDL_DISKAUDIOFILE", path);
    ASSERT_TRUE(AudioLayer_Open(nullptr, nullptr));
    ALCdevice_struct* device = OpenDevice();
    ASSERT_NE(dynamic_cast<ALCdevice_sdl*>(device), nullptr);
    const int channels = device->channelCount;
    ASSERT_EQ(ALformat_BytesPerSample(device->format), 4);

    std::vector<int16_t> tone(2400);
    // Values run from 1 to 2000 and never hit 0, so the first nonzero float in the file marks the
    // tone's first frame.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(1 + (i * 37) % 2000);
    const ALuint source = PlayDirect(AL_FORMAT_MONO16, tone.data(), static_cast<int>(tone.size() * 2), device->frequency);
    ASSERT_TRUE(Eventually([&] { return State(source) == AL_STOPPED; }));
    ASSERT_TRUE(AudioLayer_Close());

    std::ifstream file(path, std::ios::binary);
    std::vector<float> recorded;
    float value;
    while (file.read(reinterpret_cast<char*>(&value), sizeof value)) recorded.push_back(value);
    std::remove(path.c_str());
    // Leading zero floats are what was mixed before the source started; their count must be a
    // whole number of frames.
    size_t first = 0;
    while (first < recorded.size() && recorded[first] == 0.0f) ++first;
    const size_t frame = first / channels;
    ASSERT_EQ(first % channels, 0u);
    // The file must hold the whole tone after its first frame.
    ASSERT_GE(recorded.size() / channels, frame + tone.size());
    for (size_t i = 0; i < tone.size(); ++i) {
        // The last frame runs off the end of the data and is not mixed.
        const float expected = i + 1 < tone.size() ? tone[i] / 32768.0f : 0.0f;
        // A direct source at gain 1 lands unchanged on every channel: tone[1] = 38 is expected as
        // 38 / 32768 in each.
        for (int c = 0; c < channels; ++c)
            ASSERT_EQ(recorded[(frame + i) * channels + c], expected) << "frame " << i << " channel " << c;
    }
}

TEST(DeviceCaptureDisk, RecordsIntoTheRingBuffer)
{
    // One second of constant 0.5 floats, 16000 samples, for the disk driver to read through
    // SDL_DISKAUDIOFILEIN.
    const std::string path = TempPath("in.raw");
    {
        std::ofstream file(path, std::ios::binary);
        const float level = 0.5f;
        for (int i = 0; i < 16000; ++i) file.write(reinterpret_cast<const char*>(&level), sizeof level);
    }
    ScopedEnvironment environment;
    environment.Set("SDL_AUDIODRIVER", "disk");
    environment.Set("SDL_DISKAUDIOFILEIN", path);
    ConsoleCapture console;

    // An unknown name fails with null and a log line; the real name comes from the capture
    // specifier list.
    EXPECT_EQ(alcCaptureOpenDevice("nothing like it", 16000, AL_FORMAT_MONO16, 32000), nullptr);
    EXPECT_EQ(console.Main(), "could not find device nothing like it\n");
    const char* names = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(names[0], '\0');
    ALCdevice* capture = alcCaptureOpenDevice(names, 16000, AL_FORMAT_MONO16, 32000);
    ASSERT_NE(capture, nullptr);
    alcCaptureStart(capture);

    ALint waiting = 0;
    // Waits for 3200 samples, a fifth of a second at 16000 Hz, then takes exactly the number
    // counted.
    ASSERT_TRUE(Eventually([&] {
        alcGetIntegerv(capture, ALC_CAPTURE_SAMPLES, 1, &waiting);
        return waiting >= 3200;
    }));
    std::vector<int16_t> samples(static_cast<size_t>(waiting));
    alcCaptureSamples(capture, samples.data(), waiting);
    alcCaptureStop(capture);
    EXPECT_EQ(alcCaptureCloseDevice(capture), 1);
    std::remove(path.c_str());

    // Silence flows until capture starts; then the recorded level.
    size_t i = 0;
    while (i < samples.size() && samples[i] == 0) ++i;
    // At least one recorded sample must be nonzero.
    ASSERT_LT(i, samples.size());
    // 0.5 converts to 16383 (0.5 × 32767 = 16383.5, truncated), and from the first nonzero sample
    // on, every one must match.
    for (; i < samples.size(); ++i) ASSERT_EQ(samples[i], 16383) << i;
}

}  // namespace
