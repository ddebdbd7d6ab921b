/*
 * Draws boxes, cylinders, cones, ellipsoids, walls and floors by feeding vertices with normals and
 * texture coordinates to the 3-D primitive builder. Each function opens a ShapeFrame, which
 * flushes the batch and turns texture repeat on for the function's lifetime, so texture
 * coordinates past 1 tile the image; the old setting comes back when the frame goes out of scope.
 * Round shapes step around a Ring built from the box's centre and half-sizes. Every vertex takes
 * the draw colour in its bit-0-clear form.
 */
#include "runner/graphics/D3DShapes.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/D3DPrimitive.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/RenderState.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kShapePi = 3.1415927f;

// Every shape is drawn with texture repeat on, put back afterwards on
// every path.
class ShapeFrame {
public:
    // The previous repeat setting is read before anything changes it. The flush draws already
    // queued vertices under that setting.
    ShapeFrame() : m_repeat(RenderState_GetRepeat())
    {
        VertexBatchFlush();
        RenderState_SetRepeat(true);
    }
    ~ShapeFrame()
    {
        // Flushing again draws the shape's vertices with repeat on before the old setting returns.
        // This also runs on the early returns in the wall and floor functions.
        VertexBatchFlush();
        RenderState_SetRepeat(m_repeat);
    }
    ShapeFrame(const ShapeFrame&) = delete;
    ShapeFrame& operator=(const ShapeFrame&) = delete;

private:
    bool m_repeat;
};

struct Ring {
    int32_t steps;
    float cx, cy, rx, ry;
    float Cos(int32_t k) const { return std::cos(Angle(k)); }
    float Sin(int32_t k) const { return std::sin(Angle(k)); }
    // Step k is k/steps of a full turn; with 4 steps, k = 1 is a quarter turn.
    float Angle(int32_t k) const { return static_cast<float>(k) * 2.0f * kShapePi / static_cast<float>(steps); }
};

Ring MakeRing(const D3DShapeBox& b, int32_t steps)
{
    // Step counts below 3 or above 128 are clamped. A box from x 0 to 10 gives centre 5 and radius
    // 5; a reversed box gives a negative radius.
    return Ring{std::clamp(steps, 3, 128), (b.x1 + b.x2) / 2.0f, (b.y1 + b.y2) / 2.0f, (b.x2 - b.x1) / 2.0f,
                (b.y2 - b.y1) / 2.0f};
}

void Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v, uint32_t colour)
{
    D3DPrimitive_Vertex(x, y, z, nx, ny, nz, colour, u, v);
}

// Two triangles over four corners a, b, c, d: a b c, c d a.
struct Corner {
    float x, y, z, u, v;
};
void Face(const Corner (&c)[4], float nx, float ny, float nz, uint32_t colour)
{
    // Each face takes six vertices, 36 for the whole block. That fits within the triangle-list
    // capacity of 999, so a block goes out in one part.
    for (int i : {0, 1, 2, 2, 3, 0})
        Vertex(c[i].x, c[i].y, c[i].z, nx, ny, nz, c[i].u, c[i].v, colour);
}

void BottomFan(const Ring& r, float z, uint32_t colour)
{
    // The fan's centre, with a normal along negative z.
    D3DPrimitive_Vertex(r.cx, r.cy, z, 0, 0, -1, colour, 0, 0);
    // The rim runs from k = steps down to 0, the reverse of the top cap's order, so the bottom's
    // triangles wind the other way. The closing vertex repeats the first angle.
    for (int32_t k = r.steps; k >= 0; --k)
        Vertex(r.cx + r.Cos(k) * r.rx, r.cy + r.Sin(k) * r.ry, z, 0, 0, -1, 0, 0, colour);
}

}  // namespace

void D3DShape_Block(const D3DShapeBox& b, int32_t texture, float h, float v)
{
    ShapeFrame frame;
    const uint32_t colour = D3DPrimitive_DrawColour();
    const float x1 = b.x1, y1 = b.y1, z1 = b.z1, x2 = b.x2, y2 = b.y2, z2 = b.z2;
    // Each face lists its corners so that u runs over 0..h and v over 0..v across it. Each normal
    // lies along the axis its face is perpendicular to.
    D3DPrimitive_Begin(Primitive_TriangleList, texture);
    Face({{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z1, h, v}, {x2, y1, z1, h, 0}}, 0, 0, -1, colour);
    Face({{x1, y1, z2, 0, 0}, {x2, y1, z2, h, 0}, {x2, y2, z2, h, v}, {x1, y2, z2, 0, v}}, 0, 0, 1, colour);
    Face({{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, v}, {x2, y2, z2, h, v}, {x2, y2, z1, h, 0}}, 0, 1, 0, colour);
    Face({{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, v}, {x2, y1, z2, h, v}, {x2, y1, z1, h, 0}}, 1, 0, 0, colour);
    Face({{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, v}, {x1, y1, z2, h, v}, {x1, y1, z1, h, 0}}, 0, -1, 0, colour);
    Face({{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, v}, {x1, y2, z2, h, v}, {x1, y2, z1, h, 0}}, -1, 0, 0, colour);
    D3DPrimitive_End();
}

void D3DShape_Cylinder(const D3DShapeBox& b, int32_t texture, float h, float v, bool closed, int32_t steps)
{
    ShapeFrame frame;
    const uint32_t colour = D3DPrimitive_DrawColour();
    const Ring r = MakeRing(b, steps);
    const float n = static_cast<float>(r.steps);
    if (closed) {
        D3DPrimitive_Begin(Primitive_TriangleFan, texture);
        // Every cap vertex shares the texture coordinate (0, v), so the whole cap samples a single
        // point of the texture.
        Vertex(r.cx, r.cy, b.z2, 0, 0, 1, 0, v, colour);
        for (int32_t k = 0; k <= r.steps; ++k)
            Vertex(r.cx + r.Cos(k) * r.rx, r.cy + r.Sin(k) * r.ry, b.z2, 0, 0, 1, 0, v, colour);
        D3DPrimitive_End();
    }
    D3DPrimitive_Begin(Primitive_TriangleStrip, texture);
    // The loop adds two vertices per step, top then bottom, and the last step repeats angle 0 with
    // u = h to close the side. For example, 16 steps give 34 vertices.
    for (int32_t k = 0; k <= r.steps; ++k) {
        const float c = r.Cos(k), s = r.Sin(k), u = static_cast<float>(k) * h / n;
        Vertex(r.cx + c * r.rx, r.cy + s * r.ry, b.z2, c, s, 0, u, v, colour);
        Vertex(r.cx + c * r.rx, r.cy + s * r.ry, b.z1, c, s, 0, u, 0, colour);
    }
    D3DPrimitive_End();
    if (closed) {
        D3DPrimitive_Begin(Primitive_TriangleFan, texture);
        BottomFan(r, b.z1, colour);
        D3DPrimitive_End();
    }
}

void D3DShape_Cone(const D3DShapeBox& b, int32_t texture, float h, float v, bool closed, int32_t steps)
{
    ShapeFrame frame;
    const uint32_t colour = D3DPrimitive_DrawColour();
    const Ring r = MakeRing(b, steps);
    const float n = static_cast<float>(r.steps);
    D3DPrimitive_Begin(Primitive_TriangleStrip, texture);
    for (int32_t k = 0; k <= r.steps; ++k) {
        const float c = r.Cos(k), s = r.Sin(k), u = static_cast<float>(k) * h / n;
        // Every top vertex sits at the apex, so each step adds one side triangle and one
        // degenerate triangle at the tip. u still advances, so the texture wraps around the side.
        Vertex(r.cx, r.cy, b.z2, 0, 0, 1, u, v, colour);
        Vertex(r.cx + c * r.rx, r.cy + s * r.ry, b.z1, c, s, 0, u, 0, colour);
    }
    D3DPrimitive_End();
    if (closed) {
        D3DPrimitive_Begin(Primitive_TriangleFan, texture);
        BottomFan(r, b.z1, colour);
        D3DPrimitive_End();
    }
}

void D3DShape_Ellipsoid(const D3DShapeBox& b, int32_t texture, float h, float v, int32_t steps)
{
    ShapeFrame frame;
    const uint32_t colour = D3DPrimitive_DrawColour();
    const Ring r = MakeRing(b, steps);
    const float n = static_cast<float>(r.steps);
    const float cz = (b.z1 + b.z2) / 2.0f, rz = (b.z2 - b.z1) / 2.0f;
    // Half as many latitude bands as steps, rounded up: 16 steps give 8 bands, and 7 give 4.
    const int32_t rings = (r.steps + 1) / 2;
    const float ringCount = static_cast<float>(rings);
    for (int32_t j = 0; j < rings; ++j) {
        // phi runs from 0 at the z2 end (cz + rz) to pi at the z1 end, with one band drawn per
        // strip.
        const float phi[2] = {static_cast<float>(j) * kShapePi / ringCount,
                              static_cast<float>(j + 1) * kShapePi / ringCount};
        const float vt[2] = {static_cast<float>(j) * v / ringCount, static_cast<float>(j + 1) * v / ringCount};
        D3DPrimitive_Begin(Primitive_TriangleStrip, texture);
        for (int32_t k = 0; k <= r.steps; ++k) {
            const float c = r.Cos(k), s = r.Sin(k), u = static_cast<float>(k) * h / n;
            for (int e = 0; e < 2; ++e) {
                const float sp = std::sin(phi[e]), cp = std::cos(phi[e]);
                // The normal is the point's direction on a unit sphere, (c sin phi, s sin phi, cos
                // phi), before the radii are applied.
                Vertex(r.cx + r.rx * sp * c, r.cy + r.ry * sp * s, cz + rz * cp, c * sp, s * sp, cp, u, vt[e], colour);
            }
        }
        D3DPrimitive_End();
    }
}

void D3DShape_Wall(const D3DShapeBox& b, int32_t texture, float h, float v)
{
    ShapeFrame frame;
    const float dx = b.x2 - b.x1, dy = b.y2 - b.y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A wall with no horizontal extent has no normal and draws nothing. The frame still flushes
    // and restores repeat on the way out.
    if (length == 0.0f)
        return;
    const uint32_t colour = D3DPrimitive_DrawColour();
    // The normal is the horizontal direction turned a quarter turn: a wall from (0, 0) to (10, 0)
    // faces (0, -1).
    const float nx = dy / length, ny = -dx / length;
    D3DPrimitive_Begin(Primitive_TriangleFan, texture);
    Vertex(b.x1, b.y1, b.z1, nx, ny, 0, 0, 0, colour);
    Vertex(b.x2, b.y2, b.z1, nx, ny, 0, h, 0, colour);
    Vertex(b.x2, b.y2, b.z2, nx, ny, 0, h, v, colour);
    Vertex(b.x1, b.y1, b.z2, nx, ny, 0, 0, v, colour);
    D3DPrimitive_End();
}

void D3DShape_Floor(const D3DShapeBox& b, int32_t texture, float h, float v)
{
    ShapeFrame frame;
    const float dx = b.x2 - b.x1, dz = b.z2 - b.z1;
    const float length = std::sqrt(dz * dz + dx * dx);
    if (length == 0.0f)
        return;
    const uint32_t colour = D3DPrimitive_DrawColour();
    // The normal is perpendicular to the x-z slope within that plane. From x 0 to 10 at a constant
    // z it is (0, 0, 1).
    const float nx = -dz / length, nz = dx / length;
    D3DPrimitive_Begin(Primitive_TriangleFan, texture);
    Vertex(b.x1, b.y1, b.z1, nx, 0, nz, 0, 0, colour);
    Vertex(b.x1, b.y2, b.z1, nx, 0, nz, 0, v, colour);
    Vertex(b.x2, b.y2, b.z2, nx, 0, nz, h, v, colour);
    Vertex(b.x2, b.y1, b.z2, nx, 0, nz, h, 0, colour);
    D3DPrimitive_End();
}
