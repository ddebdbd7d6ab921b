// Buffers over RIFF WAVE images. The image is outside input: every read is
// checked against the bytes that are left, and anything unexpected gives 0.
#include <cstring>

#include "runner/sound/AL.h"
#include "runner/sound/AudioLayer.h"

namespace {

// A cursor over the image. m_at is the next unread byte and m_left is the count after it. A null
// image counts as empty, so no read ever touches it.
class WaveReader {
public:
    WaveReader(const uint8_t* bytes, size_t size) : m_at(bytes), m_left(bytes != nullptr ? size : 0) {}

    size_t Left() const { return m_left; }
    const uint8_t* Position() const { return m_at; }

    // Every read ends here and checks its length beforehand, so a failed read leaves the position
    // and the count as they were.
    bool Skip(size_t n)
    {
        if (n > m_left) return false;
        m_at += n;
        m_left -= n;
        return true;
    }

    bool ReadTag(char tag[4])
    {
        if (m_left < 4) return false;
        std::memcpy(tag, m_at, 4);
        return Skip(4);
    }

    bool ReadU16(uint32_t& value)
    {
        if (m_left < 2) return false;
        // Assembled byte by byte in little-endian order, so neither alignment nor host byte order
        // matters; for example, bytes 0x10 0x00 give 16.
        value = static_cast<uint32_t>(m_at[0]) | static_cast<uint32_t>(m_at[1]) << 8;
        return Skip(2);
    }

    bool ReadU32(uint32_t& value)
    {
        if (m_left < 4) return false;
        value = static_cast<uint32_t>(m_at[0]) | static_cast<uint32_t>(m_at[1]) << 8 |
                static_cast<uint32_t>(m_at[2]) << 16 | static_cast<uint32_t>(m_at[3]) << 24;
        return Skip(4);
    }

private:
    const uint8_t* m_at;
    size_t m_left;
};

bool TagIs(const char tag[4], const char* expected)
{
    return std::memcmp(tag, expected, 4) == 0;
}

struct WaveFormat {
    bool seen = false;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bitsPerSample = 0;
};

// The first 16 bytes are format tag, channels, rate, a 4-byte rate and a 2-byte alignment (skipped
// together), then bits. The final skip passes any extension; size - 16 cannot wrap because size <
// 16 is tested first.
bool ReadFormatChunk(WaveReader& reader, uint32_t size, WaveFormat& format)
{
    uint32_t tag = 0;
    if (size < 16 || !reader.ReadU16(tag) || !reader.ReadU16(format.channels) ||
        !reader.ReadU32(format.sampleRate) || !reader.Skip(4 + 2) || !reader.ReadU16(format.bitsPerSample) ||
        !reader.Skip(size - 16))
        return false;
    // Only integer PCM: compressed encodings would be played as noise.
    if (tag != 1) return false;
    format.seen = true;
    return true;
}

// Any other pair of channels and bits, such as 24-bit or six channels, answers 0, which MakeBuffer
// rejects.
ALenum LayerFormat(const WaveFormat& format)
{
    struct Row {
        uint32_t channels, bits;
        ALenum format;
    };
    static constexpr Row kRows[] = {
        {1, 8, AL_FORMAT_MONO8},
        {1, 16, AL_FORMAT_MONO16},
        {2, 8, AL_FORMAT_STEREO8},
        {2, 16, AL_FORMAT_STEREO16},
    };
    for (const Row& row : kRows) {
        if (row.channels == format.channels && row.bits == format.bitsPerSample) return row.format;
    }
    return 0;
}

ALuint MakeBuffer(const WaveFormat& format, const uint8_t* data, uint32_t size)
{
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0) return 0;
    const ALenum layerFormat = LayerFormat(format);
    if (layerFormat == 0) return 0;
    // Sizes and rates beyond the layer's signed fields are not real sounds.
    if (size > 0x7FFFFFFFu || format.sampleRate > 0x7FFFFFFFu) return 0;
    alBufferData(buffer, layerFormat, data, static_cast<ALsizei>(size), static_cast<ALsizei>(format.sampleRate));
    if (alGetError() != AL_NO_ERROR) return 0;
    return buffer;
}

}  // namespace

ALuint AudioLayer_CreateBufferFromWave(const void* bytes, size_t size)
{
    WaveReader reader(static_cast<const uint8_t*>(bytes), size);
    char tag[4];
    uint32_t riffSize = 0;
    if (!reader.ReadTag(tag) || !TagIs(tag, "RIFF") || !reader.ReadU32(riffSize) || !reader.ReadTag(tag) ||
        !TagIs(tag, "WAVE"))
        return 0;
    WaveFormat format;
    // Chunks are taken in file order, so a fmt chunk must come before data, which becomes the
    // buffer as soon as it is met.
    while (reader.Left() >= 4) {
        uint32_t chunkSize = 0;
        if (!reader.ReadTag(tag) || !reader.ReadU32(chunkSize)) return 0;
        if (TagIs(tag, "fmt ")) {
            if (!ReadFormatChunk(reader, chunkSize, format)) return 0;
        } else if (TagIs(tag, "data")) {
            // A data chunk claiming more bytes than the image still holds is refused rather than
            // read short.
            if (!format.seen || chunkSize > reader.Left()) return 0;
            return MakeBuffer(format, reader.Position(), chunkSize);
        } else if (!reader.Skip(chunkSize)) {
            return 0;
        }
        // Odd-sized chunk bodies carry one pad byte; a chunk of 3 bytes takes 4. A pad missing at
        // the very end is tolerated.
        if ((chunkSize & 1) != 0 && reader.Left() > 0) reader.Skip(1);
    }
    // The chunks ran out without a data chunk.
    return 0;
}
