#pragma once
// Small images made in memory with the codec libraries themselves, for the
// decoder tests.

#include <cstdint>
#include <vector>

namespace image_fixtures {

using Bytes = std::vector<uint8_t>;

// RGBA pixels whose every byte differs from its neighbours.
Bytes PatternPixels(int width, int height);

// An 8-bit palette PNG of `indices` (width x height); palette entry i is
// `palette[i]` (R, G, B) and entry `transparentIndex` gets alpha 0.
Bytes PalettePNG(int width, int height, const Bytes& indices, const std::vector<uint32_t>& paletteRGB,
                 int transparentIndex);

// A 16-bit grey PNG, each sample value * 257.
Bytes Grey16PNG(int width, int height, const Bytes& samples);

// A baseline JPEG of one (grey) or three (RGB) components at quality 100.
Bytes EncodeJPEG(int width, int height, int components, const Bytes& samples);

struct GifPicture {
    int screenWidth, screenHeight;
    int left, top, width, height;
    bool interlaced;
    std::vector<uint32_t> paletteRGB;  // 0xRRGGBB, global map
    int transparentIndex;              // -1 for no graphic control extension
    Bytes indices;                     // width x height
    std::vector<uint32_t> localPaletteRGB = {};  // the image's own map; empty for none
};
Bytes EncodeGIF(const GifPicture& picture);

}  // namespace image_fixtures
