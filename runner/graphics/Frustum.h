#pragma once
// The six clip planes of a view x projection matrix, for sphere culling.

struct Matrix4x4;

struct FrustumPlanes {
    // Left, right, top, bottom, near, far; each (a, b, c, d) with (a, b, c)
    // of unit length, pointing into the visible volume.
    float plane[6][4];
};

// The plane set `frustum_build` fills and `frustum_test_sphere` reads; it
// keeps the planes of the last build until the next one.
extern FrustumPlanes Graphics_FrustumPlanes;

void Frustum_Build(FrustumPlanes& out, const Matrix4x4& viewProjection);

// True unless the sphere lies wholly outside one of the planes.
bool Frustum_TestSphere(const FrustumPlanes& planes, float x, float y, float z, float radius);
