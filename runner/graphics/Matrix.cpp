/*
 * Builds and combines the renderer's 4 x 4 float matrices, element row * 4 + column, for points
 * taken as row vectors. Small vector helpers in the anonymous namespace serve the look-at and axis
 * builders. Most builders start from the identity or from zero and set a few elements.
 * Matrix_BuildTransform composes five builders through Matrix_Multiply, which reads through a
 * temporary so the same matrix can be input and output. Nothing is shared between calls: each
 * function writes only its output, and Matrix_BuildRotationAxis also writes back its axis.
 */
#include "runner/graphics/Matrix.h"

#include <cmath>
#include <cstring>

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed order of operands, e.g. Cross((1,0,0), (0,1,0)) = (0*0 - 0*1, 0*0 - 1*0, 1*1 - 0*0)
// = (0, 0, 1).
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector stays zero instead of becoming NaNs.
Vec3 Normalise(const Vec3& v)
{
    // Only an exactly zero length is caught; a tiny non-zero vector is still divided and may lose
    // precision.
    float length = std::sqrt(Dot(v, v));
    if (length == 0.0f)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

Vec3 ToVec3(const float v[3]) { return {v[0], v[1], v[2]}; }

// Sets all 16 floats to 0.0f, whose bit pattern is all zero bytes.
void SetZero(Matrix4x4& out) { std::memset(out.m, 0, sizeof out.m); }

// Exact comparisons only: negative sizes, NaNs and znear greater than zfar all count as usable.
bool IsDegenerate(float a, float b, float znear, float zfar)
{
    return a == 0.0f || b == 0.0f || znear == zfar;
}

}  // namespace

void Matrix_SetIdentity(Matrix4x4& out)
{
    SetZero(out);
    out.m[0] = out.m[5] = out.m[10] = out.m[15] = 1.0f;
}

void Matrix_Multiply(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b)
{
    // The product is built in a temporary because writing into `out` directly would overwrite
    // elements of `a` or `b` still to be read when they alias it.
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Dot product of row `row` of `a` with column `col` of `b`.
            r.m[row * 4 + col] = a.m[row * 4 + 0] * b.m[0 * 4 + col] + a.m[row * 4 + 1] * b.m[1 * 4 + col]
                               + a.m[row * 4 + 2] * b.m[2 * 4 + col] + a.m[row * 4 + 3] * b.m[3 * 4 + col];
        }
    }
    out = r;
}

void Matrix_BuildRotationX(Matrix4x4& out, float degrees)
{
    float angle = degrees * Matrix_DegToRad;
    float c = std::cos(angle), s = std::sin(angle);
    Matrix_SetIdentity(out);
    // With p' = p x M, y' = y*c + z*s and z' = -y*s + z*c; at 90 degrees (0, 1, 0) goes to about
    // (0, 0, -1), since the float cosine is not exactly zero.
    out.m[5] = c;
    out.m[6] = -s;
    out.m[9] = s;
    out.m[10] = c;
}

void Matrix_BuildRotationY(Matrix4x4& out, float degrees)
{
    float angle = degrees * Matrix_DegToRad;
    float c = std::cos(angle), s = std::sin(angle);
    Matrix_SetIdentity(out);
    // Here x' = x*c - z*s and z' = x*s + z*c; at 90 degrees (1, 0, 0) goes to about (0, 0, 1).
    out.m[0] = c;
    out.m[2] = s;
    out.m[8] = -s;
    out.m[10] = c;
}

void Matrix_BuildRotationZ(Matrix4x4& out, float degrees)
{
    float angle = degrees * Matrix_DegToRad;
    float c = std::cos(angle), s = std::sin(angle);
    Matrix_SetIdentity(out);
    // Here x' = x*c + y*s and y' = -x*s + y*c; at 90 degrees (1, 0, 0) goes to about (0, -1, 0).
    out.m[0] = c;
    out.m[1] = -s;
    out.m[4] = s;
    out.m[5] = c;
}

void Matrix_BuildRotationAxis(Matrix4x4& out, float axis[3], float degrees)
{
    // A zero axis stays zero through Normalise, so the matrix becomes the diagonal c, c, c with no
    // rotation part.
    Vec3 n = Normalise(ToVec3(axis));
    axis[0] = n.x;
    axis[1] = n.y;
    axis[2] = n.z;
    float angle = degrees * Matrix_DegToRad;
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    Matrix_SetIdentity(out);
    // Axis-angle form with t = 1 - c; for n = (0, 0, 1) only elements 0, 1, 4 and 5 differ from
    // the identity.
    out.m[0] = t * n.x * n.x + c;
    out.m[1] = t * n.x * n.y + s * n.z;
    out.m[2] = t * n.x * n.z - s * n.y;
    out.m[4] = t * n.x * n.y - s * n.z;
    out.m[5] = t * n.y * n.y + c;
    out.m[6] = t * n.y * n.z + s * n.x;
    out.m[8] = t * n.x * n.z + s * n.y;
    out.m[9] = t * n.y * n.z - s * n.x;
    out.m[10] = t * n.z * n.z + c;
}

void Matrix_BuildTranslation(Matrix4x4& out, float x, float y, float z)
{
    Matrix_SetIdentity(out);
    // Row 3 holds the offset because a point's implied w of 1 multiplies that row.
    out.m[12] = x;
    out.m[13] = y;
    out.m[14] = z;
}

void Matrix_BuildScale(Matrix4x4& out, float x, float y, float z)
{
    Matrix_SetIdentity(out);
    out.m[0] = x;
    out.m[5] = y;
    out.m[10] = z;
}

// Forward runs from eye to target; right is up x forward; the true up is rebuilt as forward x
// right, so a tilted `up` still gives perpendicular axes. With eye equal to target, or up parallel
// to forward, Normalise leaves zero axes in place. Example: eye (0, 0, -5), target at the origin,
// up (0, 1, 0) gives axes (1,0,0), (0,1,0), (0,0,1) and element 14 = 5, so the eye maps to the
// origin.
void Matrix_BuildLookAt(Matrix4x4& out, const float eye[3], const float target[3], const float up[3])
{
    Vec3 from = ToVec3(eye);
    Vec3 zaxis = Normalise(Sub(ToVec3(target), from));
    Vec3 upAxis = Normalise(ToVec3(up));
    Vec3 xaxis = Normalise(Cross(upAxis, zaxis));
    Vec3 yaxis = Normalise(Cross(zaxis, xaxis));
    SetZero(out);
    // Each axis fills a column, so p x M yields the point's component along every axis.
    out.m[0] = xaxis.x;
    out.m[4] = xaxis.y;
    out.m[8] = xaxis.z;
    out.m[1] = yaxis.x;
    out.m[5] = yaxis.y;
    out.m[9] = yaxis.z;
    out.m[2] = zaxis.x;
    out.m[6] = zaxis.y;
    out.m[10] = zaxis.z;
    // Row 3 subtracts the eye's position along each axis.
    out.m[12] = -Dot(xaxis, from);
    out.m[13] = -Dot(yaxis, from);
    out.m[14] = -Dot(zaxis, from);
    out.m[15] = 1.0f;
}

void Matrix_BuildOrtho(Matrix4x4& out, float width, float height, float znear, float zfar)
{
    if (IsDegenerate(width, height, znear, zfar)) {
        Matrix_SetIdentity(out);
        return;
    }
    SetZero(out);
    // x and y map a box of the given size, centred on the origin, onto -1..1.
    out.m[0] = 2.0f / width;
    out.m[5] = 2.0f / height;
    // z' = (z - znear) / (zfar - znear); with znear 1 and zfar 101, z = 51 gives 0.5.
    out.m[10] = 1.0f / (zfar - znear);
    out.m[14] = znear / (znear - zfar);
    out.m[15] = 1.0f;
}

void Matrix_BuildPerspective(Matrix4x4& out, float width, float height, float znear, float zfar)
{
    if (IsDegenerate(width, height, znear, zfar)) {
        Matrix_SetIdentity(out);
        return;
    }
    SetZero(out);
    // Element 11 copies z into w, and element 15 stays zero, for the later division by w.
    out.m[0] = 2.0f * znear / width;
    out.m[5] = 2.0f * znear / height;
    // Before division z' = (z - znear) * zfar / (zfar - znear); with znear 1 and zfar 100, z = 1
    // gives 0 and z = 100 gives 100, which becomes 1 after division by w = 100.
    out.m[10] = zfar / (zfar - znear);
    out.m[11] = 1.0f;
    out.m[14] = -znear * zfar / (zfar - znear);
}

void Matrix_BuildPerspectiveFov(Matrix4x4& out, float fovRadians, float aspect, float znear, float zfar)
{
    // The zero checks apply to the angle and the aspect here instead of a width and a height.
    if (IsDegenerate(fovRadians, aspect, znear, zfar)) {
        Matrix_SetIdentity(out);
        return;
    }
    // Cotangent of half the angle, e.g. 90 degrees (pi/2 radians) gives 1 / tan(pi/4) = 1.
    float f = 1.0f / std::tan(fovRadians / 2.0f);
    SetZero(out);
    out.m[5] = f;
    // Dividing by the aspect narrows x, so a wide view does not stretch horizontally.
    out.m[0] = f / aspect;
    out.m[10] = zfar / (zfar - znear);
    out.m[11] = 1.0f;
    out.m[14] = -znear * zfar / (zfar - znear);
}

void Matrix_BuildTransform(Matrix4x4& out, float x, float y, float z,
                           float xrot, float yrot, float zrot,
                           float xscale, float yscale, float zscale)
{
    Matrix4x4 rotY, rotX, rotZ, scale, move;
    Matrix_BuildRotationY(rotY, yrot);
    Matrix_BuildRotationX(rotX, xrot);
    Matrix_BuildRotationZ(rotZ, zrot);
    Matrix_BuildScale(scale, xscale, yscale, zscale);
    Matrix_BuildTranslation(move, x, y, z);
    // Each later product reuses `out` as both operand and result, which relies on
    // Matrix_Multiply's temporary; translation comes last so the offset itself is neither turned
    // nor scaled.
    Matrix_Multiply(out, rotY, rotX);
    Matrix_Multiply(out, out, rotZ);
    Matrix_Multiply(out, out, scale);
    Matrix_Multiply(out, out, move);
}

void Matrix_TransformPoint(const Matrix4x4& m, const float in[3], float out[3])
{
    float x = in[0], y = in[1], z = in[2];
    // Elements 3, 7, 11 and 15 are never read, so a projection's w is dropped.
    out[0] = x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12];
    out[1] = x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13];
    out[2] = x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14];
}
