// Matrix builders and the stack against results worked out by hand, in the
// row-vector, left-handed, depth 0..1 convention.
#include "runner/graphics/Frustum.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/MatrixStack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

constexpr float kEps = 1e-5f;

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;

Vec3 Transform(const Matrix4x4& m, Vec3 p)
{
    Vec3 out;
    Matrix_TransformPoint(m, p.data(), out.data());
    return out;
}

// (x, y, z, 1) x m with w kept, to check clip-space depth.
Vec4 TransformHomogeneous(const Matrix4x4& m, Vec3 p)
{
    Vec4 out;
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m.m[c] + p[1] * m.m[4 + c] + p[2] * m.m[8 + c] + m.m[12 + c];
    return out;
}

void ExpectVec(Vec3 actual, Vec3 expected)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], kEps) << "component " << i;
}

void ExpectMatrix(const Matrix4x4& actual, const std::array<float, 16>& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected[i], kEps) << "element " << i;
}

void ExpectSameMatrix(const Matrix4x4& actual, const Matrix4x4& expected)
{
    std::array<float, 16> e;
    // Copies the raw array into a std::array so that both forms of expectation share
    // ExpectMatrix's per-element messages.
    std::copy(std::begin(expected.m), std::end(expected.m), e.begin());
    ExpectMatrix(actual, e);
}

const std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Matrix, MultiplyByIdentityKeepsTheMatrixAndMayAlias)
{
    Matrix4x4 a, identity;
    for (int i = 0; i < 16; ++i)
        a.m[i] = float(i + 1);
    Matrix_SetIdentity(identity);
    Matrix4x4 out;
    Matrix_Multiply(out, a, identity);
    ExpectSameMatrix(out, a);
    Matrix_Multiply(a, identity, a);  // output aliases an input
    ExpectSameMatrix(a, out);
}

TEST(Matrix, LeftFactorActsOnThePointFirst)
{
    Matrix4x4 move, turn, both;
    Matrix_BuildTranslation(move, 10, 0, 0);
    Matrix_BuildRotationZ(turn, 90);
    // both = move x turn, and with row vectors the point is multiplied by move first: the origin
    // goes to (10, 0, 0), then a 90 degree turn about z takes +x to -y.
    Matrix_Multiply(both, move, turn);
    // Moved to (10, 0, 0), then turned a quarter about z.
    ExpectVec(Transform(both, {0, 0, 0}), {0, -10, 0});
    // Turned first, the origin stays put, then moves to (10, 0, 0).
    Matrix_Multiply(both, turn, move);
    ExpectVec(Transform(both, {0, 0, 0}), {10, 0, 0});
}

TEST(Matrix, AxisRotations)
{
    struct Case {
        void (*build)(Matrix4x4&, float);
        Vec3 in, out;
    } cases[] = {
        {Matrix_BuildRotationX, {0, 1, 0}, {0, 0, -1}},
        {Matrix_BuildRotationY, {1, 0, 0}, {0, 0, 1}},
        {Matrix_BuildRotationZ, {1, 0, 0}, {0, -1, 0}},
        {Matrix_BuildRotationZ, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Matrix4x4 m;
        // Angles are in degrees; the cases pin the left-handed sense, e.g. about z, +x goes to -y
        // and +y goes to +x.
        c.build(m, 90);
        ExpectVec(Transform(m, c.in), c.out);
    }
}

TEST(Matrix, AxisRotationTurnsTheOtherWayAndNormalisesTheAxis)
{
    struct Case {
        Vec3 axis;
        void (*build)(Matrix4x4&, float);
    } cases[] = {
        {{2, 0, 0}, Matrix_BuildRotationX},
        {{0, 3, 0}, Matrix_BuildRotationY},
        {{0, 0, 4}, Matrix_BuildRotationZ},
    };
    for (const Case& c : cases) {
        Matrix4x4 single, axis;
        c.build(single, 37);
        // A copy, because the axis builder normalises the axis it is given in place, as the length
        // check after the call shows.
        Vec3 v = c.axis;
        // The axis builder at -37 must match the single-axis builder at +37, so the two turn
        // opposite ways for the same sign.
        Matrix_BuildRotationAxis(axis, v.data(), -37);
        ExpectSameMatrix(axis, single);
        EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, kEps);
    }
}

TEST(Matrix, TransformRotatesYThenXThenZThenScalesThenMoves)
{
    Matrix4x4 m;
    Matrix_BuildTransform(m, 0, 0, 0, 0, 0, 90, 1, 1, 1);
    ExpectVec(Transform(m, {1, 0, 0}), {0, -1, 0});
    // y first: (1,0,0) -> (0,0,1); then x: -> (0,1,0). The other order
    // would give (0,0,1).
    Matrix_BuildTransform(m, 0, 0, 0, 90, 90, 0, 1, 1, 1);
    ExpectVec(Transform(m, {1, 0, 0}), {0, 1, 0});
    // Scale acts along the world axes after the rotation.
    Matrix_BuildTransform(m, 0, 0, 0, 0, 0, 90, 5, 1, 1);
    ExpectVec(Transform(m, {1, 0, 0}), {0, -1, 0});
    // Scale then move: (1, 1, 1) x 2 + (1, 2, 3) = (3, 4, 5).
    Matrix_BuildTransform(m, 1, 2, 3, 0, 0, 0, 2, 2, 2);
    ExpectVec(Transform(m, {1, 1, 1}), {3, 4, 5});
}

TEST(Matrix, LookAtIsALeftHandedView)
{
    Matrix4x4 m;
    float eye[3] = {0, 0, -10}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    Matrix_BuildLookAt(m, eye, target, up);
    // Looking along +z from z = -10 needs no rotation, so the view is a pure move of +10 in z.
    ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1});

    // Looking down -x from (5, 0, 0): +z of the world is to the right.
    float eye2[3] = {5, 0, 0}, up2[3] = {0, 2, 0};
    // up2 has length 2 yet gives the same axes as a unit up. Forward is -x and up x forward = (0,
    // 0, 1), so world +z becomes view +x, and the origin lies 5 ahead.
    Matrix_BuildLookAt(m, eye2, target, up2);
    ExpectVec(Transform(m, {0, 0, 0}), {0, 0, 5});
    ExpectVec(Transform(m, {0, 0, 1}), {1, 0, 5});
    ExpectVec(Transform(m, {0, 1, 0}), {0, 1, 5});
}

TEST(Matrix, OrthoMapsDepthZeroToOne)
{
    Matrix4x4 m;
    Matrix_BuildOrtho(m, 100, 50, 1, 10);
    // Width 100 and height 50 give 2/100 = 0.02 and 2/50 = 0.04; depth scales by 1/(10 - 1) and is
    // offset by -1/9.
    ExpectMatrix(m, {0.02f, 0, 0, 0, 0, 0.04f, 0, 0, 0, 0, 1.0f / 9, 0, 0, 0, -1.0f / 9, 1});
    ExpectVec(Transform(m, {50, 25, 1}), {1, 1, 0});
    ExpectVec(Transform(m, {-50, -25, 10}), {-1, -1, 1});
}

TEST(Matrix, PerspectiveMapsNearAndFarToZeroAndOne)
{
    Matrix4x4 m;
    Matrix_BuildPerspective(m, 2, 2, 1, 11);
    // 2n/w = 2n/h = 1, f/(f - n) = 11/10 = 1.1, and -n*f/(f - n) = -1.1; element 11 copies z into
    // w.
    ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0});
    Vec4 nearPoint = TransformHomogeneous(m, {1, 1, 1});
    // At z = 1: 1.1 - 1.1 = 0 with w = 1. At z = 11: 12.1 - 1.1 = 11 with w = 11, giving 1.
    EXPECT_NEAR(nearPoint[2] / nearPoint[3], 0.0f, kEps);
    EXPECT_NEAR(nearPoint[0] / nearPoint[3], 1.0f, kEps);
    Vec4 farPoint = TransformHomogeneous(m, {0, 0, 11});
    EXPECT_NEAR(farPoint[2] / farPoint[3], 1.0f, kEps);

    Matrix_BuildPerspectiveFov(m, 90 * Matrix_DegToRad, 2, 1, 11);
    // A 90 degree field of view gives a y scale of 1/tan 45 = 1, and aspect 2 halves x to 0.5.
    ExpectMatrix(m, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0});
}

TEST(Matrix, DegenerateProjectionsAreTheIdentity)
{
    struct Case {
        void (*build)(Matrix4x4&, float, float, float, float);
        float a, b, znear, zfar;
    } cases[] = {
        {Matrix_BuildOrtho, 0, 100, 1, 10},
        {Matrix_BuildOrtho, 100, 0, 1, 10},
        {Matrix_BuildOrtho, 100, 100, 5, 5},
        {Matrix_BuildPerspective, 0, 100, 1, 10},
        {Matrix_BuildPerspective, 100, 100, 3, 3},
        {Matrix_BuildPerspectiveFov, 0, 1, 1, 10},
        {Matrix_BuildPerspectiveFov, 1, 0, 1, 10},
    };
    // A zero width, height, field of view or aspect, or znear equal to zfar, yields the identity
    // instead of dividing by zero.
    for (const Case& c : cases) {
        Matrix4x4 m;
        c.build(m, c.a, c.b, c.znear, c.zfar);
        ExpectMatrix(m, kIdentity);
    }
}

TEST(MatrixStack, HoldsFiftyPushesAndRefusesTheNext)
{
    MatrixStack stack;
    EXPECT_TRUE(stack.IsEmpty());
    Matrix4x4 m;
    Matrix_BuildTranslation(m, 1, 2, 3);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(i % 2 ? stack.Push() : stack.PushMultiply(m)) << i;
    EXPECT_TRUE(stack.IsFull());
    Matrix4x4 before = stack.Top();
    // Once full, neither push changes the index or the top.
    EXPECT_FALSE(stack.Push());
    EXPECT_FALSE(stack.PushMultiply(m));
    EXPECT_EQ(stack.TopIndex(), 50);
    ExpectSameMatrix(stack.Top(), before);
}

TEST(MatrixStack, PushComposesNewOnTheLeftAndPopAtTheBaseResets)
{
    MatrixStack stack;
    Matrix4x4 base, m, n;
    Matrix_BuildTranslation(base, 5, 0, 0);
    Matrix_BuildScale(m, 2, 2, 2);
    Matrix_BuildRotationZ(n, 90);
    // SetTop replaces the base entry without pushing, so three pops later the stack counts as
    // empty again.
    stack.SetTop(base);
    ASSERT_TRUE(stack.PushMultiply(m));
    ASSERT_TRUE(stack.PushMultiply(n));
    Matrix4x4 expected;
    // Expected top = n x m x base: the newest factor sits on the left, so it acts on the point
    // first.
    Matrix_Multiply(expected, n, m);
    Matrix_Multiply(expected, expected, base);
    ExpectSameMatrix(stack.Top(), expected);
    // (1,0,0): turned to (0,-1,0), doubled, moved by 5 in x.
    ExpectVec(Transform(stack.Top(), {1, 0, 0}), {5, -2, 0});

    // A plain push duplicates the current top.
    ASSERT_TRUE(stack.Push());
    ExpectSameMatrix(stack.Top(), expected);
    stack.Pop();
    stack.Pop();
    stack.Pop();
    ExpectSameMatrix(stack.Top(), base);
    EXPECT_TRUE(stack.IsEmpty());
    // A pop at the base leaves the stack empty and resets the top to the identity.
    stack.Pop();
    EXPECT_TRUE(stack.IsEmpty());
    ExpectMatrix(stack.Top(), kIdentity);
}

TEST(Frustum, SpheresInsideAndOutsideThePerspectiveView)
{
    Matrix4x4 view, projection, viewProjection;
    float eye[3] = {0, 0, -10}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    Matrix_BuildLookAt(view, eye, target, up);
    Matrix_BuildPerspectiveFov(projection, 90 * Matrix_DegToRad, 1, 1, 100);
    Matrix_Multiply(viewProjection, view, projection);
    FrustumPlanes planes;
    Frustum_Build(planes, viewProjection);
    // Each plane normal must be unit length so that plane distances are in world units and can be
    // compared with a sphere's radius.
    for (const auto& p : planes.plane)
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, kEps);

    // At x = 0 the view is 10 units ahead, and with a 90 degree square view it reaches 10 either
    // side: x = 15 with radius 1 misses, x = 10.5 overlaps, y = -12 misses.
    struct Case {
        float x, y, z, radius;
        bool inside;
    } cases[] = {
        {0, 0, 0, 1, true},       // the view's centre
        {0, 0, -20, 1, false},    // wholly behind the camera
        {0, 0, 200, 1, false},    // beyond the far plane
        {15, 0, 0, 1, false},     // right of a 90 degree view 10 away
        {10.5f, 0, 0, 1, true},   // overlapping the right plane
        {0, -12, 0, 1, false},    // below
    };
    for (const Case& c : cases)
        EXPECT_EQ(Frustum_TestSphere(planes, c.x, c.y, c.z, c.radius), c.inside)
            << c.x << "," << c.y << "," << c.z;
}

}  // namespace
