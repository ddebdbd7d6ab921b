#include "runner/support/HalfFloat.h"

#include <cstring>

uint16_t Half_FromFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent == 0xFF && mantissa != 0)
        return uint16_t(sign | 0x7E00);
    if (exponent >= 143)
        return uint16_t(sign | 0x7C00);
    if (exponent >= 113) {
        // Rounding may carry into the exponent; at the top that is infinity.
        const uint32_t rounded = ((exponent - 112) << 10 | mantissa >> 13) + ((mantissa >> 12) & 1);
        return uint16_t(sign | (rounded >= 0x7C00 ? 0x7C00 : rounded));
    }
    // Subnormal or zero: the rounded mantissa with its hidden bit, shifted.
    const uint32_t shift = 113 - exponent;
    if (shift > 24)
        return sign;
    const uint32_t full = (mantissa | 0x800000) + 0x1000;
    return uint16_t(sign | ((full >> shift) >> 13));
}

float Half_ToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // Normalise: shift the mantissa up until its hidden bit appears.
            const int leading = __builtin_clz(mantissa) - 21;
            mantissa = (mantissa << leading) & 0x3FF;
            exponent = uint32_t(113 - leading);
            bits = sign | exponent << 23 | mantissa << 13;
        }
    } else if (exponent == 31) {
        bits = sign | 0x7F800000 | mantissa << 13;
    } else {
        bits = sign | (exponent + 112) << 23 | mantissa << 13;
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
