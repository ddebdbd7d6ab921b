/*
 * Collects the world-space polygons of a skeleton's bounding-box attachments and the box around
 * all their points, then tests points and segments against those polygons. Update must run again
 * after the pose changes, because ContainsPoint and IntersectsSegment only read the polygons it
 * stored. The free Polygon_ functions take a flat x, y list, so they serve both the stored set and
 * any single polygon.
 */
#include "runner/skeleton/SkeletonBounds.h"

#include <algorithm>

#include "runner/skeleton/SkeletonPose.h"

namespace skel {

void SkeletonBounds::Update(const Skeleton& skeleton)
{
    // Everything from the previous pose is dropped first. With no bounding-box attachment, the box
    // stays at all zeros.
    polygons_.clear();
    minX = minY = 0;
    maxX = maxY = 0;
    // The first point seeds the box so it does not stretch to the origin. Without this, a skeleton
    // standing near (100, 100) would report minX 0.
    bool first = true;
    for (const Slot& slot : skeleton.Slots()) {
        if (slot.attachment == nullptr || slot.attachment->kind != AttachmentKind::BoundingBox)
            continue;
        BoundsPolygon polygon;
        polygon.name = slot.attachment->name;
        skeleton.ComputeWorldVertices(slot, *slot.attachment, &polygon.points);
        // Points come as x, y pairs, and a stray last number without its y is skipped.
        for (size_t i = 0; i + 1 < polygon.points.size(); i += 2) {
            const float x = polygon.points[i], y = polygon.points[i + 1];
            if (first) {
                minX = maxX = x;
                minY = maxY = y;
                first = false;
            }
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
        polygons_.push_back(std::move(polygon));
    }
}

bool Polygon_ContainsPoint(const std::vector<float>& p, float x, float y)
{
    const size_t n = p.size() / 2;
    bool inside = false;
    // Counts the edges crossed to the left of the point, and each crossing flips inside. j trails
    // i, so the last edge closes from the last point back to the first. For the square
    // (0,0),(2,0),(2,2),(0,2) and the point (1,1), only the edge at x 0 counts, so the point is
    // inside.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        // An edge counts only when one end lies below y and the other at or above it. So a corner
        // exactly at y is counted once, and yj - yi is never zero in the division.
        if ((yi < y && yj >= y) || (yj < y && yi >= y))
            if (xi + (y - yi) / (yj - yi) * (xj - xi) < x)
                inside = !inside;
    }
    // Fewer than three points enclose nothing, whatever the loop found.
    return n >= 3 && inside;
}

bool Polygon_IntersectsSegment(const std::vector<float>& p, float x1, float y1, float x2, float y2)
{
    const size_t n = p.size() / 2;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    // Each edge a→b is solved against the segment: s is the share along the segment and t the
    // share along the edge, and both lie in [0, 1] where they meet. Working in doubles keeps large
    // coordinates from losing precision in the products.
    for (size_t i = 0, j = n - 1; i < n && n >= 2; j = i++) {
        const double ax = p[2 * j], ay = p[2 * j + 1], bx = p[2 * i], by = p[2 * i + 1];
        const double ex = bx - ax, ey = by - ay;
        const double denominator = dx * ey - dy * ex;
        // Parallel edges, collinear ones included, are skipped and never report a crossing.
        if (denominator == 0)
            continue;
        const double s = ((ax - x1) * ey - (ay - y1) * ex) / denominator;
        const double t = ((ax - x1) * dy - (ay - y1) * dx) / denominator;
        if (s >= 0 && s <= 1 && t >= 0 && t <= 1)
            return true;
    }
    return false;
}

bool SkeletonBounds::ContainsPoint(float x, float y) const
{
    for (const BoundsPolygon& polygon : polygons_)
        if (Polygon_ContainsPoint(polygon.points, x, y))
            return true;
    return false;
}

bool SkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const
{
    for (const BoundsPolygon& polygon : polygons_)
        if (Polygon_IntersectsSegment(polygon.points, x1, y1, x2, y2))
            return true;
    return false;
}

}  // namespace skel
