#include "runner/graphics/Frustum.h"

#include "runner/graphics/Matrix.h"

#include <cmath>

FrustumPlanes Graphics_FrustumPlanes = {};

namespace {

struct PlaneRule {
    int column;  // the column added to or subtracted from column 3; -1 for none
    float sign;  // +1 adds, -1 subtracts, 0 takes the column alone
};

// Planes in the order left, right, top, bottom, near, far.
constexpr PlaneRule kPlaneRules[6] = {
    {0, 1.0f}, {0, -1.0f}, {1, -1.0f}, {1, 1.0f}, {2, 0.0f}, {2, -1.0f},
};

float Column(const Matrix4x4& m, int column, int row) { return m.m[row * 4 + column]; }

}  // namespace

void Frustum_Build(FrustumPlanes& out, const Matrix4x4& m)
{
    for (int p = 0; p < 6; ++p) {
        const PlaneRule& rule = kPlaneRules[p];
        float* plane = out.plane[p];
        for (int k = 0; k < 4; ++k) {
            float c = Column(m, rule.column, k);
            plane[k] = rule.sign == 0.0f ? c : Column(m, 3, k) + rule.sign * c;
        }
        float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length == 0.0f)
            continue;  // a degenerate matrix: keep the raw plane rather than NaNs
        for (int k = 0; k < 4; ++k)
            plane[k] /= length;
    }
}

bool Frustum_TestSphere(const FrustumPlanes& planes, float x, float y, float z, float radius)
{
    for (const auto& p : planes.plane) {
        if (p[0] * x + p[1] * y + p[2] * z + p[3] + radius < 0.0f)
            return false;
    }
    return true;
}
