#pragma once
// The renderer's 4 x 4 matrices.
//
// Conventions every matrix of the engine keeps on the CPU side: row-major
// storage (element = row * 4 + column), points are row vectors multiplied
// from the left (p' = p x M) so the translation sits in elements 12, 13, 14,
// and in a product A x B the matrix A acts on a point first. The spaces are
// left-handed with depth running 0..1. All arithmetic is single precision,
// because stored matrices and script results must match the engine's own
// rounding. Any fix-up a particular GPU API needs is applied at upload only.

struct Matrix4x4 {
    float m[16];
};

// Degrees to radians, as a float so that converted angles round alike.
inline constexpr float Matrix_DegToRad = 0.017453292f;

void Matrix_SetIdentity(Matrix4x4& out);

// out = a x b. `out` may be the same object as `a` or `b`.
void Matrix_Multiply(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b);

// Rotations about one axis, angle in degrees.
void Matrix_BuildRotationX(Matrix4x4& out, float degrees);
void Matrix_BuildRotationY(Matrix4x4& out, float degrees);
void Matrix_BuildRotationZ(Matrix4x4& out, float degrees);

// Rotation about an arbitrary axis, angle in degrees. The axis is normalised
// first and written back to the caller. It turns the opposite way to the
// single-axis builders, which is why callers pass the negated angle: a
// rotation by -a about (0, 0, 1) equals Matrix_BuildRotationZ(a).
void Matrix_BuildRotationAxis(Matrix4x4& out, float axis[3], float degrees);

void Matrix_BuildTranslation(Matrix4x4& out, float x, float y, float z);
void Matrix_BuildScale(Matrix4x4& out, float x, float y, float z);

// A left-handed view matrix looking from `eye` at `target`.
void Matrix_BuildLookAt(Matrix4x4& out, const float eye[3], const float target[3], const float up[3]);

// Projections to depth 0..1. Each gives the identity for a degenerate input
// (a zero size or znear == zfar) rather than a matrix full of infinities.
void Matrix_BuildOrtho(Matrix4x4& out, float width, float height, float znear, float zfar);
void Matrix_BuildPerspective(Matrix4x4& out, float width, float height, float znear, float zfar);
void Matrix_BuildPerspectiveFov(Matrix4x4& out, float fovRadians, float aspect, float znear, float zfar);

// RotationY(yrot) x RotationX(xrot) x RotationZ(zrot) x Scale x Translation,
// angles in degrees: a point turns about y, then x, then z, is scaled along
// the world axes and then moved.
void Matrix_BuildTransform(Matrix4x4& out, float x, float y, float z,
                           float xrot, float yrot, float zrot,
                           float xscale, float yscale, float zscale);

// (x, y, z, 1) x m without the division by w.
void Matrix_TransformPoint(const Matrix4x4& m, const float in[3], float out[3]);
