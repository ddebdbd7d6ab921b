/*
 * Keeps the renderer's transforms in file-wide state: the five matrices in GraphicsMatrices and
 * one TransformState. Graphics_SetMatrix and Graphics_SetMatrices flush the vertex batch, store,
 * rebuild the WorldView and WorldViewProjection products, mark the cull bounds stale and notify
 * the device. Graphics_SetScreenSize drives Graphics_SetViewport and Graphics_SetView, and
 * Graphics_SetView builds and stores the view and projection. Graphics_UpdateCullBounds rebuilds
 * the cull rectangle lazily from the view bounds and the inverted world matrix.
 */
#include "runner/graphics/Transform.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/RenderState.h"

#include <climits>
#include <cmath>
#include <cstring>

Matrix4x4 GraphicsMatrices[GraphicsMatrix_Count];
bool Graphics_3DMode = false;

namespace {

// The orthographic eye at z = -16000 puts the z = 0 drawing plane 16000 units ahead, inside the 1
// to 32000 near-to-far range.
constexpr float kNear = 1.0f;
constexpr float kFar = 32000.0f;
constexpr float kPi = 3.14159265358979f;

struct TransformState {
    int frameWidth = 0, frameHeight = 0;
    GraphicsViewport viewport{};
    GraphicsViewArea viewArea{};
    GraphicsRect viewBounds{};
    GraphicsRect cullBounds{};
    // Starts stale so the first Graphics_UpdateCullBounds computes a rectangle.
    bool cullStale = true;
    GraphicsProjectionInfo projection{false, kNear, kFar};
};

TransformState g_state;

// Truncates toward zero; values beyond the int32 range (and NaN) saturate
// instead of overflowing the conversion.
int32_t TruncateToInt(float v)
{
    // The negated test also sends NaN here, since NaN fails every comparison. Examples: 3e9 gives
    // INT32_MAX, and -2.7 gives -2.
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

// A projection-only change passes false, because WorldView depends on world and view alone.
// WorldViewProjection always needs rebuilding.
void RecomputeProducts(bool worldView)
{
    Matrix4x4* m = GraphicsMatrices;
    if (worldView)
        Matrix_Multiply(m[GraphicsMatrix_WorldView], m[GraphicsMatrix_World], m[GraphicsMatrix_View]);
    Matrix_Multiply(m[GraphicsMatrix_WorldViewProjection], m[GraphicsMatrix_WorldView], m[GraphicsMatrix_Projection]);
}

void MatricesStored(IGraphicsDevice* device)
{
    Graphics_InvalidateCullBounds();
    device->StateManager_MatricesChanged();
}

}  // namespace

void Graphics_GetMatrix(int index, float out[16])
{
    if (index < 0 || index >= GraphicsMatrix_Count) {
        Matrix4x4 identity;
        Matrix_SetIdentity(identity);
        std::memcpy(out, identity.m, sizeof identity.m);
        return;
    }
    std::memcpy(out, GraphicsMatrices[index].m, sizeof(float) * 16);
}

void Graphics_SetMatrix(int index, const float matrix[16])
{
    IGraphicsDevice* device = Graphics_Device();
    // Only View, Projection and World are accepted; the products are derived and are never set
    // directly.
    if (device == nullptr || index < GraphicsMatrix_View || index > GraphicsMatrix_World)
        return;
    // Flushed first so that vertices already batched are drawn with the old matrices.
    VertexBatchFlush();
    std::memcpy(GraphicsMatrices[index].m, matrix, sizeof(float) * 16);
    RecomputeProducts(true);
    MatricesStored(device);
}

void Graphics_SetMatrices(const Matrix4x4* world, const Matrix4x4* view, const Matrix4x4* projection)
{
    IGraphicsDevice* device = Graphics_Device();
    if (device == nullptr)
        return;
    VertexBatchFlush();
    if (world)
        GraphicsMatrices[GraphicsMatrix_World] = *world;
    if (view)
        GraphicsMatrices[GraphicsMatrix_View] = *view;
    if (projection)
        GraphicsMatrices[GraphicsMatrix_Projection] = *projection;
    RecomputeProducts(world != nullptr || view != nullptr);
    MatricesStored(device);
}

// Builds the adjugate by cofactor expansion, then divides by the determinant. `matrix` is written
// only after the zero test, so a failure leaves it unchanged. Only an exact zero fails.
bool Matrix_Invert(Matrix4x4& matrix)
{
    const float* m = matrix.m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f)
        return false;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = inv[i] / det;
    return true;
}

void Graphics_SetScreenSize(int width, int height)
{
    IGraphicsDevice* device = Graphics_Device();
    if (device) {
        // A maximum of 0 or less means no limit. With a maximum of 4096, a width of 5000 becomes
        // 4096.
        if (device->FrameMaxWidth() > 0 && width > device->FrameMaxWidth())
            width = device->FrameMaxWidth();
        if (device->FrameMaxHeight() > 0 && height > device->FrameMaxHeight())
            height = device->FrameMaxHeight();
    }
    // Compared after clamping, so a repeated size resets neither the viewport nor the view.
    if (width == g_state.frameWidth && height == g_state.frameHeight)
        return;
    g_state.frameWidth = width;
    g_state.frameHeight = height;
    // Without a device the size and view area still change, but the matrix store inside
    // Graphics_SetView is skipped.
    if (device)
        Graphics_SetViewport(0, 0, width, height);
    Graphics_SetView(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void Graphics_GetScreenSize(int* width, int* height)
{
    *width = g_state.frameWidth;
    *height = g_state.frameHeight;
}

void Graphics_SetViewport(int x, int y, int width, int height)
{
    // Stored even without a device; the device only hears of it after a flush.
    g_state.viewport = GraphicsViewport{x, y, width, height};
    if (IGraphicsDevice* device = Graphics_Device()) {
        VertexBatchFlush();
        device->SetViewport(x, y, width, height);
    }
}

const GraphicsViewport& Graphics_GetViewport() { return g_state.viewport; }

void Graphics_SetViewArea(int x, int y, int width, int height)
{
    if (Graphics_Device())
        Graphics_SetViewport(x, y, width, height);
}

void Graphics_SetView(float x, float y, float width, float height, float angle)
{
    g_state.viewArea = GraphicsViewArea{x, y, width, height, angle};
    Graphics_SetViewBounds(x, y, width, height, angle);

    const float cx = x + width / 2.0f;
    const float cy = y + height / 2.0f;
    // The up vector comes from the negated angle: 0 degrees gives (0, 1, 0), and 90 gives (-1, 0,
    // 0).
    const float r = -angle * kPi / 180.0f;
    const float up[3] = {std::sin(r), std::cos(r), 0.0f};
    const float target[3] = {cx, cy, 0.0f};
    Matrix4x4 view, projection;
    // Perspective needs both 3-D mode and the render-state cache's perspective flag. The eye then
    // stands back from the centre by the view width.
    if (Graphics_3DMode && g_RenderStateCache.perspective) {
        const float eye[3] = {cx, cy, -width};
        Matrix_BuildLookAt(view, eye, target, up);
        Matrix_BuildPerspective(projection, 1.0f, height / width, kNear, kFar);
        g_state.projection = GraphicsProjectionInfo{true, kNear, kFar};
    } else {
        const float eye[3] = {cx, cy, -16000.0f};
        Matrix_BuildLookAt(view, eye, target, up);
        // The negative height makes y grow downwards in 2-D.
        Matrix_BuildOrtho(projection, width, Graphics_3DMode ? height : -height, kNear, kFar);
        g_state.projection = GraphicsProjectionInfo{false, kNear, kFar};
    }
    Graphics_SetMatrices(nullptr, &view, &projection);
}

const GraphicsViewArea& Graphics_GetViewArea() { return g_state.viewArea; }
const GraphicsProjectionInfo& Graphics_GetProjectionInfo() { return g_state.projection; }

void Graphics_SetViewBounds(float x, float y, float width, float height, float angle)
{
    GraphicsRect& b = g_state.viewBounds;
    // Each side is widened by 0.999 before truncating toward zero: x = 10.5 with width 100 gives
    // left 9 and right 111.
    if (std::fabs(angle) < 0.001f) {
        b = GraphicsRect{TruncateToInt(x - 0.999f), TruncateToInt(y - 0.999f),
                         TruncateToInt(x + width + 0.999f), TruncateToInt(y + height + 0.999f)};
        return;
    }
    // Rotated: the bounding box of the turned rectangle about the same centre, without widening.
    // At 90 degrees, a 640 x 480 view at (0, 0) gives about (80, -80, 560, 560).
    const float radians = angle * kPi / 180.0f;
    const float cs = std::fabs(std::cos(radians));
    const float sn = std::fabs(std::sin(radians));
    const float w = cs * width + sn * height;
    const float h = sn * width + cs * height;
    b = GraphicsRect{TruncateToInt(x + (width - w) / 2.0f), TruncateToInt(y + (height - h) / 2.0f),
                     TruncateToInt(x + (width + w) / 2.0f), TruncateToInt(y + (height + h) / 2.0f)};
}

const GraphicsRect& Graphics_GetViewBounds() { return g_state.viewBounds; }

void Graphics_InvalidateCullBounds() { g_state.cullStale = true; }

// Each view-bound corner goes through the inverse's x/y rows and translation only (m[0], m[4],
// m[12]; m[1], m[5], m[13]), so z and w are ignored; the rectangle is their min/max. Example: if
// the world matrix differs from identity only by m[12] = 100 and m[13] = 50, view bounds (0, 0,
// 640, 480) give (-100, -50, 540, 430).
void Graphics_UpdateCullBounds()
{
    if (!g_state.cullStale)
        return;
    // Cleared first so that a singular world matrix is not retried on each call.
    g_state.cullStale = false;
    Matrix4x4 inverse = GraphicsMatrices[GraphicsMatrix_World];
    if (!Matrix_Invert(inverse)) {
        // A world matrix that flattens space has no meaningful rectangle to
        // test against: nothing is culled.
        g_state.cullBounds = GraphicsRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        return;
    }
    const GraphicsRect& v = g_state.viewBounds;
    const float corners[4][2] = {{float(v.left), float(v.top)},
                                 {float(v.right), float(v.top)},
                                 {float(v.right), float(v.bottom)},
                                 {float(v.left), float(v.bottom)}};
    const float* m = inverse.m;
    GraphicsRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& c : corners) {
        const int32_t x = TruncateToInt(c[0] * m[0] + c[1] * m[4] + m[12]);
        const int32_t y = TruncateToInt(c[0] * m[1] + c[1] * m[5] + m[13]);
        r.left = x < r.left ? x : r.left;
        r.right = x > r.right ? x : r.right;
        r.top = y < r.top ? y : r.top;
        r.bottom = y > r.bottom ? y : r.bottom;
    }
    g_state.cullBounds = r;
}

const GraphicsRect& Graphics_GetCullBounds() { return g_state.cullBounds; }

void Graphics_ResetTransforms()
{
    // Also resets the frame size to 0 x 0, so the next nonzero Graphics_SetScreenSize is not
    // skipped as unchanged.
    std::memset(GraphicsMatrices, 0, sizeof GraphicsMatrices);
    g_state = TransformState{};
}
