#pragma once
// The bounding polygons of a posed skeleton (its bounding-box attachments
// in room coordinates) with their common box, and the tests against them.

#include <string>
#include <vector>

namespace skel {

class Skeleton;

struct BoundsPolygon {
    std::string name;
    std::vector<float> points;  // x0, y0, x1, y1, ...
};

class SkeletonBounds {
public:
    void Update(const Skeleton& skeleton);

    const std::vector<BoundsPolygon>& Polygons() const { return polygons_; }
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    // A polygon holds the point (even-odd rule).
    bool ContainsPoint(float x, float y) const;
    // Some polygon edge crosses the segment.
    bool IntersectsSegment(float x1, float y1, float x2, float y2) const;

private:
    std::vector<BoundsPolygon> polygons_;
};

bool Polygon_ContainsPoint(const std::vector<float>& points, float x, float y);
bool Polygon_IntersectsSegment(const std::vector<float>& points, float x1, float y1, float x2, float y2);

}  // namespace skel
