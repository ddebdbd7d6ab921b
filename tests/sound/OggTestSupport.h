#pragma once
// The Ogg fixture of the sound tests: the engine's fixture with Ogg files
// made at test time by the Debian encoder and read back by its decoder.

#include <cstring>
#include <iterator>

#include "runner/sound/Sound.h"
#include "tests/sound/EngineTestSupport.h"

namespace soundtest {

inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 16-bit samples of a WAV image's data chunk.
inline std::vector<int16_t> WaveSamples(const std::vector<uint8_t>& wave)
{
    for (size_t at = 12; at + 8 <= wave.size(); at += 8 + loader_test::U32(wave, at + 4)) {
        if (std::memcmp(wave.data() + at, "data", 4) == 0) {
            size_t bytes = std::min<size_t>(loader_test::U32(wave, at + 4), wave.size() - at - 8);
            std::vector<int16_t> samples(bytes / 2);
            std::memcpy(samples.data(), wave.data() + at + 8, samples.size() * 2);
            return samples;
        }
    }
    return {};
}

class OggTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (std::system("command -v oggenc >/dev/null && command -v oggdec >/dev/null") != 0)
            GTEST_SKIP() << "oggenc and oggdec (vorbis-tools) are not installed";
    }

    // An Ogg file of the samples, written by the encoder; also kept in the
    // game's folder as `name`.
    std::vector<uint8_t> Encode(const std::string& name, int channels, const std::vector<int16_t>& samples)
    {
        WriteFile(name + ".wav", datafile::DataFile_MakeWave(48000, channels, samples));
        std::string command = "oggenc -Q -q 6 -o '" + Path(name) + "' '" + Path(name + ".wav") + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return ReadAll(Path(name));
    }

    // What the Debian decoder makes of the file.
    std::vector<int16_t> Reference(const std::string& name)
    {
        std::string command = "oggdec -Q -o '" + Path(name + ".ref.wav") + "' '" + Path(name) + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return WaveSamples(ReadAll(Path(name + ".ref.wav")));
    }

    void TickFor(double seconds)
    {
        int64_t end = Timing_GetTime() + int64_t(seconds * 1e6);
        while (Timing_GetTime() < end) {
            SoundTick();
            Wait(0.016);
        }
    }
};

}  // namespace soundtest
