#pragma once
// Conversions of the engine colour word: 0x00BBGGRR (red in the lowest
// byte), with alpha in the top byte when there is one (0xAABBGGRR). This is
// also the byte order R, G, B, A of vertex colours.

#include <cstdint>

// x clamped to 0..1, times 255, truncated.
int Colour_FloatToByte(float x);

// The alpha byte put above the colour's low 24 bits.
uint32_t Colour_SetAlphaByte(uint32_t colour, uint32_t alphaByte);

// Each of the three channels blended on its own, colour1 at amount 0 and
// colour2 at amount 1, rounded to the nearest integer with ties to even.
// The result has no alpha byte.
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount);

// Each channel keeps its low 8 bits.
uint32_t Colour_FromBytes(int red, int green, int blue);

// Each of the three values clamped to 0..255 in place.
void Colour_ClampHSV(float& hue, float& saturation, float& value);

// Hue, saturation and value each 0..255 (a hue of 255 is a full turn, the
// same as 0) to an engine colour.
uint32_t Colour_HSVToRGB(float hue, float saturation, float value);

// An engine colour to hue, saturation and value, each 0..255, not rounded.
struct ColourHSV {
    float hue, saturation, value;
};
ColourHSV Colour_RGBToHSV(uint32_t colour);
