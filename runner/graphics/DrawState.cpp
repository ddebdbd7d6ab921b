#include "runner/graphics/DrawState.h"

#include <algorithm>
#include <cmath>

bool Draw_CornerIds = false;

namespace {

uint32_t g_alpha = 255;

// White is by far the most common quad colour: its corners are kept and
// built again only when the alpha moves.
struct WhiteCorners {
    float alpha = -1.0f;
    uint32_t plain[4] = {};
    uint32_t withIds[4] = {};
};
WhiteCorners g_white;
uint32_t g_coloured[4];

void SetCornerIds(uint32_t word, uint32_t out[4])
{
    const uint32_t base = word & ~0x10001u;
    out[0] = base;
    out[1] = base + 1;
    out[2] = base + 0x10000;
    out[3] = word | 0x10001u;
}

}  // namespace

void Draw_SetAlpha(float alpha) { g_alpha = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f); }

float Draw_GetAlpha() { return float(g_alpha) / 255.0f; }

uint32_t Colour_WithAlpha(uint32_t colour, float alpha)
{
    const float scaled = alpha * 255.0f;
    // Compared before converting: a scale beyond the int range (or NaN)
    // must not reach the conversion.
    const uint32_t byte = !(scaled >= 0.0f) ? 0u : scaled >= 256.0f ? 255u : uint32_t(int32_t(scaled));
    return (colour & 0xFFFFFFu) | (byte << 24);
}

const uint32_t* Colour_CornerColours(uint32_t colour, float alpha)
{
    if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
        if (std::fabs(alpha - g_white.alpha) > 0.0001f) {
            g_white.alpha = alpha;
            const uint32_t w = Colour_WithAlpha(colour, alpha);
            std::fill(g_white.plain, g_white.plain + 4, w);
            SetCornerIds(w, g_white.withIds);
        }
        return Draw_CornerIds ? g_white.withIds : g_white.plain;
    }
    const uint32_t c = Colour_WithAlpha(colour, alpha);
    if (Draw_CornerIds)
        SetCornerIds(c, g_coloured);
    else
        std::fill(g_coloured, g_coloured + 4, c);
    return g_coloured;
}
