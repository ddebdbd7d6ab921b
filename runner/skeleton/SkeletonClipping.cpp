/*
 * Cuts each triangle against every edge of a convex clip polygon in turn, keeping the part on the
 * inside. Where an edge is crossed, texture coordinates are interpolated along with the position.
 * The surviving convex piece is then fanned back into triangles. The polygon's winding is measured
 * once, so the inside test works for either orientation.
 */
#include "runner/skeleton/SkeletonClipping.h"

namespace skel {

namespace {

struct ClipVertex {
    float x, y, u, v;
};

// Twice the polygon's signed area: its winding.
float Winding(const std::vector<float>& p)
{
    const size_t n = p.size() / 2;
    float area = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        area += p[2 * j] * p[2 * i + 1] - p[2 * i] * p[2 * j + 1];
    return area;
}

// Which side of the edge a→b the point lies on, turned so that the
// polygon's inside is positive.
float Side(float ax, float ay, float bx, float by, float px, float py, float sign)
{
    // This is the cross product of a→b and a→p. For a polygon with positive winding it is already
    // positive on the inside, and sign -1 flips it for the other winding.
    return sign * ((bx - ax) * (py - ay) - (by - ay) * (px - ax));
}

ClipVertex Cross(const ClipVertex& p, const ClipVertex& q, float sp, float sq)
{
    // sp and sq lie on different sides, so sp - sq is never zero. For example, sp 1 and sq -3 give
    // t 0.25, a quarter of the way from p to q.
    const float t = sp / (sp - sq);
    return ClipVertex{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t};
}

}  // namespace

void Clip_Triangles(const std::vector<float>& polygon, const float* xy, const float* uv, const uint16_t* indices,
                    uint32_t count, std::vector<float>* outXY, std::vector<float>* outUV)
{
    outXY->clear();
    outUV->clear();
    const size_t n = polygon.size() / 2;
    if (n < 3)
        return;
    // A polygon with zero area is treated as positive.
    const float sign = Winding(polygon) < 0 ? -1.0f : 1.0f;
    std::vector<ClipVertex> shape, next;
    // Trailing corners that do not make a whole triangle are ignored.
    for (uint32_t t = 0; t + 2 < count; t += 3) {
        shape.clear();
        for (uint32_t k = 0; k < 3; ++k) {
            const size_t i = indices[t + k];
            shape.push_back(ClipVertex{xy[2 * i], xy[2 * i + 1], uv[2 * i], uv[2 * i + 1]});
        }
        // Stops early once a triangle has been cut away entirely.
        for (size_t e = 0; e < n && !shape.empty(); ++e) {
            const size_t f = (e + 1) % n;
            const float ax = polygon[2 * e], ay = polygon[2 * e + 1], bx = polygon[2 * f], by = polygon[2 * f + 1];
            next.clear();
            for (size_t k = 0; k < shape.size(); ++k) {
                const ClipVertex& p = shape[k];
                const ClipVertex& q = shape[(k + 1) % shape.size()];
                const float sp = Side(ax, ay, bx, by, p.x, p.y, sign), sq = Side(ax, ay, bx, by, q.x, q.y, sign);
                // A point exactly on the edge, with side 0, counts as inside and is kept.
                if (sp >= 0)
                    next.push_back(p);
                if ((sp >= 0) != (sq >= 0))
                    next.push_back(Cross(p, q, sp, sq));
            }
            shape.swap(next);
        }
        // The clipped piece stays convex, so a fan from its first corner covers it. Pieces with
        // fewer than three corners add nothing.
        for (size_t k = 1; k + 1 < shape.size(); ++k)
            for (const ClipVertex* c : {&shape[0], &shape[k], &shape[k + 1]}) {
                outXY->insert(outXY->end(), {c->x, c->y});
                outUV->insert(outUV->end(), {c->u, c->v});
            }
    }
}

}  // namespace skel
