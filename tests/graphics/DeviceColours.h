#pragma once
// Colours as the device takes them (ABGR packed in 32 bits) and the vertex
// of the built-in position-and-colour format, for tests that draw through
// the GL device.

#include <cstdint>

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};
