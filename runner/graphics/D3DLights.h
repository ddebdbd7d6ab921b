#pragma once
// The eight lights, the ambient colour and the lighting switch that the 3-D
// and draw-light built-ins set. Two copies are kept: the table the built-ins
// answer from, and the device's, which feeds the lit shader (a directional
// light there keeps its direction, the table its negation). Lives for the
// whole run. Main thread only.

#include <cstdint>

inline constexpr int D3DLight_Count = 8;

struct D3DLight {
    float direction[4];   // towards the light, w 1; zero for a point light
    float posRange[4];    // position and range; zero for a directional light
    float colour[4];      // 0..1, alpha 1
    float enabled;        // 1 or 0
    int32_t kind;         // 0 directional, 1 point
};

// Each answers false, changing nothing, for an index outside 0..7. Colours
// are words 0xAABBGGRR; their alpha is taken as opaque.
bool D3DLight_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour);
bool D3DLight_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
bool D3DLight_Enable(int32_t index, bool on);
void D3DLight_SetAmbient(uint32_t colour);
uint32_t D3DLight_GetAmbient();
// Null outside 0..7.
const D3DLight* D3DLight_Get(int32_t index);
// The colour word rebuilt from the light's colour: each channel x 255
// truncated, red in the low byte.
uint32_t D3DLight_ColourWord(const D3DLight& light);

// The lighting switch (and the render state behind it).
void D3DLight_SetLighting(bool on);
bool D3DLight_GetLighting();
