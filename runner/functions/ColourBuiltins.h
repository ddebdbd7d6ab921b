#pragma once
// The colour built-ins of scripts: colours as plain integers (red in bits
// 0-7, green 8-15, blue 16-23), taken apart, built from components or from
// hue, saturation and value, and blended.

#include <cstdint>

// ((blue x 256) + green) x 256 + red in 32-bit arithmetic, components not
// masked, so a component above 255 spills into the next channel.
int32_t Colour_MakeRGB(int32_t red, int32_t green, int32_t blue);
// Each component masked to a byte first.
uint32_t Colour_MakeRGBBytes(int32_t red, int32_t green, int32_t blue);

void Colour_RegisterBuiltins();
