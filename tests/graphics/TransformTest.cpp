// Transforms: stored matrices and their products, the 2-D view, the view
// bounds, the culling rectangle and the clip-space fix-up made at upload.
#include "DeviceTestSupport.h"

#include "runner/graphics/gl/GLStateManager.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace {

using Vec4 = std::array<float, 4>;

// Multiplies the row vector p by the matrix, taking elements 12 to 14 as the translation. This is
// the layout the out[12] check below relies on.
Vec4 Apply(const Matrix4x4& m, Vec4 p)
{
    Vec4 out{};
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m.m[c] + p[1] * m.m[4 + c] + p[2] * m.m[8 + c] + p[3] * m.m[12 + c];
    return out;
}

// Resets the world matrix so the view and projection products are not moved by a world matrix left
// from an earlier test.
void SetIdentityWorld()
{
    Matrix4x4 identity;
    Matrix_SetIdentity(identity);
    Graphics_SetMatrix(GraphicsMatrix_World, identity.m);
}

void ExpectRect(const GraphicsRect& r, GraphicsRect e, const char* name)
{
    EXPECT_EQ(r.left, e.left) << name;
    EXPECT_EQ(r.top, e.top) << name;
    EXPECT_EQ(r.right, e.right) << name;
    EXPECT_EQ(r.bottom, e.bottom) << name;
}

TEST(ViewBounds, EdgesAreWidenedOrRotatedAndTruncated)
{
    struct Case {
        const char* name;
        float x, y, w, h, angle;
        GraphicsRect expected;
    };
    // Left and top round down and right and bottom round up. In "offset", -10.5 becomes -11 and
    // 20.25 + 50 = 70.25 becomes 71. A quarter turn about the centre (320, 240) swaps the
    // half-extents, giving 80..560 across and -80..560 down. "huge" is clamped to INT32_MAX.
    const Case cases[] = {
        {"plain", 0, 0, 640, 480, 0, {0, 0, 640, 480}},
        {"offset", -10.5f, 20.25f, 100, 50, 0, {-11, 19, 90, 71}},
        // cos(90 degrees) in single precision is not quite 0: the left edge
        // lands a hair below 80 and truncates to 79.
        {"quarter turn", 0, 0, 640, 480, 90, {79, -80, 560, 560}},
        {"half turn", 0, 0, 640, 480, 180, {0, 0, 640, 480}},
        {"huge", 0, 0, 1e20f, 1e20f, 0, {0, 0, INT32_MAX, INT32_MAX}},
    };
    for (const Case& c : cases) {
        Graphics_SetViewBounds(c.x, c.y, c.w, c.h, c.angle);
        ExpectRect(Graphics_GetViewBounds(), c.expected, c.name);
    }
}

TEST(CullBounds, ViewBoundsMappedBackThroughTheWorldMatrix)
{
    struct Case {
        const char* name;
        Matrix4x4 world;
        GraphicsRect expected;
    };
    Matrix4x4 identity, shift, scale, flat;
    Matrix_SetIdentity(identity);
    Matrix_BuildTranslation(shift, 100, 0, 0);
    Matrix_BuildScale(scale, 2, 4, 1);
    Matrix_BuildScale(flat, 1, 0, 1);
    // The world matrix is undone from the 640 x 480 view. A shift of 100 gives -100..540, and a
    // scale of (2, 4) gives 640/2 = 320 and 480/4 = 120. A matrix with no inverse gives the whole
    // int range, so nothing is culled.
    const Case cases[] = {
        {"identity", identity, {0, 0, 640, 480}},
        {"moved right", shift, {-100, 0, 540, 480}},
        {"scaled", scale, {0, 0, 320, 120}},
        {"singular: nothing culled", flat, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
    };
    RecordingDeviceScope scope;
    Graphics_SetViewBounds(0, 0, 640, 480, 0);
    for (const Case& c : cases) {
        Graphics_SetMatrix(GraphicsMatrix_World, c.world.m);
        Graphics_UpdateCullBounds();
        ExpectRect(Graphics_GetCullBounds(), c.expected, c.name);
    }
}

// Bounds are computed once and kept. The second update ignores the 200-wide view until the bounds
// are invalidated.
TEST(CullBounds, StayUntilInvalidated)
{
    RecordingDeviceScope scope;
    Matrix4x4 identity;
    Matrix_SetIdentity(identity);
    Graphics_SetMatrix(GraphicsMatrix_World, identity.m);
    Graphics_SetViewBounds(0, 0, 100, 100, 0);
    Graphics_UpdateCullBounds();
    Graphics_SetViewBounds(0, 0, 200, 200, 0);
    Graphics_UpdateCullBounds();
    EXPECT_EQ(Graphics_GetCullBounds().right, 100);
    Graphics_InvalidateCullBounds();
    Graphics_UpdateCullBounds();
    EXPECT_EQ(Graphics_GetCullBounds().right, 200);
}

TEST(MatrixInvert, SingularIsRefusedAndLeftUnchanged)
{
    Matrix4x4 m;
    Matrix_BuildScale(m, 1, 0, 1);
    const Matrix4x4 before = m;
    EXPECT_FALSE(Matrix_Invert(m));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], before.m[i]);

    // The second half checks that t times its inverse is the identity. i % 5 == 0 picks the
    // diagonal elements 0, 5, 10 and 15.
    Matrix4x4 t;
    Matrix_BuildTransform(t, 5, -3, 2, 10, 20, 30, 2, 3, 4);
    Matrix4x4 inverse = t, product;
    ASSERT_TRUE(Matrix_Invert(inverse));
    Matrix_Multiply(product, t, inverse);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
}

TEST(StoredMatrices, SetMatrixFlushesAndKeepsTheProducts)
{
    RecordingDeviceScope scope;
    Matrix4x4 world, view, projection;
    Matrix_BuildTranslation(world, 1, 2, 3);
    Matrix_BuildScale(view, 2, 2, 2);
    Matrix_BuildTranslation(projection, 0, 0, 1);
    // The reserved vertices leave a batch pending. Setting the matrices must draw it first, and
    // all three matrices count as one change.
    VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 3);
    Graphics_SetMatrices(&world, &view, &projection);
    EXPECT_EQ(scope.device.draws.size(), 1u);  // batched vertices went first
    EXPECT_EQ(scope.device.matrixChanges, 1);

    // (1, 1, 1) is moved by the world to (2, 3, 4), scaled by the view to (4, 6, 8), and moved in
    // z by the projection to (4, 6, 9). The world-view product stops at (4, 6, 8).
    const Vec4 p = Apply(GraphicsMatrices[GraphicsMatrix_WorldViewProjection], {1, 1, 1, 1});
    EXPECT_EQ(p, (Vec4{4, 6, 9, 1}));
    const Vec4 wv = Apply(GraphicsMatrices[GraphicsMatrix_WorldView], {1, 1, 1, 1});
    EXPECT_EQ(wv, (Vec4{4, 6, 8, 1}));

    float out[16];
    Graphics_GetMatrix(GraphicsMatrix_World, out);
    EXPECT_EQ(out[12], 1.0f);
    // Index 7 is out of range, so the identity is returned.
    Graphics_GetMatrix(7, out);
    EXPECT_EQ(out[0], 1.0f);  // out of range: identity
}

// After the reset, with no recording device in scope, setting a matrix changes nothing and the
// world entry's first element stays 0.
TEST(StoredMatrices, NothingIsStoredWithoutADevice)
{
    Graphics_ResetTransforms();
    Matrix4x4 m;
    Matrix_BuildScale(m, 3, 3, 3);
    Graphics_SetMatrix(GraphicsMatrix_World, m.m);
    EXPECT_EQ(GraphicsMatrices[GraphicsMatrix_World].m[0], 0.0f);
}

TEST(DefaultView, TwoDimensionalViewPutsYZeroAtTheTop)
{
    struct Case {
        float x, y;
        float clipX, clipY;
    };
    // The view starts at (100, 50) and is 64 x 32. The top-left corner (100, 50) goes to clip (-1,
    // 1), the far corner (164, 82) to (1, -1), and the centre (132, 66) to (0, 0).
    const Case cases[] = {{100, 50, -1, 1}, {164, 82, 1, -1}, {132, 66, 0, 0}};
    RecordingDeviceScope scope;
    SetIdentityWorld();
    Graphics_3DMode = false;
    Graphics_SetView(100, 50, 64, 32, 0);
    for (const Case& c : cases) {
        const Vec4 p = Apply(GraphicsMatrices[GraphicsMatrix_WorldViewProjection], {c.x, c.y, 0, 1});
        EXPECT_NEAR(p[0] / p[3], c.clipX, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(p[1] / p[3], c.clipY, 1e-5f) << c.x << ", " << c.y;
        EXPECT_GE(p[2] / p[3], 0.0f);
        EXPECT_LE(p[2] / p[3], 1.0f);
    }
    EXPECT_FALSE(Graphics_GetProjectionInfo().perspective);
    EXPECT_EQ(Graphics_GetViewBounds().right, 164);
}

TEST(DefaultView, ThreeDimensionalPerspectiveWhenAskedFor)
{
    RecordingDeviceScope scope;
    SetIdentityWorld();
    Graphics_3DMode = true;
    // In 3-D the projection is perspective with a far plane of 32000. y grows upwards, so (32, 32)
    // lands on the top edge at clip y = 1.
    Graphics_SetView(0, 0, 64, 32, 0);
    EXPECT_TRUE(Graphics_GetProjectionInfo().perspective);
    EXPECT_EQ(Graphics_GetProjectionInfo().zfar, 32000.0f);
    // y grows upwards in 3-D: the top edge is y = height.
    const Vec4 p = Apply(GraphicsMatrices[GraphicsMatrix_WorldViewProjection], {32, 32, 0, 1});
    EXPECT_NEAR(p[1] / p[3], 1.0f, 1e-5f);
    Graphics_3DMode = false;
}

TEST(ScreenSize, LimitedToTheFrameMaximum)
{
    RecordingDeviceScope scope;
    scope.device.frameMax[0] = 800;
    scope.device.frameMax[1] = 600;
    // The width 1920 is cut to the 800 maximum; the height 400 is under 600 and is kept. The
    // viewport follows the cut width.
    Graphics_SetScreenSize(1920, 400);
    int w = 0, h = 0;
    Graphics_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 400);
    EXPECT_EQ(Graphics_GetViewport().width, 800);
    const int changes = scope.device.matrixChanges;
    // Setting the same size again must leave the matrix change count as it was.
    Graphics_SetScreenSize(800, 400);  // unchanged: nothing happens
    EXPECT_EQ(scope.device.matrixChanges, changes);
}

TEST(ClipFixup, DepthAndYAreTurnedIntoGLClipSpace)
{
    struct Case {
        Vec4 in;
        bool flipY;
        Vec4 expected;
    };
    // Clip coordinates of the depth 0..1 convention, mapped through the
    // identity matrix: z' = 2z - w, and y negated while flipping.
    const Case cases[] = {
        {{0.5f, 0.25f, 0, 1}, false, {0.5f, 0.25f, -1, 1}},
        {{0.5f, 0.25f, 1, 1}, true, {0.5f, -0.25f, 1, 1}},
        {{1, 1, 1, 2}, true, {1, -1, 0, 2}},
    };
    Matrix4x4 identity, fixed;
    Matrix_SetIdentity(identity);
    for (const Case& c : cases) {
        GL_FixClipMatrix(fixed, identity, c.flipY);
        EXPECT_EQ(Apply(fixed, c.in), c.expected);
    }
}

TEST(ClipFixup, ShaderMatricesFixOnlyProjectionAndFullProduct)
{
    RecordingDeviceScope scope;
    Matrix4x4 world, view, projection;
    Matrix_BuildTranslation(world, 1, 2, 3);
    Matrix_BuildScale(view, 2, 2, 2);
    Matrix_BuildOrtho(projection, 64, -32, 1, 100);
    Graphics_SetMatrices(&world, &view, &projection);
    Matrix4x4 upload[GraphicsMatrix_Count];
    // With flipping, view, world and world-view are uploaded as stored. Only the projection and
    // the full product go through the clip fix-up.
    GL_MatricesForUpload(upload, true);
    for (int i : {GraphicsMatrix_View, GraphicsMatrix_World, GraphicsMatrix_WorldView})
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(upload[i].m[e], GraphicsMatrices[i].m[e]) << i;
    for (int i : {GraphicsMatrix_Projection, GraphicsMatrix_WorldViewProjection}) {
        Matrix4x4 expected;
        GL_FixClipMatrix(expected, GraphicsMatrices[i], true);
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(upload[i].m[e], expected.m[e]) << i;
    }
}

}  // namespace
