// The library checks its arguments with assertions that end the process;
// these checks follow the same rules so that nothing it would refuse ever
// reaches it.
#include "runner/physics/PhysicsValidate.h"

#include <box2d/b2_common.h>
#include <box2d/b2_settings.h>

#include <cmath>

bool Physics_Finite(float value) { return std::isfinite(value); }
// The bound keeps a double within float range, since the largest float is just above 3.4e38, so
// its conversion to float is finite as well.
bool Physics_Finite(double value) { return std::isfinite(value) && std::fabs(value) <= 3.4e38; }

namespace {

// The points left after the library's welding of points closer than half
// its smallest distance.
int32_t WeldPoints(const b2Vec2* points, int32_t count, b2Vec2* out)
{
    // Each point is compared only with those already kept, so of two close points the earlier one
    // stays: with slop s, a point 0.4 s from a kept one is dropped and one 0.6 s away is kept.
    // `out` needs room for `count` points, which the caller bounds to b2_maxPolygonVertices.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        // One non-finite point makes the whole set unusable, because 0 kept points is below any
        // polygon's 3.
        if (!Physics_Finite(points[i].x) || !Physics_Finite(points[i].y))
            return 0;
        bool unique = true;
        for (int32_t j = 0; j < kept; ++j)
            if (b2DistanceSquared(points[i], out[j]) < (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop)) {
                unique = false;
                break;
            }
        if (unique)
            out[kept++] = points[i];
    }
    return kept;
}

// The convex hull the library builds (gift wrapping from the rightmost
// point); 0 when it cannot close one of at most 8 points.
int32_t WrapHull(const b2Vec2* ps, int32_t n, b2Vec2* hullOut)
{
    // The walk starts at the point with the largest x, with ties going to the smallest y; such an
    // extreme point is always on the hull. `n` must be at least 1.
    int32_t i0 = 0;
    float x0 = ps[0].x;
    for (int32_t i = 1; i < n; ++i) {
        const float x = ps[i].x;
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
            i0 = i;
            x0 = x;
        }
    }
    int32_t hull[b2_maxPolygonVertices];
    int32_t m = 0;
    int32_t ih = i0;
    for (;;) {
        // Besides limiting the hull to 8 points, this cap ends the walk when it never returns to
        // its start.
        if (m >= b2_maxPolygonVertices)
            return 0;
        hull[m] = ih;
        int32_t ie = 0;
        for (int32_t j = 1; j < n; ++j) {
            // The candidate starts as the first point that is not the current hull point.
            if (ie == ih) {
                ie = j;
                continue;
            }
            const b2Vec2 r = ps[ie] - ps[hull[m]];
            const b2Vec2 v = ps[j] - ps[hull[m]];
            const float c = b2Cross(r, v);
            // A point to the right of the current candidate edge replaces it, so every other point
            // ends on the left. On a tie in direction the farther point wins, which skips the
            // middle points of a straight run.
            if (c < 0.0f)
                ie = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared())
                ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0)
            break;
    }
    for (int32_t i = 0; i < m; ++i)
        hullOut[i] = ps[hull[i]];
    return m;
}

}  // namespace

bool Physics_PolygonUsable(const b2Vec2* points, int32_t count)
{
    if (count < 3 || count > b2_maxPolygonVertices)
        return false;
    b2Vec2 welded[b2_maxPolygonVertices];
    const int32_t n = WeldPoints(points, count, welded);
    if (n < 3)
        return false;
    b2Vec2 hull[b2_maxPolygonVertices];
    const int32_t m = WrapHull(welded, n, hull);
    if (m < 3)
        return false;
    // The area is a fan sum from hull[0]. For the hull (1,0),(1,1),(0,1),(0,0) the triangles give
    // 0 + 0.5 + 0.5 + 0 = 1.
    float area = 0.0f;
    for (int32_t i = 0; i < m; ++i) {
        const b2Vec2 edge = hull[(i + 1) % m] - hull[i];
        // Any edge of length epsilon or less makes the polygon unusable.
        if (edge.LengthSquared() <= b2_epsilon * b2_epsilon)
            return false;
        area += 0.5f * b2Cross(hull[i] - hull[0], hull[(i + 1) % m] - hull[0]);
    }
    return area > b2_epsilon;
}

bool Physics_ChainUsable(const b2Vec2* points, int32_t count, bool loop)
{
    if (count < (loop ? 3 : 2))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!Physics_Finite(points[i].x) || !Physics_Finite(points[i].y))
            return false;
        if (i + 1 < count || loop) {
            const b2Vec2& next = points[(i + 1) % count];
            // For a loop, the modulo also checks the last point against the first. With 3 points
            // the pairs checked are (0,1), (1,2) and (2,0).
            if (b2DistanceSquared(points[i], next) <= b2_linearSlop * b2_linearSlop)
                return false;
        }
    }
    return true;
}
