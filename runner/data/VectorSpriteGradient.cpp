// Gradient fills of vector sprites: the colour at a ratio between the
// fill's stops, and the small texture each gradient is drawn from (a
// 256 x 1 ramp for a linear gradient, a 64 x 64 disc for a radial one),
// made the first time the fill is drawn and freed with the sprite's data.
#include <cmath>
#include <cstdint>
#include <vector>

#include "runner/data/VectorSpriteData.h"
#include "runner/graphics/TextureTable.h"

uint32_t VectorGradient_ColourAt(const VectorFill& fill, int32_t ratio)
{
    const std::vector<VectorGradientStop>& stops = fill.stops;
    if (stops.empty())
        return 0;
    ratio = ratio < 0 ? 0 : (ratio > 255 ? 255 : ratio);
    if (ratio < stops[0].ratio)
        return stops[0].colour;
    size_t i = 1;
    while (i < stops.size() && stops[i].ratio < ratio)
        ++i;
    if (i >= stops.size())
        return stops.back().colour;
    const int64_t span = int64_t(stops[i].ratio) - stops[i - 1].ratio;
    const int64_t t = span == 0 ? 0 : (int64_t(ratio - stops[i - 1].ratio) * 256) / span;
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const int64_t to = (stops[i].colour >> (8 * k)) & 0xFF, from = (stops[i - 1].colour >> (8 * k)) & 0xFF;
        out |= uint32_t((t * to / 256 + from * (256 - t) / 256) & 0xFF) << (8 * k);
    }
    return out;
}

int32_t VectorGradient_Texture(const VectorFill& fill)
{
    if (fill.textureId >= 0 || (fill.gradientKind != 0 && fill.gradientKind != 1))
        return fill.textureId;
    const bool linear = fill.gradientKind == 0;
    const int32_t width = linear ? 256 : 64, height = linear ? 1 : 64;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int32_t i = 0; i < height; ++i)
        for (int32_t j = 0; j < width; ++j) {
            const int32_t ratio =
                linear ? j : int32_t(std::sqrt(double((j - 31) * (j - 31) + (i - 31) * (i - 31))) / 31.0 * 255.0);
            const uint32_t colour = VectorGradient_ColourAt(fill, ratio);
            uint8_t* p = &pixels[(size_t(i) * size_t(width) + size_t(j)) * 4];
            for (int k = 0; k < 4; ++k)
                p[k] = uint8_t(colour >> (8 * k));
        }
    fill.textureId = Texture_CreateFromData(width, height, pixels.data(), uint32_t(pixels.size()));
    return fill.textureId;
}

void VectorGradient_FreeTextures(VectorData& data)
{
    for (VectorItem& item : data.items)
        for (VectorSubshape& shape : item.subshapes)
            for (VectorFill& fill : shape.fills)
                if (fill.textureId >= 0) {
                    Texture_Free(fill.textureId);
                    fill.textureId = -1;
                }
}
