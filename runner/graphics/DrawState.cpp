/*
 * Keeps the draw state in file-scope globals: the colour word with the draw alpha in its top byte,
 * a separate alpha byte kept in step with it, a default colour, lazily built circle tables and
 * cached corner-colour arrays. Draw_SetAlpha and Draw_SetColour keep the top byte equal to the
 * alpha byte. Draw_SetColourWord, Draw_ResetColour and Draw_SetColourAndDefault replace the whole
 * word without touching the alpha byte, so the two can differ until one of the first pair is
 * called. Corner colours are returned as pointers into shared arrays.
 */
#include "runner/graphics/DrawState.h"

#include <algorithm>
#include <cmath>

bool Draw_CornerIds = false;
bool Draw_SwfAntialias = false;
float Draw_SwfAntialiasLevel = 1.0f;  // vector sprites' fringes reach their full width at start
bool Draw_SkeletonBlendModes = false;

namespace {

uint32_t g_alpha = 255;
uint32_t g_colour = 0xFF000000u;
uint32_t g_defaultColour = 0xFFFFFFFFu;

// The tables hold kMaxPrecision + 2 entries; the build loop writes at most 65 of them.
constexpr int32_t kMaxPrecision = 64;
// 0 until the tables are first built.
int32_t g_precision = 0;
float g_cos[kMaxPrecision + 2];
float g_sin[kMaxPrecision + 2];

// Precision 0 means the tables were never built. Each reader calls this before returning a value
// or table pointer.
void EnsureCircleTables()
{
    if (g_precision == 0)
        Draw_ResetCirclePrecision();
}

// White is by far the most common quad colour: its corners are kept and
// built again only when the alpha moves.
struct WhiteCorners {
    // Starts at -1 so that the first call with any alpha from 0 upward builds both arrays.
    float alpha = -1.0f;
    uint32_t plain[4] = {};
    uint32_t withIds[4] = {};
};
WhiteCorners g_white;
uint32_t g_coloured[4];

void SetCornerIds(uint32_t word, uint32_t out[4])
{
    // Clears bit 0 of red (bit 0) and of blue (bit 16). For word 0xFF808081 the base is
    // 0xFF808080, and the corners become ...8080, ...8081, 0xFF818080 and 0xFF818081, which are
    // ids 0 to 3.
    const uint32_t base = word & ~0x10001u;
    out[0] = base;
    out[1] = base + 1;
    out[2] = base + 0x10000;
    out[3] = word | 0x10001u;
}

}  // namespace

// Keeps the current alpha byte, whatever alpha `colour` carries.
void Draw_SetColour(uint32_t colour) { g_colour = (colour & 0xFFFFFFu) | (g_alpha << 24); }

uint32_t Draw_GetColour() { return g_colour; }

void Draw_SetAlpha(float alpha)
{
    // NaN compares false both ways and would reach the conversion: it
    // counts as 0.
    const float clamped = alpha > 0.0f ? std::min(alpha, 1.0f) : 0.0f;
    // Truncates, so 0.5 gives 127.5 and is stored as 127.
    g_alpha = uint32_t(clamped * 255.0f);
    g_colour = (g_colour & 0xFFFFFFu) | (g_alpha << 24);
}

float Draw_GetAlpha() { return float(g_alpha) / 255.0f; }

uint32_t Draw_GetAlphaByte() { return g_alpha; }

void Draw_ResetColour() { g_colour = g_defaultColour; }

void Draw_SetColourAndDefault(uint32_t colour)
{
    g_colour = colour;
    g_defaultColour = colour;
}

void Draw_SetColourWord(uint32_t word) { g_colour = word; }

void Draw_ResetToBlack()
{
    g_colour = 0xFF000000u;
    g_alpha = 255;
}

void Draw_SetCirclePrecision(int32_t count)
{
    // Examples: 30 gives 28, 3 gives 4 and 100 gives 64. An unchanged precision returns early
    // without rebuilding the tables.
    const int32_t p = std::clamp(count, 4, kMaxPrecision) & ~3;
    if (p == g_precision)
        return;
    g_precision = p;
    for (int32_t i = 0; i <= p; ++i) {
        // i = p gives 2π, so the last entry repeats the first.
        const float angle = float(2 * i) * 3.1415927f / float(p);
        g_cos[i] = float(std::cos(double(angle)));
        g_sin[i] = float(std::sin(double(angle)));
    }
}

int32_t Draw_GetCirclePrecision()
{
    EnsureCircleTables();
    return g_precision;
}

void Draw_ResetCirclePrecision() { Draw_SetCirclePrecision(24); }

const float* Draw_CircleCos()
{
    EnsureCircleTables();
    return g_cos;
}

const float* Draw_CircleSin()
{
    EnsureCircleTables();
    return g_sin;
}

uint32_t Colour_WithAlpha(uint32_t colour, float alpha)
{
    const float scaled = alpha * 255.0f;
    // Compared before converting: a scale beyond the int range (or NaN)
    // must not reach the conversion.
    const uint32_t byte = !(scaled >= 0.0f) ? 0u : scaled >= 256.0f ? 255u : uint32_t(int32_t(scaled));
    return (colour & 0xFFFFFFu) | (byte << 24);
}

uint32_t Colour_WithDrawAlpha(uint32_t colour) { return (colour & 0xFFFFFFu) | (g_alpha << 24); }

const uint32_t* Colour_CornerColours(uint32_t colour, float alpha)
{
    // Only the colour's low 24 bits decide whether it is white; any alpha it carries is ignored.
    if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
        // Both white arrays are rebuilt together, so switching Draw_CornerIds needs no rebuild.
        if (std::fabs(alpha - g_white.alpha) > 0.0001f) {
            g_white.alpha = alpha;
            const uint32_t w = Colour_WithAlpha(colour, alpha);
            std::fill(g_white.plain, g_white.plain + 4, w);
            SetCornerIds(w, g_white.withIds);
        }
        return Draw_CornerIds ? g_white.withIds : g_white.plain;
    }
    // Non-white colours are rebuilt on every call into one array, so a pointer from an earlier
    // call sees the new values.
    const uint32_t c = Colour_WithAlpha(colour, alpha);
    if (Draw_CornerIds)
        SetCornerIds(c, g_coloured);
    else
        std::fill(g_coloured, g_coloured + 4, c);
    return g_coloured;
}
