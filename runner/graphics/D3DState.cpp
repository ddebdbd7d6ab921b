/*
 * Carries out the 3-D mode switch, the camera projections, the world transform and its stack. The
 * world matrix lives in the graphics matrix store: every transform reads it with `World()` and
 * writes it back with `SetWorld`. The stack keeps copies of it in a file-level array whose `top`
 * is -1 when empty. The projections store view and projection together and set
 * `Surface_CullingBypass` to match the kind of camera.
 */
#include "runner/graphics/D3DState.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Transform.h"

#include <cmath>

namespace {

// The depth range of the 2-D look at a rectangle.
constexpr float kOrthoEye = -16000.0f;
// The eye sits at z = -16000 looking towards z = 0, so a depth range of 1 to 32000 from the eye
// covers roughly z = -15999 to z = 16000.
constexpr float kProjectionNear = 1.0f;
constexpr float kProjectionFar = 32000.0f;
constexpr float kPiF = 3.14159265358979f;

// `top` is the index of the newest copy and -1 when there is none, so the array holds up to
// `D3DTransformStack_MaxTop + 1` entries.
struct WorldStack {
    Matrix4x4 entries[D3DTransformStack_MaxTop + 1];
    int top = -1;
};

WorldStack g_worldStack;

Matrix4x4 World()
{
    Matrix4x4 w;
    Graphics_GetMatrix(GraphicsMatrix_World, w.m);
    return w;
}

void SetWorld(const Matrix4x4& w) { Graphics_SetMatrix(GraphicsMatrix_World, w.m); }

// The eye above the rectangle's centre at height `eyeZ`, turned by `angle`.
Matrix4x4 RectangleView(float x, float y, float width, float height, float angle, float eyeZ)
{
    // Degrees become radians with the sign flipped. Angle 0 gives up = (0, 1, 0); angle 90 gives r
    // = -pi/2 and up = (-1, 0, 0).
    const float r = -angle * kPiF / 180.0f;
    const float up[3] = {std::sin(r), std::cos(r), 0.0f};
    const float eye[3] = {x + width / 2.0f, y + height / 2.0f, eyeZ};
    const float target[3] = {eye[0], eye[1], 0.0f};
    Matrix4x4 view;
    Matrix_BuildLookAt(view, eye, target, up);
    return view;
}

}  // namespace

void Graphics_Set3DMode(bool on)
{
    if (Graphics_3DMode == on)
        return;
    // The flush comes before the flag changes, so vertices already batched draw under the mode
    // they were submitted in.
    VertexBatchFlush();
    Graphics_3DMode = on;
    RenderState_SetPerspective(on);
    RenderState_SetHidden(on);
}

void Graphics_SetProjection(const float from[3], const float to[3], const float up[3])
{
    Matrix4x4 view;
    Matrix_BuildLookAt(view, from, to, up);
    Graphics_SetMatrix(GraphicsMatrix_View, view.m);
}

void Graphics_SetProjectionExt(const float from[3], const float to[3], const float up[3], float angle, float aspect,
                               float znear, float zfar)
{
    Matrix4x4 view, projection;
    Matrix_BuildLookAt(view, from, to, up);
    Matrix_BuildPerspectiveFov(projection, angle * Matrix_DegToRad, aspect, znear, zfar);
    Graphics_SetMatrices(nullptr, &view, &projection);
    Surface_CullingBypass = false;
}

void Graphics_SetProjectionOrtho(float x, float y, float width, float height, float angle)
{
    const Matrix4x4 view = RectangleView(x, y, width, height, angle, kOrthoEye);
    Matrix4x4 projection;
    // The negative height flips y so that it grows downwards, as in the rectangle's 2-D
    // coordinates.
    Matrix_BuildOrtho(projection, width, -height, kProjectionNear, kProjectionFar);
    Graphics_SetMatrices(nullptr, &view, &projection);
    Surface_CullingBypass = true;
}

void Graphics_SetProjectionPerspective(float x, float y, float width, float height, float angle)
{
    // The eye stands `width` units from the plane z = 0. The volume's height-to-width ratio is
    // height/width.
    const Matrix4x4 view = RectangleView(x, y, width, height, angle, -width);
    Matrix4x4 projection;
    Matrix_BuildPerspective(projection, 1.0f, height / width, kProjectionNear, kProjectionFar);
    Graphics_SetMatrices(nullptr, &view, &projection);
    Surface_CullingBypass = false;
}

void D3D_TransformSet(const Matrix4x4& t) { SetWorld(t); }

void D3D_TransformAdd(const Matrix4x4& t)
{
    Matrix4x4 w = World();
    // The product is world x `t`, so `t` applies after the transforms already in the world matrix.
    Matrix_Multiply(w, w, t);
    SetWorld(w);
}

void D3D_TransformVertex(const float in[3], float out[3]) { Matrix_TransformPoint(World(), in, out); }

void D3DTransformStack_Clear() { g_worldStack.top = -1; }

bool D3DTransformStack_Empty() { return g_worldStack.top == -1; }

bool D3DTransformStack_Push()
{
    // A push at the limit is refused and the stack and the world matrix stay as they were.
    if (g_worldStack.top >= D3DTransformStack_MaxTop)
        return false;
    g_worldStack.entries[++g_worldStack.top] = World();
    return true;
}

bool D3DTransformStack_Pop()
{
    if (g_worldStack.top < 0)
        return false;
    // The post-decrement reads the top entry first and then drops it.
    SetWorld(g_worldStack.entries[g_worldStack.top--]);
    return true;
}

bool D3DTransformStack_Top()
{
    if (g_worldStack.top < 0)
        return false;
    SetWorld(g_worldStack.entries[g_worldStack.top]);
    return true;
}

bool D3DTransformStack_Discard()
{
    if (g_worldStack.top < 0)
        return false;
    // Only the entry is dropped; the world matrix is left alone.
    --g_worldStack.top;
    return true;
}
