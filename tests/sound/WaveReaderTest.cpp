// WAVE images are outside input: the reader takes 8- and 16-bit integer PCM
// and refuses everything else, truncated and malformed images included.
#include <cstdint>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "runner/sound/AudioLayer.h"

namespace {

using soundtest::LayerFixture;

// Builds an image chunk by chunk; sizes are written as given, so a test can
// lie about them.
class WaveImage {
public:
    // Appends the string's bytes as they are, without the terminating zero.
    WaveImage& Raw(const std::string& bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Little-endian: U32(0x00010002) writes 02 00 01 00; Byte keeps only the low 8 bits of what it
    // is given.
    WaveImage& U16(uint32_t v) { return Byte(v).Byte(v >> 8); }
    WaveImage& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    WaveImage& Byte(uint32_t v)
    {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // The RIFF size is written as 0. The valid images below pass with it, so the reader does not
    // depend on it.
    WaveImage& Header() { return Raw("RIFF").U32(0).Raw("WAVE"); }
    WaveImage& Format(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits, uint32_t size = 16)
    {
        // The byte rate and block align are derived from the arguments: mono 16-bit at 22050 gives
        // 44100 and 2.
        Raw("fmt ").U32(size).U16(tag).U16(channels).U32(rate).U32(rate * channels * bits / 8);
        U16(channels * bits / 8).U16(bits);
        // A `size` above 16 pads the chunk with zeros (18 adds 2). A smaller `size` still writes
        // all 16 bytes, so the header understates the chunk.
        for (uint32_t i = 16; i < size; ++i) Byte(0);
        return *this;
    }
    WaveImage& Data(uint32_t size, uint32_t present)
    {
        // The declared `size` and the `present` bytes written can differ, which fakes a chunk cut
        // off by the end of the image.
        Raw("data").U32(size);
        for (uint32_t i = 0; i < present; ++i) Byte(i * 7);
        return *this;
    }
    WaveImage& Chunk(const char* tag, uint32_t size)
    {
        Raw(tag).U32(size);
        // No pad byte is added after an odd size; the caller appends one, as with the LIST chunk
        // below.
        for (uint32_t i = 0; i < size; ++i) Byte(0xEE);
        return *this;
    }

    std::vector<uint8_t> data;
};

using WaveReader = LayerFixture;

TEST_F(WaveReader, IntegerPcmBecomesABufferOverTheImage)
{
    const struct {
        const char* what;
        uint32_t channels, bits;
        ALint expectedChannels, expectedBits;
    } cases[] = {{"mono 16", 1, 16, 1, 16}, {"stereo 16", 2, 16, 2, 16}, {"mono 8", 1, 8, 1, 8}, {"stereo 8", 2, 8, 2, 8}};
    for (const auto& c : cases) {
        WaveImage image;
        // An odd-sized chunk of another kind first: its pad byte is skipped.
        image.Header().Chunk("LIST", 3).Byte(0).Format(1, c.channels, 22050, c.bits, 18).Data(8, 8);
        const ALuint buffer = AudioLayer_CreateBufferFromWave(image.data.data(), image.data.size());
        ASSERT_NE(buffer, 0u) << c.what;
        ALint value = 0;
        alGetBufferi(buffer, AL_CHANNELS, &value);
        EXPECT_EQ(value, c.expectedChannels) << c.what;
        alGetBufferi(buffer, AL_BITS, &value);
        EXPECT_EQ(value, c.expectedBits) << c.what;
        alGetBufferi(buffer, AL_FREQUENCY, &value);
        EXPECT_EQ(value, 22050) << c.what;
        const BufferEntry* entry = ALCcontext_FindBuffer(context, buffer);
        // The buffer's data is the data chunk's payload, the last 8 bytes of the image, so the
        // image must stay alive as long as the buffer is used.
        EXPECT_EQ(entry->data, image.data.data() + image.data.size() - 8) << c.what;  // not copied
        EXPECT_EQ(entry->size, 8) << c.what;
    }
}

TEST_F(WaveReader, RefusesWhatItCannotPlayOrCannotTrust)
{
    const struct {
        const char* what;
        WaveImage image;
    } cases[] = {
        {"empty", WaveImage()},
        {"not RIFF", WaveImage().Raw("RIFX").U32(0).Raw("WAVE").Format(1, 1, 8000, 16).Data(4, 4)},
        {"not WAVE", WaveImage().Raw("RIFF").U32(0).Raw("AVI ").Format(1, 1, 8000, 16).Data(4, 4)},
        {"data before fmt", WaveImage().Header().Data(4, 4).Format(1, 1, 8000, 16)},
        {"no data", WaveImage().Header().Format(1, 1, 8000, 16)},
        {"ADPCM", WaveImage().Header().Format(2, 1, 8000, 4, 20).Data(4, 4)},
        {"float", WaveImage().Header().Format(3, 1, 8000, 32).Data(4, 4)},
        {"extensible", WaveImage().Header().Format(0xFFFE, 1, 8000, 16, 40).Data(4, 4)},
        {"24-bit", WaveImage().Header().Format(1, 1, 8000, 24).Data(6, 6)},
        {"three channels", WaveImage().Header().Format(1, 3, 8000, 16).Data(6, 6)},
        {"short fmt", WaveImage().Header().Raw("fmt ").U32(14).U16(1).U16(1).U32(8000).U32(16000).U16(2)},
        {"fmt past the end", WaveImage().Header().Raw("fmt ").U32(16).U16(1).U16(1).U32(8000)},
        {"fmt claims more", WaveImage().Header().Raw("fmt ").U32(40).U16(1).U16(1).U32(8000).U32(16000).U16(2).U16(16)},
        {"data longer than the image", WaveImage().Header().Format(1, 1, 8000, 16).Data(400, 4)},
        {"huge data size", WaveImage().Header().Format(1, 1, 8000, 16).Data(0xFFFFFFFF, 4)},
        {"huge other chunk", WaveImage().Header().Raw("junk").U32(0xFFFFFFFF).Format(1, 1, 8000, 16).Data(4, 4)},
        {"odd 16-bit data", WaveImage().Header().Format(1, 1, 8000, 16).Data(3, 3)},
        {"cut inside a chunk header", WaveImage().Header().Raw("fmt ").U16(16)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AudioLayer_CreateBufferFromWave(c.image.data.data(), c.image.data.size()), 0u) << c.what;
        // Clears any error a refusal left behind, so it does not show up in a later case.
        alGetError();
    }
    // A null image is refused even when a nonzero size is given.
    EXPECT_EQ(AudioLayer_CreateBufferFromWave(nullptr, 100), 0u);
}

TEST_F(WaveReader, ChecksEveryChunkAgainstTheBytesLeft)
{
    WaveImage image;
    // 12 header bytes, 24 of fmt, 8 of data header and 16 of samples make 60 bytes.
    image.Header().Format(1, 1, 8000, 16).Data(16, 16);
    // Every shorter prefix is refused without reading past its end.
    for (size_t size = 0; size < image.data.size(); ++size) {
        // Each prefix gets its own vector of exactly that size, so any read past the end leaves
        // that vector's storage.
        std::vector<uint8_t> prefix(image.data.begin(), image.data.begin() + static_cast<long>(size));
        EXPECT_EQ(AudioLayer_CreateBufferFromWave(prefix.data(), prefix.size()), 0u) << size;
        alGetError();
    }
    EXPECT_NE(AudioLayer_CreateBufferFromWave(image.data.data(), image.data.size()), 0u);
}

}  // namespace
