/*
 * Keeps a path's control points and rebuilds the computed curve after every change, so the curve,
 * its length and its time always match the current points, kind, closure and precision. Each
 * editor or transform changes the fields and then calls Compute. Compute builds the straight or
 * smooth point list, then the running distance along it. GetPosition and drawing read only the
 * computed points, finding a place by distance rather than by index. Smooth corners are cut by
 * recursive halving, limited by the precision and by a 4 pixel flatness test.
 */
#include "runner/data/Path.h"

#include <algorithm>
#include <cmath>

namespace path_curve {
namespace {

PathComputedPoint FromControl(const PathControlPoint& p) { return PathComputedPoint{p.x, p.y, p.speed, 0.0f}; }

PathComputedPoint Mid(const PathComputedPoint& a, const PathComputedPoint& b)
{
    return PathComputedPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2, 0.0f};
}

float DistanceSquared(const PathComputedPoint& a, const PathComputedPoint& b)
{
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}

// Control points closer than this (squared, 4 pixels) to an end are not
// divided further.
constexpr float kFlatEnough = 16.0f;

}  // namespace
}  // namespace path_curve

using namespace path_curve;

int32_t CPath::AddPoint(float x, float y, float speed)
{
    points_.push_back(PathControlPoint{x, y, speed});
    Compute();
    return int32_t(points_.size()) - 1;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || index > GetCount())
        return;
    points_.insert(points_.begin() + index, PathControlPoint{x, y, speed});
    Compute();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || index >= GetCount())
        return;
    points_[size_t(index)] = PathControlPoint{x, y, speed};
    Compute();
}

void CPath::DeletePoint(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return;
    points_.erase(points_.begin() + index);
    Compute();
}

void CPath::Clear()
{
    points_.clear();
    Compute();
}

void CPath::Append(const CPath* other)
{
    if (other == nullptr)
        return;
    const std::vector<PathControlPoint> added = other->points_;  // the other path may be this one
    // With the copy taken first, appending a path to itself doubles its list: 3 points become 6.
    points_.insert(points_.end(), added.begin(), added.end());
    Compute();
}

void CPath::Assign(const CPath* other)
{
    if (other == nullptr || other == this)
        return;
    kind_ = other->kind_;
    closed_ = other->closed_;
    precision_ = other->precision_;
    points_ = other->points_;
    Compute();
}

void CPath::SetKind(int32_t kind)
{
    kind_ = kind == 1 ? 1 : 0;
    Compute();
}

void CPath::SetClosed(bool closed)
{
    closed_ = closed;
    Compute();
}

void CPath::SetPrecision(int32_t precision)
{
    precision_ = std::clamp(precision, 0, 8);
    Compute();
}

void CPath::Centre(float* cx, float* cy) const
{
    if (points_.empty()) {
        *cx = *cy = 0.0f;
        return;
    }
    float minX = points_[0].x, maxX = minX, minY = points_[0].y, maxY = minY;
    for (const PathControlPoint& p : points_) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    *cx = (minX + maxX) / 2;
    *cy = (minY + maxY) / 2;
}

void CPath::Shift(float dx, float dy)
{
    for (PathControlPoint& p : points_) {
        p.x += dx;
        p.y += dy;
    }
    Compute();
}

void CPath::Rotate(float degrees)
{
    float cx, cy;
    Centre(&cx, &cy);
    // At 90 degrees c is 0 and s is 1, so a point at (1, 0) from the centre goes to (0, -1).
    const float radians = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    for (PathControlPoint& p : points_) {
        const float x = p.x - cx, y = p.y - cy;
        p.x = c * x + s * y + cx;
        p.y = c * y - s * x + cy;
    }
    Compute();
}

void CPath::Rescale(float xFactor, float yFactor)
{
    float cx, cy;
    Centre(&cx, &cy);
    for (PathControlPoint& p : points_) {
        p.x = (p.x - cx) * xFactor + cx;
        p.y = (p.y - cy) * yFactor + cy;
    }
    Compute();
}

// Each negates one axis about the bounding-box centre: Flip the y offsets, Mirror the x offsets.
void CPath::Flip() { Rescale(1.0f, -1.0f); }
void CPath::Mirror() { Rescale(-1.0f, 1.0f); }

void CPath::Reverse()
{
    std::reverse(points_.begin(), points_.end());
    Compute();
}

PathControlPoint CPath::GetPoint(int32_t index) const
{
    return index >= 0 && index < GetCount() ? points_[size_t(index)] : PathControlPoint{0.0f, 0.0f, 1.0f};
}

void CPath::GetPosition(float t, float* x, float* y, float* speed) const
{
    *x = 0.0f;
    *y = 0.0f;
    *speed = 100.0f;
    const int32_t n = int32_t(computed_.size());
    if (n == 0)
        return;
    t = std::clamp(t, 0.0f, 1.0f);
    const PathComputedPoint* at = &computed_[0];
    // Fewer than two computed points, a zero length or a t of 0 all answer the first computed
    // point.
    if (n > 1 && length_ != 0.0f && t != 0.0f) {
        if (t == 1.0f) {
            at = &computed_[size_t(n - 1)];
        } else {
            // Scans for the first segment whose end lies past d, stopping at the last segment so b
            // is always a real point. With distances 0, 10 and 30 and t 0.5, d is 15, i ends at 1
            // and f is (15 - 10) / 20 = 0.25.
            const float d = length_ * t;
            int32_t i = 0;
            while (i < n - 2 && !(d < computed_[size_t(i + 1)].distance))
                ++i;
            const PathComputedPoint& a = computed_[size_t(i)];
            const PathComputedPoint& b = computed_[size_t(i + 1)];
            // Two equal points make a zero-length segment; its start is answered rather than
            // dividing by zero.
            if (b.distance != a.distance) {
                const float f = (d - a.distance) / (b.distance - a.distance);
                *x = a.x + (b.x - a.x) * f;
                *y = a.y + (b.y - a.y) * f;
                *speed = a.speed + (b.speed - a.speed) * f;
                return;
            }
            at = &a;
        }
    }
    *x = at->x;
    *y = at->y;
    *speed = at->speed;
}

// Kind and precision are kept as given; Compute treats any kind but 1 as straight.
void CPath::LoadFromData(int32_t kind, bool closed, int32_t precision, std::vector<PathControlPoint> points)
{
    kind_ = kind;
    closed_ = closed;
    precision_ = precision;
    points_ = std::move(points);
    Compute();
}

void CPath::SetPoints(int32_t kind, bool closed, const PathControlPoint* points, int32_t count)
{
    kind_ = kind == 1 ? 1 : 0;
    closed_ = closed;
    points_.assign(points, points + std::max(count, 0));
    Compute();
}

void CPath::Compute()
{
    if (kind_ == 1)
        ComputeSmooth();
    else
        ComputeStraight();
    ComputeLength();
}

void CPath::ComputeStraight()
{
    computed_.clear();
    for (const PathControlPoint& p : points_)
        computed_.push_back(FromControl(p));
    // Repeating the first point makes the closing edge count in the length and in GetPosition.
    if (closed_ && !points_.empty())
        computed_.push_back(FromControl(points_[0]));
}

void CPath::ComputeSmooth()
{
    computed_.clear();
    const int32_t n = GetCount();
    if (n == 0)
        return;
    // An open curve keeps its end control points and rounds only the interior corners. With one
    // point, that point is pushed twice; with two points, they form one straight segment.
    if (!closed_)
        computed_.push_back(FromControl(points_[0]));
    // A closed curve rounds every point, taking its neighbours modulo n: at i = n, point 0 is the
    // corner between point n - 1 and point 1.
    const int32_t last = closed_ ? n : n - 2;
    for (int32_t i = 1; i <= last; ++i) {
        const PathComputedPoint p = FromControl(points_[size_t((i - 1) % n)]);
        const PathComputedPoint c = FromControl(points_[size_t(i % n)]);
        const PathComputedPoint q = FromControl(points_[size_t((i + 1) % n)]);
        // Each corner becomes a curve from the middle of its incoming edge, pulled toward the
        // corner, to the middle of its outgoing edge.
        Subdivide(precision_, Mid(p, c), c, Mid(c, q));
    }
    if (!closed_)
        computed_.push_back(FromControl(points_[size_t(n - 1)]));
    else if (!computed_.empty())
        computed_.push_back(computed_[0]);
    else
        // Its corners added nothing (precision 0): the curve is the first
        // control point rather than nothing to close.
        computed_.push_back(FromControl(points_[0]));
}

// Adds points of the quadratic curve from a to e pulled toward b, in order along the curve and
// without a and e themselves. Each pass adds its middle (a + 2b + e) / 4, recurses into the left
// half one level shallower, then loops on the right half one level shallower. A half ends early
// once its leg to b is within 4 pixels. For a (0, 0), b (8, 0) and e (8, 8) the first middle is
// (6, 2). Depth 4 adds at most 15 points.
void CPath::Subdivide(int32_t depth, PathComputedPoint a, PathComputedPoint b, PathComputedPoint e)
{
    for (int32_t i = 0; i < depth;) {
        const PathComputedPoint middle{(a.x + 2 * b.x + e.x) / 4, (a.y + 2 * b.y + e.y) / 4,
                                       (a.speed + 2 * b.speed + e.speed) / 4, 0.0f};
        if (DistanceSquared(a, b) > kFlatEnough)
            Subdivide(depth - i - 1, a, Mid(a, b), middle);
        computed_.push_back(middle);
        const PathComputedPoint next = Mid(b, e);
        ++i;
        if (DistanceSquared(b, e) <= kFlatEnough)
            return;
        a = middle;
        b = next;
    }
}

void CPath::ComputeLength()
{
    length_ = 0.0f;
    time_ = 0.0f;
    if (computed_.empty())
        return;
    computed_[0].distance = 0.0f;
    for (size_t i = 1; i < computed_.size(); ++i) {
        const PathComputedPoint& previous = computed_[i - 1];
        PathComputedPoint& point = computed_[i];
        const float segment = std::sqrt(DistanceSquared(previous, point));
        length_ += segment;
        point.distance = length_;
        // Each segment's time is its length over the mean of its end speeds as a fraction: 10
        // units between speeds 100 and 50 take 10 / 0.75, about 13.3.
        time_ += segment / ((previous.speed + point.speed) * 0.5f / 100.0f);
    }
}
