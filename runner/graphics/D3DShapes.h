#pragma once
// The ready-made 3-D shapes: block, cylinder, cone, ellipsoid, wall and
// floor, built through the 3-D primitive builder with the draw colour and
// texture repeat on (`hrepeat` and `vrepeat` tile the texture). A shape
// drawn between a script's primitive begin and end replaces the half-built
// primitive.

#include <cstdint>

struct D3DShapeBox {
    float x1, y1, z1, x2, y2, z2;
};

void D3DShape_Block(const D3DShapeBox& box, int32_t texture, float hrepeat, float vrepeat);
// Steps are limited to 3..128.
void D3DShape_Cylinder(const D3DShapeBox& box, int32_t texture, float hrepeat, float vrepeat, bool closed,
                       int32_t steps);
void D3DShape_Cone(const D3DShapeBox& box, int32_t texture, float hrepeat, float vrepeat, bool closed, int32_t steps);
void D3DShape_Ellipsoid(const D3DShapeBox& box, int32_t texture, float hrepeat, float vrepeat, int32_t steps);
// A wall or floor of no length draws nothing.
void D3DShape_Wall(const D3DShapeBox& box, int32_t texture, float hrepeat, float vrepeat);
void D3DShape_Floor(const D3DShapeBox& box, int32_t texture, float hrepeat, float vrepeat);
