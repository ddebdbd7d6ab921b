#pragma once
// IEEE 754 binary16 conversions for buffer_f16 values.

#include <cstdint>

// Rounds the mantissa by adding its highest dropped bit (ties away from
// zero); magnitudes past the half range become infinity, ones below its
// smallest subnormal zero; NaN keeps its sign as 0x7E00.
uint16_t Half_FromFloat(float value);
// Exact: zero, subnormals, normals, infinity and NaN (mantissa kept).
float Half_ToFloat(uint16_t half);
