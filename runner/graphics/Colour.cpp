/*
 * Converts and blends engine colour words, reading each channel by byte index and building words
 * back the same way. HSV uses a 0..255 scale for all three parts. HSVToRGB applies the six-sector
 * formula to 0..1 channels and rounds each channel with UnitToByte. RGBToHSV works on 0..1
 * channels and scales its results back without rounding.
 */
#include "runner/graphics/Colour.h"

#include <algorithm>
#include <cmath>

namespace {

// Index 0 is red, 1 green, 2 blue and 3 alpha.
uint32_t Channel(uint32_t colour, int index) { return (colour >> (8 * index)) & 0xFFu; }

float Clamp255(float x) { return std::clamp(x, 0.0f, 255.0f); }

// A channel 0..1 to its byte, rounding half up.
uint32_t UnitToByte(float c)
{
    // Example: 0.5 gives floor(127.5 + 0.5) = 128. Any result above 254 is 255 or more, so it is
    // capped at 255.
    float scaled = std::floor(c * 255.0f + 0.5f);
    if (scaled > 254.0f)
        return 255;
    if (scaled < 0.0f)
        return 0;
    return static_cast<uint32_t>(scaled);
}

}  // namespace

int Colour_FloatToByte(float x)
{
    // The test is written as a negation so that NaN, which fails every comparison, lands here
    // along with zero and negative values.
    if (!(x > 0.0f))
        return 0;  // NaN too
    return static_cast<int>(std::min(x, 1.0f) * 255.0f);
}

uint32_t Colour_SetAlphaByte(uint32_t colour, uint32_t alphaByte)
{
    return (alphaByte << 24) | (colour & 0x00FFFFFFu);
}

uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount)
{
    uint32_t result = 0;
    for (int i = 0; i < 3; ++i) {
        // Example: red values of 100 and 200 at amount 0.25 give 100*0.75 + 200*0.25 = 125.
        float blended = static_cast<float>(Channel(colour1, i)) * (1.0f - amount)
                      + static_cast<float>(Channel(colour2, i)) * amount;
        // lrint keeps the default ties-to-even rounding; the clamp only
        // guards amounts outside 0..1 from overflowing into the next channel.
        long channel = std::lrint(std::clamp(blended, 0.0f, 255.0f));
        result |= static_cast<uint32_t>(channel) << (8 * i);
    }
    return result;
}

uint32_t Colour_FromBytes(int red, int green, int blue)
{
    return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8
         | static_cast<uint32_t>(blue & 0xFF) << 16;
}

void Colour_ClampHSV(float& hue, float& saturation, float& value)
{
    hue = Clamp255(hue);
    saturation = Clamp255(saturation);
    value = Clamp255(value);
}

uint32_t Colour_HSVToRGB(float hue, float saturation, float value)
{
    // With zero saturation every channel keeps the value, which is a grey.
    float s = saturation / 255.0f;
    float v = value / 255.0f;
    float r = v, g = v, b = v;
    if (s != 0.0f) {
        float h = hue * 360.0f / 255.0f;
        // A full turn wraps back to sector 0 instead of forming a seventh sector. For example, a
        // hue of 255 gives h = 360, which becomes 0.
        if (h == 360.0f)
            h = 0.0f;
        h /= 60.0f;
        // Hues outside 0..255 (and NaN) fall to the last sector instead of
        // an undefined float-to-int conversion.
        int i = (h > -1.0f && h < 6.0f) ? static_cast<int>(h) : 5;
        // f is the position within the sector. Example: hue 51 gives 72 degrees, so h = 1.2, which
        // is sector 1 with f = 0.2.
        float f = h - static_cast<float>(i);
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * f);
        float t = v * (1.0f - s * (1.0f - f));
        switch (i) {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        default: r = v; g = p; b = q; break;
        }
    }
    return UnitToByte(r) | UnitToByte(g) << 8 | UnitToByte(b) << 16;
}

ColourHSV Colour_RGBToHSV(uint32_t colour)
{
    float r = static_cast<float>(Channel(colour, 0)) / 255.0f;
    float g = static_cast<float>(Channel(colour, 1)) / 255.0f;
    float b = static_cast<float>(Channel(colour, 2)) / 255.0f;
    float max = std::max({r, g, b});
    float min = std::min({r, g, b});
    float delta = max - min;
    // Black has no saturation, and with no saturation the hue stays 0.
    float saturation = max == 0.0f ? 0.0f : delta / max;
    float hue = 0.0f;
    if (saturation != 0.0f) {
        if (r == max)
            hue = (g - b) * 60.0f / delta;
        else if (g == max)
            hue = (b - r) * 60.0f / delta + 120.0f;
        else
            hue = (r - g) * 60.0f / delta + 240.0f;
        // When red is the maximum and blue is above green, the angle comes out negative and is
        // wrapped into 0..360.
        if (hue < 0.0f)
            hue += 360.0f;
    }
    // Degrees go back to the 0..255 scale; pure green, at 120 degrees, becomes 85.
    return {Clamp255(hue * 255.0f / 360.0f), Clamp255(saturation * 255.0f), Clamp255(max * 255.0f)};
}
