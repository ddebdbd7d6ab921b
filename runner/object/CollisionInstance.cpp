// The tests of one instance's mask against shapes and other instances, and
// the bounding box they all start from.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runner/core/Code.h"
#include "runner/data/Skeleton.h"
#include "runner/data/SpriteCollision.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/ProfilerMarker.h"

namespace {

// Marker ids for the two profiled functions below.
enum : int32_t {
    PROFILE_COLLISION_INSTANCE = 1,
    PROFILE_COMPUTE_BOUNDING_BOX = 2,
};

// A float already made whole, into int32 without undefined behaviour.
int32_t Saturate(float whole)
{
    // NaN compares false against both bounds, so it is caught first. 2147483647.0f rounds up to
    // 2^31, so >= catches every float too large for the cast, which would otherwise be undefined.
    if (std::isnan(whole))
        return 0;
    if (whole >= 2147483647.0f)
        return INT32_MAX;
    if (whole <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(whole);
}

// Toward zero: -1.5 gives -1 and 1.9 gives 1.
int32_t Truncate(float value) { return Saturate(std::trunc(value)); }

// The frame the mask tests use: image_index truncated.
int32_t MaskFrame(const CInstance* instance) { return Truncate(instance->image_index); }

CollisionRect BoxOf(const CInstance* instance)
{
    return CollisionRect{instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom};
}

SkeletonPose PoseOf(const CInstance* instance)
{
    // Unrounded, with image_index as the skeleton frame.
    return SkeletonPose{instance->image_index, instance->x,           instance->y,
                        instance->image_xscale, instance->image_yscale, instance->image_angle};
}

// The caller picks the position rounding. The instance tests and the skeleton-sprite test use
// Collision_ToPixel, while the shape tests use Collision_RoundPixel.
CollisionPlacement Placement(const CInstance* instance, int32_t (*toPixel)(float))
{
    return CollisionPlacement{MaskFrame(instance), BoxOf(instance), toPixel(instance->x), toPixel(instance->y),
                              instance->image_xscale, instance->image_yscale, instance->image_angle};
}

// Preamble steps 1 and 2: the skeleton's bounds replace the box when it
// has any; else a dirty box is recomputed.
void RefreshBounds(CInstance* instance)
{
    // Skeleton bounds leave the box clean and precise, so the dirty check below then does nothing.
    // Without a skeleton, or without a bounding polygon, a dirty box is recomputed from the mask
    // sprite.
    CSkeletonInstance* skeleton = instance->GetSkeletonInstance();
    if (skeleton != nullptr) {
        CollisionRect bounds;
        if (Skeleton_GetBounds(skeleton, instance, PoseOf(instance), &bounds)) {
            instance->bbox_left = bounds.left;
            instance->bbox_top = bounds.top;
            instance->bbox_right = bounds.right;
            instance->bbox_bottom = bounds.bottom;
            instance->flags = (instance->flags & ~INSTANCE_BBOX_DIRTY) | INSTANCE_PRECISE;
        }
    }
    if ((instance->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(instance, true);
}

// Steps 4 to 6 of the shape tests once the box has let the shape through.
// `rotated` runs the oriented-box test of the shape; `pixel` the precise
// test with the shape in whole pixels.
template <typename Rotated>
bool MaskDecides(CInstance* instance, bool precise, bool pointTest, CollisionShapeKind kind, const float c[4],
                 Rotated rotated)
{
    // A missing mask sprite, or one with no frames, rejects even after the box let the shape
    // through.
    CollisionSpriteInfo info;
    const int32_t sprite = Instance_MaskSprite(instance);
    if (!Sprite_GetCollisionInfo(sprite, &info) || info.frameCount <= 0)
        return false;
    // Only rotated-box sprites run the oriented test, and it can only reject.
    if (info.rotatedBox && !rotated())
        return false;
    // Point tests read the sprite's pixel-mask kind. The other shapes read INSTANCE_PRECISE, which
    // skeleton bounds also set.
    const bool pixelMasks = pointTest ? info.precise : (instance->flags & INSTANCE_PRECISE) != 0;
    // Without a precise request or pixel masks, the box (and oriented box) decide.
    if (!precise || !pixelMasks)
        return true;
    // A skeleton gets the unrounded shape. Sprite masks get it rounded with ties to even, so 2.5
    // becomes 2 and 3.5 becomes 4.
    if (CSkeletonInstance* skeleton = instance->GetSkeletonInstance())
        return Skeleton_CollisionShape(skeleton, PoseOf(instance), kind, c);
    int32_t whole[4];
    for (int32_t i = 0; i < 4; ++i)
        whole[i] = Collision_RoundPixel(c[i]);
    return Sprite_CollisionShape(sprite, Placement(instance, Collision_RoundPixel), kind, whole);
}

// Inclusive boxes overlap when each starts no later than the other ends. Widening to int64 keeps
// right + 1 from overflowing at INT32_MAX. Boxes sharing one column, such as a right 10 and b left
// 10, overlap.
bool BoxesOverlap(const CInstance* a, const CInstance* b)
{
    return b->bbox_left < int64_t{a->bbox_right} + 1 && b->bbox_right >= a->bbox_left &&
           b->bbox_top < int64_t{a->bbox_bottom} + 1 && b->bbox_bottom >= a->bbox_top;
}

// The quick rejection with right and bottom widened by one pixel.
bool ShapeMeetsBox(const CInstance* instance, float minX, float minY, float maxX, float maxY)
{
    // The box covers pixels up to right + 1, exclusive, so x = right + 0.5 still hits and x =
    // right + 1 does not. A double holds every int32 exactly.
    const double right = static_cast<double>(instance->bbox_right) + 1.0;
    const double bottom = static_cast<double>(instance->bbox_bottom) + 1.0;
    return minX < right && maxX >= static_cast<double>(instance->bbox_left) && minY < bottom &&
           maxY >= static_cast<double>(instance->bbox_top);
}

}  // namespace

// nearbyint follows the current rounding mode; under the default, 0.5 gives 0 and 1.5 gives 2.
int32_t Collision_RoundPixel(float value) { return Saturate(std::nearbyint(value)); }

int32_t Collision_ToPixel(float value)
{
    // Truncation only in tree mode without the rounding option: -0.6 gives 0 there and -1
    // otherwise.
    if (Collision_TreeOption() && !Collision_RoundOption())
        return Truncate(value);
    return Collision_RoundPixel(value);
}

int32_t Instance_MaskSprite(const CInstance* instance)
{
    return instance->mask_index >= 0 ? instance->mask_index : instance->sprite_index;
}

void Instance_ComputeBoundingBox(CInstance* instance, bool updateTree)
{
    ProfilerMarker marker(PROFILE_COMPUTE_BOUNDING_BOX);
    const CollisionRect old = BoxOf(instance);
    CollisionSpriteInfo info;
    // Without a mask sprite, the box is one pixel at the truncated position and not precise. This
    // path returns before the tree update, even with updateTree.
    if (!Sprite_GetCollisionInfo(Instance_MaskSprite(instance), &info)) {
        instance->bbox_left = instance->bbox_right = Truncate(instance->x);
        instance->bbox_top = instance->bbox_bottom = Truncate(instance->y);
        instance->flags &= ~(INSTANCE_PRECISE | INSTANCE_BBOX_DIRTY);
        return;
    }
    const float x = instance->x;
    const float y = instance->y;
    const float xs = instance->image_xscale;
    const float ys = instance->image_yscale;
    int32_t left, right, top, bottom;
    // Right is the snapped left plus the scaled width, so snapping keeps the width. For bbox
    // 0..15, origin 8, xscale 1 and x 100, left is 92 and right 108, stored as 107.
    if (instance->image_angle == 0.0f) {
        const float w = static_cast<float>(info.bboxRight - info.bboxLeft + 1);
        const float h = static_cast<float>(info.bboxBottom - info.bboxTop + 1);
        left = Collision_ToPixel(static_cast<float>(info.bboxLeft - info.originX) * xs + x);
        right = Collision_ToPixel(w * xs + static_cast<float>(left));
        // A negative scale flips the mask. With xscale -1 the same sprite gives left 108 and right
        // 92, and swapping restores 92..108.
        if (left > right)
            std::swap(left, right);
        top = Collision_ToPixel(static_cast<float>(info.bboxTop - info.originY) * ys + y);
        bottom = Collision_ToPixel(h * ys + static_cast<float>(top));
        if (top > bottom)
            std::swap(top, bottom);
    } else {
        // Mask extents relative to the origin, right and bottom made exclusive by +1, then scaled.
        // The rotation maps (px, py) to (c·px + s·py, c·py − s·px), and each bound takes the min
        // or max of each term separately.
        const float x1 = static_cast<float>(std::min(info.bboxLeft, info.bboxRight) - info.originX) * xs;
        const float x2 = static_cast<float>(std::max(info.bboxLeft, info.bboxRight) - info.originX + 1) * xs;
        const float y1 = static_cast<float>(std::min(info.bboxTop, info.bboxBottom) - info.originY) * ys;
        const float y2 = static_cast<float>(std::max(info.bboxTop, info.bboxBottom) - info.originY + 1) * ys;
        // Degrees to radians.
        const float a = instance->image_angle * INSTANCE_PI / 180.0f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        left = Collision_ToPixel(x + std::min(c * x1, c * x2) + std::min(s * y1, s * y2));
        right = Collision_ToPixel(x + std::max(c * x1, c * x2) + std::max(s * y1, s * y2));
        top = Collision_ToPixel(y + std::min(c * y1, c * y2) - std::max(s * x1, s * x2));
        bottom = Collision_ToPixel(y + std::max(c * y1, c * y2) - std::min(s * x1, s * x2));
    }
    // Right and bottom are inclusive.
    instance->bbox_left = left;
    // Turns the exclusive right and bottom into inclusive ones. INT32_MIN is kept as it is, since
    // subtracting would overflow.
    instance->bbox_right = right == INT32_MIN ? right : right - 1;
    instance->bbox_top = top;
    instance->bbox_bottom = bottom == INT32_MIN ? bottom : bottom - 1;
    instance->flags = info.precise ? (instance->flags | INSTANCE_PRECISE) : (instance->flags & ~INSTANCE_PRECISE);
    instance->flags &= ~INSTANCE_BBOX_DIRTY;
    if (updateTree)
        Collision_UpdateInstance(instance, old);
}

bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise)
{
    RefreshBounds(instance);
    // The point is its own zero-size shape for the quick box rejection.
    if ((instance->flags & INSTANCE_DESTROYED) != 0 || !ShapeMeetsBox(instance, x, y, x, y))
        return false;
    const float c[4] = {x, y, 0.0f, 0.0f};
    return MaskDecides(instance, precise, true, COLLISION_SHAPE_POINT, c,
                       [&] { return Collision_RotatedPoint(instance, x, y); });
}

bool Instance_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    RefreshBounds(instance);
    // Corners may come in any order. The sorted ones go to the box and mask tests, while the
    // oriented test gets the originals.
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float top = std::min(y1, y2), bottom = std::max(y1, y2);
    if ((instance->flags & INSTANCE_DESTROYED) != 0 || !ShapeMeetsBox(instance, left, top, right, bottom))
        return false;
    const float c[4] = {left, top, right, bottom};
    return MaskDecides(instance, precise, false, COLLISION_SHAPE_RECTANGLE, c,
                       [&] { return Collision_RotatedRectangle(instance, x1, y1, x2, y2); });
}

bool Instance_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    RefreshBounds(instance);
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if ((instance->flags & INSTANCE_DESTROYED) != 0 || !ShapeMeetsBox(instance, minX, minY, maxX, maxY))
        return false;
    // A flat ellipse is its rectangle.
    if (Collision_RoundPixel(x1) == Collision_RoundPixel(x2) || Collision_RoundPixel(y1) == Collision_RoundPixel(y2))
        return Instance_CollisionRectangle(instance, x1, y1, x2, y2, precise);
    const CollisionRect ellipse{Collision_RoundPixel(minX), Collision_RoundPixel(minY), Collision_RoundPixel(maxX),
                                Collision_RoundPixel(maxY)};
    const float centreX = (x1 + x2) * 0.5f;
    const float centreY = (y1 + y2) * 0.5f;
    // If the centre lies within the box's columns or rows, the ellipse's widest row or column
    // crosses the box, and the overlap found above suffices. Otherwise the two can only meet at a
    // box corner, so one corner must lie inside the ellipse.
    const bool spansCentre =
        (centreX >= static_cast<float>(instance->bbox_left) && centreX <= static_cast<float>(instance->bbox_right)) ||
        (centreY >= static_cast<float>(instance->bbox_top) && centreY <= static_cast<float>(instance->bbox_bottom));
    if (!spansCentre) {
        const int32_t cornersX[4] = {instance->bbox_left, instance->bbox_left, instance->bbox_right,
                                     instance->bbox_right};
        const int32_t cornersY[4] = {instance->bbox_top, instance->bbox_bottom, instance->bbox_top,
                                     instance->bbox_bottom};
        bool cornerInside = false;
        for (int32_t i = 0; i < 4 && !cornerInside; ++i)
            cornerInside = Collision_EllipseContainsPoint(ellipse, cornersX[i], cornersY[i]);
        if (!cornerInside)
            return false;
    }
    const float c[4] = {minX, minY, maxX, maxY};
    return MaskDecides(instance, precise, false, COLLISION_SHAPE_ELLIPSE, c,
                       [&] { return Collision_RotatedEllipse(instance, x1, y1, x2, y2); });
}

bool Instance_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    RefreshBounds(instance);
    if ((instance->flags & INSTANCE_DESTROYED) != 0 ||
        !ShapeMeetsBox(instance, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)))
        return false;
    // Ordering by x lets the clipping below assume x1 <= x2, which is also the line form
    // Sprite_CollisionShape takes.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Clip to the box's columns with the slope widened by one pixel.
    const float left = static_cast<float>(instance->bbox_left);
    const float rightEdge = static_cast<float>(instance->bbox_right) + 1.0f;
    // The slope is (dy + 1) / (dx + 1), so a vertical line divides by 1, not 0. From (0,0) to
    // (9,9), clipping at left 5 gives y1 = 10/10 · 5 = 5. The right clip then uses this clipped
    // start.
    if (left > x1) {
        y1 += (y2 - y1 + 1.0f) / (x2 - x1 + 1.0f) * (left - x1);
        x1 = left;
    }
    if (x2 > rightEdge) {
        y2 += (y2 - y1 + 1.0f) / (x2 - x1 + 1.0f) * (rightEdge - x2);
        x2 = rightEdge;
    }
    const float top = static_cast<float>(instance->bbox_top);
    const float bottomEdge = static_cast<float>(instance->bbox_bottom) + 1.0f;
    // After clipping, a line whose ends are both above the top, or both at or below the exclusive
    // bottom, misses the box.
    if ((y1 < top && y2 < top) || (y1 >= bottomEdge && y2 >= bottomEdge))
        return false;
    const float c[4] = {x1, y1, x2, y2};
    // The lambda captures by reference, so the oriented test gets the swapped and clipped line.
    return MaskDecides(instance, precise, false, COLLISION_SHAPE_LINE, c,
                       [&] { return Collision_RotatedLine(instance, x1, y1, x2, y2); });
}

bool Instance_CollisionSkeleton(CInstance* instance, CInstance* other, bool precise)
{
    RefreshBounds(instance);
    RefreshBounds(other);
    if (!BoxesOverlap(instance, other))
        return false;
    CollisionSpriteInfo otherInfo;
    const int32_t otherSprite = Instance_MaskSprite(other);
    // The other instance's mask sprite must exist even when it also has a skeleton.
    if (!Sprite_GetCollisionInfo(otherSprite, &otherInfo) || otherInfo.frameCount <= 0)
        return false;
    CollisionSpriteInfo ownInfo;
    // This side's pixel-mask kind comes from sprite_index, not from the mask sprite.
    const bool ownPrecise = Sprite_GetCollisionInfo(instance->sprite_index, &ownInfo) && ownInfo.precise;
    if (!precise || (!ownPrecise && !otherInfo.precise))
        return true;
    // Only the first argument's skeleton can run the precise test; without one the pair does not
    // collide.
    CSkeletonInstance* skeleton = instance->GetSkeletonInstance();
    if (skeleton == nullptr)
        return false;
    if (CSkeletonInstance* otherSkeleton = other->GetSkeletonInstance())
        return Skeleton_CollisionSkeleton(skeleton, PoseOf(instance), otherSkeleton, PoseOf(other));
    return Skeleton_CollisionSprite(skeleton, PoseOf(instance), otherSprite,
                                                   Placement(other, Collision_ToPixel));
}

bool Instance_CollisionInstance(CInstance* instance, CInstance* other, bool precise)
{
    ProfilerMarker marker(PROFILE_COLLISION_INSTANCE);
    if (other == instance || ((instance->flags | other->flags) & INSTANCE_DESTROYED) != 0)
        return false;
    // An instance with a skeleton and no mask_index goes to the skeleton test as the first
    // argument. When both qualify, this instance goes first.
    if (instance->mask_index < 0 && instance->GetSkeletonInstance() != nullptr)
        return Instance_CollisionSkeleton(instance, other, precise);
    if (other->mask_index < 0 && other->GetSkeletonInstance() != nullptr)
        return Instance_CollisionSkeleton(other, instance, precise);
    if ((other->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(other, true);
    if ((instance->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(instance, true);
    if (!BoxesOverlap(instance, other))
        return false;
    CollisionSpriteInfo info, otherInfo;
    const int32_t sprite = Instance_MaskSprite(instance);
    const int32_t otherSprite = Instance_MaskSprite(other);
    if (!Sprite_GetCollisionInfo(sprite, &info) || info.frameCount <= 0 ||
        !Sprite_GetCollisionInfo(otherSprite, &otherInfo) || otherInfo.frameCount <= 0)
        return false;
    const bool anyPrecise = info.precise || otherInfo.precise;
    // The oriented test runs for rotated-box sprites and before every precise pixel test, and it
    // can only reject.
    if ((info.rotatedBox || otherInfo.rotatedBox || (precise && anyPrecise)) &&
        !Collision_RotatedInstances(instance, other))
        return false;
    if (!precise || !anyPrecise)
        return true;
    // Both positions use Collision_ToPixel, unlike the shape tests, which always round.
    return Sprite_PreciseCollision(sprite, Placement(instance, Collision_ToPixel), otherSprite,
                                                  Placement(other, Collision_ToPixel));
}
