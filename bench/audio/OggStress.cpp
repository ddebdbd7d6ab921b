// Stress run of the Ogg player's threads: 8 streams started, stopped,
// paused and sought at random for a while, with the output device's thread
// mixing and the main thread ticking. Meant for a ThreadSanitizer build
// (bench/audio/stress-tsan.sh); prints "clean" when it ends.
//
//   bench_audio_stress FILE.ogg [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/platform/PreciseSleep.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioLayer.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

// Walks the chunks that follow the 8-byte file header: each has a 4-byte tag and a 4-byte length,
// read in host byte order, then its body. For example a chunk at 8 with length 100 puts the next
// at 116. Returns the body of the first chunk whose tag matches, with its length, or null and zero
// when none does.
const uint8_t* Chunk(const std::vector<uint8_t>& file, const char* tag, uint32_t* size)
{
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
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.ogg [SECONDS]\n", argv[0]);
        return 2;
    }
    // Ten seconds unless a duration is given.
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DummyConsole quiet;
    MainConsole = DebugConsole = OutputConsole = &quiet;
    Timing_Init();

    datafile::DataFileDesc desc;
    desc.options.audioSetting = 1;
    // Two sounds built from the same Ogg bytes, so each play picks one of two entries.
    for (int i = 0; i < 2; ++i) {
        datafile::SoundDesc sound;
        sound.name = "stream" + std::to_string(i);
        sound.kind = 102;
        sound.data = ogg;
        desc.sounds.push_back(sound);
    }
    std::vector<uint8_t> file = datafile::DataFile_Build(desc);
    uint32_t sondSize = 0, audoSize = 0;
    const uint8_t* sond = Chunk(file, "SOND", &sondSize);
    const uint8_t* audo = Chunk(file, "AUDO", &audoSize);
    const int count = 0;
    const char* const none[1] = {""};
    AudioLayer_Open(&count, none);
    // Sound records first, then the audio data, then the layer marked available, initialised and
    // the sounds prepared.
    Audio_Load(sond, sondSize, file.data(), uint32_t(file.size()));
    Audio_WAVs(audo, audoSize, file.data(), uint32_t(file.size()), 0);
    Audio_SetAvailable(true);
    Audio_Init();
    Audio_PrepareSounds();

    // A fixed seed makes the sequence of choices the same each run; how many are made depends on
    // the clock.
    std::mt19937 random(24);
    // Slots start at 0, so a stop, pause or seek before any play acts on handle 0.
    int32_t voices[8] = {};
    // The end time is in the units of Timing_GetTime, microseconds as the 1e6 factor uses them.
    const int64_t end = Timing_GetTime() + int64_t(seconds * 1e6);
    long operations = 0;
    while (Timing_GetTime() < end) {
        // Three random operations per tick, each on a random slot and each followed by a position
        // read, all from the main thread while the device thread mixes.
        for (int k = 0; k < 3; ++k) {
            int32_t& voice = voices[random() % 8];
            switch (random() % 5) {
            // The new handle overwrites the slot without stopping the voice it held.
            case 0: voice = Audio_PlaySoundSimple(int32_t(random() % 2), 1.0, int32_t(random() % 2)); break;
            case 1: Audio_StopSound(voice); break;
            case 2: Audio_SetTrackPos(voice, float(random() % 3000) / 1000.0f); break;
            case 3: Audio_PauseSound(voice); break;
            case 4: Audio_ResumeSound(voice); break;
            }
            Audio_GetTrackPos(voice);
            ++operations;
        }
        // One tick then a sleep of 16000 units, about 16 ms, so roughly 60 ticks a second.
        Audio_Tick();
        Timing_Sleep(16000);
    }
    // Audio is freed before the layer is closed.
    Audio_Free();
    AudioLayer_Close();
    // Reached only if the run finished.
    std::printf("clean: %ld operations over %.1f s\n", operations, seconds);
    return 0;
}
