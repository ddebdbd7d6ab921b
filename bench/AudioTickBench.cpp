// Audio_Tick with 128 active voices (looping sounds, a fade running on
// each): its time, and the allocations it makes, which must be none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioGroups.h"
#include "runner/sound/Panning.h"
#include "runner/sound/device/ALCDevice.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

#include "AllocationCount.h"

namespace {

// A chunk's payload and size in a built file.
const uint8_t* Chunk(const std::vector<uint8_t>& file, const char* tag, uint32_t* size)
{
    // Chunks start after an 8-byte file header, each a 4-byte tag, a 4-byte length, then the
    // payload, e.g. a chunk at 8 of length 100 puts the next at 116.
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t length = 0;
        std::memcpy(&length, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, tag, 4) == 0) {
            *size = length;
            return file.data() + at + 8;
        }
        at += 8 + length;
    }
    *size = 0;
    // An absent tag gives null with size 0.
    return nullptr;
}

void BM_AudioTick128Voices(benchmark::State& state)
{
    DummyConsole quiet;
    MainConsole = DebugConsole = OutputConsole = &quiet;
    ALCdevice_struct device;
    device.format = AL_FORMAT_STEREO_FLOAT32;
    ALCdevice_SetupPanning(&device);
    ALCcontext* context = ALCcontext_Create(&device);
    ALCcontext_MakeCurrent(context);

    datafile::DataFileDesc desc;
    desc.options.audioSetting = 1;
    std::vector<int16_t> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t((i * 37) % 20000 - 10000);
    for (int i = 0; i < 4; ++i) {
        datafile::SoundDesc sound;
        // Names the sounds "s0" to "s3".
        sound.name = std::to_string(i).insert(0, 1, 's');
        sound.data = datafile::DataFile_MakeWave(48000, 1, tone);
        desc.sounds.push_back(sound);
    }
    std::vector<uint8_t> file = datafile::DataFile_Build(desc);
    uint32_t sondSize = 0, audoSize = 0;
    const uint8_t* sond = Chunk(file, "SOND", &sondSize);
    const uint8_t* audo = Chunk(file, "AUDO", &audoSize);
    // Sound entries come from the SOND chunk and wave data from AUDO, both resolved against the
    // whole file, before the engine starts.
    Audio_Load(sond, sondSize, file.data(), uint32_t(file.size()));
    Audio_WAVs(audo, audoSize, file.data(), uint32_t(file.size()), 0);
    Audio_SetAvailable(true);
    Audio_Init();
    Audio_PrepareSounds();
    // Voices cycle over the four sounds; each starts a gain change so a fade is live on every
    // tick.
    for (int v = 0; v < 128; ++v) {
        int32_t id = Audio_PlaySoundSimple(v % 4, 1.0, 1);
        Audio_SetGain(id, 0.5f, 600000000);
    }
    long allocations = 0;
    // Counting is on only around Audio_Tick, so setup and the bench loop are not counted, and the
    // count is cleared after each tick.
    for (auto _ : state) {
        AllocationCount_On = true;
        Audio_Tick();
        AllocationCount_On = false;
        allocations += AllocationCount_Seen;
        AllocationCount_Seen = 0;
    }
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(allocations) / double(state.iterations() > 0 ? state.iterations() : 1));
    Audio_Free();
    ALCcontext_MakeCurrent(nullptr);
    ALCcontext_Destroy(context);
}
BENCHMARK(BM_AudioTick128Voices);

}  // namespace
