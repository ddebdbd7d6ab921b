// Oriented boxes and their separating-axis tests. Projections are made in
// single precision on single-precision axes; shapes whose intervals only
// touch on some axis are apart.

#include <algorithm>
#include <cmath>

#include "runner/data/SpriteCollision.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"

namespace {

// Lowest and highest projection of a shape's points on one axis, kept in single precision like the
// axes.
struct Interval {
    float min, max;
};

// Each coordinate is cast to float before the dot product, and the first point sets both ends. For
// example, points (0,0) and (2,1) on axis (1,0) give [0, 2]. A count of zero returns [0, 0].
Interval Project(const double* xs, const double* ys, int32_t count, float ax, float ay)
{
    Interval out{0.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i) {
        const float p = static_cast<float>(xs[i]) * ax + static_cast<float>(ys[i]) * ay;
        if (i == 0 || p < out.min)
            out.min = p;
        if (i == 0 || p > out.max)
            out.max = p;
    }
    return out;
}

// Equal ends count as apart, so [0, 2] and [2, 5] do not overlap. Shapes that only share an edge
// are therefore reported as not touching.
bool Apart(const Interval& a, const Interval& b) { return a.max <= b.min || a.min >= b.max; }

// The unit normal (-dy, dx) / length of an edge; zero for a zero-length
// edge, which then separates nothing.
void EdgeNormal(double x0, double y0, double x1, double y1, float* ax, float* ay)
{
    const float dx = static_cast<float>(x1 - x0);
    const float dy = static_cast<float>(y1 - y0);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) {
        *ax = 0.0f;
        *ay = 0.0f;
        return;
    }
    *ax = -dy / length;
    *ay = dx / length;
}

// Tries only the box's own two edge normals against the other points. An axis of (0,0) comes from
// a zero-length edge; it projects everything to 0, so it is skipped rather than letting it decide
// the result.
bool SeparatedOnBoxAxes(const OrientedBox& box, const double* xs, const double* ys, int32_t count)
{
    float ax[2], ay[2];
    OrientedBox_Axes(box, ax, ay);
    for (int32_t k = 0; k < 2; ++k) {
        if (ax[k] == 0.0f && ay[k] == 0.0f)
            continue;
        if (Apart(Project(box.x, box.y, 4, ax[k], ay[k]), Project(xs, ys, count, ax[k], ay[k])))
            return true;
    }
    return false;
}

// Corner order is (x1,y1), (x2,y1), (x2,y2), (x1,y2), so edges 0→1 and 1→2 give the axes
// OrientedBox_Axes expects. Swapped corners only flip the normals' signs, which leaves the
// intervals intact.
OrientedBox RectangleBox(double x1, double y1, double x2, double y2)
{
    return OrientedBox{{x1, x2, x2, x1}, {y1, y1, y2, y2}};
}

}  // namespace

// Uses only edges 0→1 and 1→2. This relies on the corners running around the box in order, which
// makes the other two edges parallel to these.
void OrientedBox_Axes(const OrientedBox& box, float axisX[2], float axisY[2])
{
    EdgeNormal(box.x[0], box.y[0], box.x[1], box.y[1], &axisX[0], &axisY[0]);
    EdgeNormal(box.x[1], box.y[1], box.x[2], box.y[2], &axisX[1], &axisY[1]);
}

// Mask extents are taken relative to the origin, with +1 on the far side so the last pixel column
// and row are covered. They are scaled, rotated and then moved to the instance's position.
// Example: bbox 0..15 with origin 8 and xscale 1 gives x from -8 to 8. Returns false when the mask
// sprite has no collision info, and every Collision_Rotated* caller then reports no hit.
bool OrientedBox_FromInstance(const CInstance* instance, OrientedBox* out)
{
    CollisionSpriteInfo info;
    if (!Sprite_GetCollisionInfo(Instance_MaskSprite(instance), &info))
        return false;
    const float xs = instance->image_xscale;
    const float ys = instance->image_yscale;
    const float x1 = static_cast<float>(std::min(info.bboxLeft, info.bboxRight) - info.originX) * xs;
    const float x2 = static_cast<float>(std::max(info.bboxLeft, info.bboxRight) - info.originX + 1) * xs;
    const float y1 = static_cast<float>(std::min(info.bboxTop, info.bboxBottom) - info.originY) * ys;
    const float y2 = static_cast<float>(std::max(info.bboxTop, info.bboxBottom) - info.originY + 1) * ys;
    // The angle is negated because y grows downwards: rotating by the negated angle turns a
    // positive image_angle counterclockwise on screen.
    const float a = -instance->image_angle * INSTANCE_PI / 180.0f;
    const double c = std::cos(static_cast<double>(a));
    const double s = std::sin(static_cast<double>(a));
    // Pixel centres sit half a pixel in from the instance's position.
    const double X = static_cast<double>(instance->x) - 0.5;
    const double Y = static_cast<double>(instance->y) - 0.5;
    const float px[4] = {x1, x2, x2, x1};
    const float py[4] = {y1, y1, y2, y2};
    for (int32_t i = 0; i < 4; ++i) {
        out->x[i] = c * px[i] - s * py[i] + X;
        out->y[i] = c * py[i] + s * px[i] + Y;
    }
    return true;
}

// Separating-axis test over the four edge normals of both boxes; the boxes overlap only when none
// of them separates the two.
bool OrientedBox_Overlaps(const OrientedBox& a, const OrientedBox& b)
{
    return !SeparatedOnBoxAxes(a, b.x, b.y, 4) && !SeparatedOnBoxAxes(b, a.x, a.y, 4);
}

bool OrientedBox_ContainsPoint(const OrientedBox& box, double x, double y)
{
    float ax[2], ay[2];
    OrientedBox_Axes(box, ax, ay);
    for (int32_t k = 0; k < 2; ++k) {
        const Interval range = Project(box.x, box.y, 4, ax[k], ay[k]);
        const float p = static_cast<float>(x) * ax[k] + static_cast<float>(y) * ay[k];
        // The bounds are strict, so a point on an edge is outside. A zero axis projects everything
        // to 0, which fails `p > 0`, so a box with a zero-length edge contains no point.
        if (!(p > range.min && p < range.max))
            return false;
    }
    return true;
}

bool OrientedBox_OverlapsSegment(const OrientedBox& box, double x1, double y1, double x2, double y2)
{
    const double xs[2] = {x1, x2};
    const double ys[2] = {y1, y2};
    if (SeparatedOnBoxAxes(box, xs, ys, 2))
        return false;
    float nx, ny;
    EdgeNormal(x1, y1, x2, y2, &nx, &ny);
    // A zero-length segment has no normal, so the box axes already tested above decide the result
    // alone.
    if (nx == 0.0f && ny == 0.0f)
        return true;
    return !Apart(Project(box.x, box.y, 4, nx, ny), Project(xs, ys, 2, nx, ny));
}

// Only the scaled box's two axes are tested against the circle's extent, and a touching extent
// counts as apart. Example: a = 4, b = 2 gives a squeeze of 0.5, so a corner at x = 10 moves to 5
// and the circle's radius is 2.
bool OrientedBox_OverlapsEllipse(const OrientedBox& box, double centreX, double centreY, double a, double b)
{
    // Squeezing x by |b / a| turns the ellipse into a circle of radius |b|.
    if (a == 0.0)
        return false;
    const double squeeze = std::fabs(b / a);
    const float radius = static_cast<float>(std::fabs(b));
    OrientedBox scaled = box;
    for (double& x : scaled.x)
        x *= squeeze;
    const double cx = centreX * squeeze;
    float ax[2], ay[2];
    OrientedBox_Axes(scaled, ax, ay);
    for (int32_t k = 0; k < 2; ++k) {
        if (ax[k] == 0.0f && ay[k] == 0.0f)
            continue;
        const Interval range = Project(scaled.x, scaled.y, 4, ax[k], ay[k]);
        const float centre = static_cast<float>(cx) * ax[k] + static_cast<float>(centreY) * ay[k];
        if (centre - radius >= range.max || centre + radius <= range.min)
            return false;
    }
    return true;
}

bool Collision_RotatedInstances(const CInstance* a, const CInstance* b)
{
    OrientedBox boxA, boxB;
    if (!OrientedBox_FromInstance(a, &boxA) || !OrientedBox_FromInstance(b, &boxB))
        return false;
    return OrientedBox_Overlaps(boxA, boxB);
}

bool Collision_RotatedRectangle(const CInstance* instance, float x1, float y1, float x2, float y2)
{
    OrientedBox box;
    if (!OrientedBox_FromInstance(instance, &box))
        return false;
    return OrientedBox_Overlaps(box, RectangleBox(x1, y1, x2, y2));
}

bool Collision_RotatedEllipse(const CInstance* instance, float x1, float y1, float x2, float y2)
{
    OrientedBox box;
    if (!OrientedBox_FromInstance(instance, &box))
        return false;
    // Centre and half-axes are taken from the corners in either order. A zero width makes `a`
    // zero, so the test returns false.
    const double cx = (static_cast<double>(x1) + x2) / 2.0;
    const double cy = (static_cast<double>(y1) + y2) / 2.0;
    const double a = std::fabs(static_cast<double>(x1) - x2) / 2.0;
    const double b = std::fabs(static_cast<double>(y2) - y1) / 2.0;
    return OrientedBox_OverlapsEllipse(box, cx, cy, a, b);
}

bool Collision_RotatedLine(const CInstance* instance, float x1, float y1, float x2, float y2)
{
    OrientedBox box;
    if (!OrientedBox_FromInstance(instance, &box))
        return false;
    return OrientedBox_OverlapsSegment(box, x1, y1, x2, y2);
}

bool Collision_RotatedPoint(const CInstance* instance, float x, float y)
{
    OrientedBox box;
    if (!OrientedBox_FromInstance(instance, &box))
        return false;
    return OrientedBox_ContainsPoint(box, x, y);
}

// Sums and differences are formed in 64 bits, so extreme coordinates cannot overflow before the
// halving. Integer division truncates. Example: rect 0..10 gives centre 5 and radius 5; point (10,
// 5) gives tx = 1, ty = 0, and since the boundary counts as inside, it is contained.
bool Collision_EllipseContainsPoint(const CollisionRect& rect, int32_t x, int32_t y)
{
    const int64_t cx = (int64_t{rect.left} + rect.right) / 2;
    const int64_t cy = (int64_t{rect.top} + rect.bottom) / 2;
    const int64_t rx = (int64_t{rect.right} - rect.left) / 2;
    const int64_t ry = (int64_t{rect.bottom} - rect.top) / 2;
    const double tx = static_cast<double>(x - cx) / static_cast<double>(rx);
    const double ty = static_cast<double>(y - cy) / static_cast<double>(ry);
    return tx * tx + ty * ty <= 1.0;
}
