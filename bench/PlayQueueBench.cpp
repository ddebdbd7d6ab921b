// A play queue fed 100 buffers of 8 samples each frame (800 samples at
// 48000 per second: one frame at 60 frames per second): the queueing, the
// mix of the frame, and the tick that gives the 100 played buffers back as
// playback events. Time per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "runner/core/Console.h"
#include "runner/support/AsyncRequest.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/ALu.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/PlayQueue.h"
#include "runner/sound/Panning.h"
#include "runner/sound/device/ALCDevice.h"
#include "runner/support/BufferManager.h"
#include "runner/support/DSMap.h"

namespace {

constexpr int kBuffersPerFrame = 100;
constexpr int kSamplesPerBuffer = 8;
// 100 buffers of 8 samples give 800 samples, and 800 / 48000 s is one sixtieth of a second.
constexpr int kFrameSamples = kBuffersPerFrame * kSamplesPerBuffer;

// Takes the playback events off the list as the game's dispatch would.
int DrainEvents()
{
    // Pops every pending request, runs its process callback, destroys the map slot it returned,
    // runs cleanup if set, then removes the request.
    int count = 0;
    while (HTTP_REQ_CONTEXT* context = Async_FirstRequest()) {
        int32_t map = -1;
        context->process(context, context->userData, &map);
        DsMap_DestroySlot(map);
        if (context->cleanup != nullptr)
            context->cleanup(context);
        HttpRequest_Remove(context);
        ++count;
    }
    return count;
}

void BM_PlayQueueHundredBuffersPerFrame(benchmark::State& state)
{
    DummyConsole quiet;
    MainConsole = DebugConsole = OutputConsole = &quiet;
    // The device is set to stereo float at 48000 Hz, and panning is set up before the context is
    // created from it.
    ALCdevice_struct device;
    device.format = AL_FORMAT_STEREO_FLOAT32;
    device.frequency = 48000;
    ALCdevice_SetupPanning(&device);
    ALCcontext* context = ALCcontext_Create(&device);
    ALCcontext_MakeCurrent(context);
    Audio_SetAvailable(true);
    Audio_Init();

    std::vector<int32_t> buffers;
    for (int i = 0; i < kBuffersPerFrame; ++i) {
        // Each buffer holds one constant value from -5000 (i = 0) to 4900 (i = 99). Its byte size
        // is 8 samples times 2 bytes = 16.
        std::vector<int16_t> samples(kSamplesPerBuffer, int16_t(i * 100 - 5000));
        const int32_t buffer = Buffer_Create(kSamplesPerBuffer * 2, 0, 1);
        Buffer_WriteBytes(buffer, samples.data(), kSamplesPerBuffer * 2);
        buffers.push_back(buffer);
    }
    const int32_t queue = Audio_CreatePlayQueue(4, 48000, 0);
    // Interleaved stereo output needs 800 frames times 2 channels = 1600 floats.
    std::vector<float> output(size_t(kFrameSamples) * 2);
    int64_t returned = 0;
    for (auto _ : state) {
        for (int32_t buffer : buffers)
            Audio_QueueSound(queue, buffer, 0, 0);
        // Playback is restarted only when it has stopped, for example after the queue ran dry in
        // an earlier frame.
        if (!Audio_IsPlaying(queue))
            Audio_PlaySoundSimple(queue, 1.0, 0);
        // The device is advanced by the same 800 samples it just mixed, and the tick then posts
        // playback events that are drained within the same frame.
        ALu_Mix(&device, output.data(), kFrameSamples);
        ALu_Advance(&device, kFrameSamples);
        Audio_Tick();
        returned += DrainEvents();
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["buffers_returned_per_frame"] =
        benchmark::Counter(double(returned) / double(state.iterations() > 0 ? state.iterations() : 1));
    // The queue is freed before the final drain so any events its release posts are taken off too.
    // The context is made non-current before it is destroyed.
    Audio_FreePlayQueue(queue);
    DrainEvents();
    Audio_Free();
    for (int32_t buffer : buffers)
        Buffer_Free(buffer);
    ALCcontext_MakeCurrent(nullptr);
    ALCcontext_Destroy(context);
}
BENCHMARK(BM_PlayQueueHundredBuffersPerFrame);

}  // namespace
