// The project's mixer over a device whose blocks the benchmark asks for, as
// the output device's thread would.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "bench/audio/MixScene.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/ALu.h"
#include "runner/sound/Panning.h"
#include "runner/sound/device/ALCDevice.h"

void MixScene::Position(int i, float* x, float* y, float* z) const
{
    const double angle = 2.0 * M_PI * i / voices;
    const double distance = 1.0 + i % 10;
    *x = float(distance * std::cos(angle));
    *y = 0.0f;
    *z = float(distance * std::sin(angle));
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Builds a device and context from scratch, plays every voice from one shared looping buffer and
// returns only the thread CPU seconds spent in the block loop; setup, teardown and the final file
// close fall outside the timing.
double ProjectMixer_Seconds(const MixScene& scene, double* checksum)
{
    ALCdevice_struct device;
    device.format = AL_FORMAT_STEREO_FLOAT32;
    device.frequency = scene.rate;
    // The device's format and frequency are filled in before panning is set up and the context is
    // created on it.
    ALCdevice_SetupPanning(&device);
    ALCcontext* context = ALCcontext_Create(&device);
    ALCcontext_MakeCurrent(context);
    // With the inverse clamped model, voices on the rings at distances 1 to 10 reach the mix at
    // different gains.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes: two per 16-bit sample. For example, 48000 samples give 96000 bytes.
    alBufferData(buffer, AL_FORMAT_MONO16, scene.samples.data(), ALsizei(scene.samples.size() * 2), scene.rate);
    std::vector<ALuint> sources(size_t(scene.voices));
    alGenSources(scene.voices, sources.data());
    // Every source shares the one buffer and the scene's pitch, loops, and has its own position.
    // All of them are playing before the first block is mixed.
    for (int i = 0; i < scene.voices; ++i) {
        float x, y, z;
        scene.Position(i, &x, &y, &z);
        alSourcei(sources[size_t(i)], AL_BUFFER, ALint(buffer));
        alSourcei(sources[size_t(i)], AL_LOOPING, 1);
        alSourcef(sources[size_t(i)], AL_PITCH, scene.pitch);
        alSource3f(sources[size_t(i)], AL_POSITION, x, y, z);
        alSourcePlay(sources[size_t(i)]);
    }
    // Interleaved stereo float output holds two floats per frame, left first.
    std::vector<float> out(size_t(scene.block) * 2);
    // Only whole blocks are mixed, and the count is truncated. For example, 10 s at 48000 Hz with
    // 512-frame blocks gives 480000 / 512 = 937.5, so 937 blocks.
    const long blocks = long(scene.seconds * scene.rate / scene.block);
    // MIX_DUMP names a file that receives every mixed block (the timing
    // then includes the writing): two builds' files compare their output.
    const char* dumpPath = std::getenv("MIX_DUMP");
    // The file is opened for appending, so each case of a run adds its blocks after those already
    // there.
    FILE* dump = dumpPath != nullptr ? std::fopen(dumpPath, "ab") : nullptr;
    double begin = ThreadCpuSeconds();
    for (long b = 0; b < blocks; ++b) {
        ALu_Mix(&device, out.data(), scene.block);
        // After each block is mixed and the device has moved on by the same number of frames, the
        // checksum takes the left sample of frame b % block. The frame it samples therefore walks
        // across the block: with 512 frames, block 600 reads frame 88, which is float 176.
        ALu_Advance(&device, scene.block);
        *checksum += out[size_t(b % scene.block) * 2];
        if (dump != nullptr)
            std::fwrite(out.data(), sizeof(float), out.size(), dump);
    }
    // The elapsed time is taken before the dump is closed, so the close is not counted.
    double spent = ThreadCpuSeconds() - begin;
    if (dump != nullptr)
        std::fclose(dump);
    // Sources are deleted before the buffer they hold, since OpenAL does not delete a buffer still
    // attached to a source.
    alDeleteSources(scene.voices, sources.data());
    alDeleteBuffers(1, &buffer);
    ALCcontext_MakeCurrent(nullptr);
    ALCcontext_Destroy(context);
    return spent;
}

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const struct {
        int voices;
        float pitch;
    } cases[] = {{256, 1.0f}, {256, 1.37f}, {64, 1.0f}};
    // MIX_PITCHES (for output comparisons): further pitches of 16 voices.
    std::vector<std::pair<int, float>> extra;
    // MIX_PITCHES holds comma-separated numbers, and each adds a 16-voice case. For "0.5,2",
    // strtof reads 0.5, the comma is skipped, and it reads 2. On the empty rest, end equals
    // pitches and the loop stops. Parsing also stops at the first text strtof cannot read.
    if (const char* pitches = std::getenv("MIX_PITCHES"))
        for (char* end = nullptr;; pitches = end) {
            float p = std::strtof(pitches, &end);
            if (end == pitches) break;
            extra.emplace_back(16, p);
            if (*end == ',') ++end;
        }
    std::printf("CPU seconds to mix %.3g s of 48 kHz stereo float from looping positioned mono 16-bit voices\n",
                seconds);
    std::printf("%-22s %10s %12s %8s\n", "case", "project", "OpenAL Soft", "ratio");
    std::vector<std::pair<int, float>> all;
    for (const auto& c : cases)
        all.emplace_back(c.voices, c.pitch);
    // The three fixed cases run first, then those from MIX_PITCHES in the order given.
    all.insert(all.end(), extra.begin(), extra.end());
    for (const auto& [voices, pitch] : all) {
        struct {
            int voices;
            float pitch;
        } c{voices, pitch};
        MixScene scene;
        scene.voices = c.voices;
        scene.pitch = c.pitch;
        scene.seconds = seconds;
        // The buffer holds one second of samples at the scene's rate. It stores a 441 Hz sine at
        // amplitude 12000, which is exactly 441 whole cycles, so looping back to sample 0
        // continues the wave without a jump.
        scene.samples.resize(size_t(scene.rate));
        for (size_t i = 0; i < scene.samples.size(); ++i)
            scene.samples[i] = int16_t(std::lround(12000.0 * std::sin(2.0 * M_PI * 441.0 * double(i) / scene.rate)));
        double ours = 0.0, theirs = 0.0;
        double project = ProjectMixer_Seconds(scene, &ours);
        double reference = OpenAlSoft_Seconds(scene, &theirs);
        char label[32];
        std::snprintf(label, sizeof label, "%d voices, pitch %.2f", c.voices, double(c.pitch));
        // A negative reference time is reported as a missing comparison instead of a ratio.
        if (reference < 0.0)
            std::printf("%-22s %10.3f %12s %8s\n", label, project, "(missing)", "-");
        else
            std::printf("%-22s %10.3f %12.3f %8.2f\n", label, project, reference, project / reference);
    }
    return 0;
}
