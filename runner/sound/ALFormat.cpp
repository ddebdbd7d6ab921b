/*
 * Answers the bytes per sample and the channel count of a format from one constant table, searched
 * from the front. The first matching row wins, so each format must appear in the table only once.
 */
#include "runner/sound/ALFormat.h"

namespace {

struct FormatLayout {
    ALenum format;
    int bytesPerSample;
    int channels;
};

// Example: the STEREO16 row gives 2 × 2 = 4 bytes a frame, the frame size `alBufferData` computes.
// The two LOKI quad formats share the layouts of QUAD8 and QUAD16.
constexpr FormatLayout kFormats[] = {
    {AL_FORMAT_MONO8, 1, 1},
    {AL_FORMAT_MONO16, 2, 1},
    {AL_FORMAT_STEREO8, 1, 2},
    {AL_FORMAT_STEREO16, 2, 2},
    {AL_FORMAT_QUAD8, 1, 4},
    {AL_FORMAT_QUAD16, 2, 4},
    {AL_FORMAT_QUAD32, 4, 4},
    {AL_FORMAT_51CHN8, 1, 6},
    {AL_FORMAT_51CHN16, 2, 6},
    {AL_FORMAT_51CHN32, 4, 6},
    {AL_FORMAT_61CHN8, 1, 7},
    {AL_FORMAT_61CHN16, 2, 7},
    {AL_FORMAT_61CHN32, 4, 7},
    {AL_FORMAT_71CHN8, 1, 8},
    {AL_FORMAT_71CHN16, 2, 8},
    {AL_FORMAT_71CHN32, 4, 8},
    {AL_FORMAT_QUAD8_LOKI, 1, 4},
    {AL_FORMAT_QUAD16_LOKI, 2, 4},
    {AL_FORMAT_MONO_FLOAT32, 4, 1},
    {AL_FORMAT_STEREO_FLOAT32, 4, 2},
    {AL_FORMAT_MONO_DOUBLE_EXT, 8, 1},
    {AL_FORMAT_STEREO_DOUBLE_EXT, 8, 2},
};

// Returns null for an enum not in the table, which the two lookups turn into 0.
const FormatLayout* FindFormat(ALenum format)
{
    for (const FormatLayout& layout : kFormats) {
        if (layout.format == format) return &layout;
    }
    return nullptr;
}

}  // namespace

int ALformat_BytesPerSample(ALenum format)
{
    const FormatLayout* layout = FindFormat(format);
    return layout ? layout->bytesPerSample : 0;
}

int ALformat_Channels(ALenum format)
{
    const FormatLayout* layout = FindFormat(format);
    return layout ? layout->channels : 0;
}
