#pragma once
// What the collision tests need of sprites, skeletons and data-structure
// lists, as one table of calls. The sprite table stores its functions into
// `CollisionHooks` when it starts (the pixel tests live with the masks);
// until then every entry answers as an engine without sprites: no sprite
// exists, so every instance has a one-pixel box and collides with nothing,
// no skeleton reports bounds, and nothing is appended to a list.
// Main thread only.

#include <cstdint>

class CInstance;
class CSkeletonInstance;

// An integer rectangle with right and bottom inclusive, in room pixels.
struct CollisionRect {
    int32_t left, top, right, bottom;
};

// What the bounding box and the oriented box need of a mask sprite.
struct CollisionSpriteInfo {
    int32_t frameCount = 0;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;  // in frame pixels
    int32_t originX = 0, originY = 0;
    bool precise = false;     // collision kind 1: pixel masks
    bool rotatedBox = false;  // collision kind 2: the box turns with the instance
};

// The placement of an instance's mask: its frame (image_index truncated),
// bounding box, whole-pixel position, scales and angle.
struct CollisionPlacement {
    int32_t frame;
    CollisionRect box;
    int32_t x, y;
    float xscale, yscale, angle;
};

// A skeleton's pose arguments, unrounded.
struct SkeletonPose {
    float frame, x, y, xscale, yscale, angle;
};

enum CollisionShapeKind : int32_t {
    COLLISION_SHAPE_POINT = 0,
    COLLISION_SHAPE_RECTANGLE = 1,
    COLLISION_SHAPE_ELLIPSE = 2,
    COLLISION_SHAPE_LINE = 3,
};

struct CollisionHookTable {
    // False when no sprite has the index.
    bool (*Sprite_GetInfo)(int32_t sprite, CollisionSpriteInfo* out);
    // Whether a pixel of the overlap of both boxes is solid in both placed
    // masks (sprite 1's test, with sprite 2 as the other).
    bool (*Sprite_PreciseCollision)(int32_t sprite1, const CollisionPlacement& placed1, int32_t sprite2,
                                    const CollisionPlacement& placed2);
    // The placed mask against a shape in whole room pixels: a point (qx,
    // qy in c[0], c[1]), a rectangle or an ellipse's rectangle (left, top,
    // right, bottom), or a line (x1, y1, x2, y2 with x1 <= x2).
    bool (*Sprite_CollisionShape)(int32_t sprite, const CollisionPlacement& placed, CollisionShapeKind kind,
                                  const int32_t c[4]);

    // Skeletons: the bounds of the posed skeleton (false when it has no
    // bounding polygon); the instance is the current skeleton instance for
    // the call.
    bool (*Skeleton_GetBounds)(CSkeletonInstance* skeleton, CInstance* instance, const SkeletonPose& pose,
                               CollisionRect* out);
    // The posed skeleton's polygons against a shape (unrounded: point
    // c[0], c[1]; rectangle, ellipse rectangle or line c[0..3]).
    bool (*Skeleton_CollisionShape)(CSkeletonInstance* skeleton, const SkeletonPose& pose, CollisionShapeKind kind,
                                    const float c[4]);
    // Skeleton against skeleton, and skeleton against a placed sprite mask.
    bool (*Skeleton_CollisionSkeleton)(CSkeletonInstance* skeleton, const SkeletonPose& pose,
                                       CSkeletonInstance* other, const SkeletonPose& otherPose);
    bool (*Skeleton_CollisionSprite)(CSkeletonInstance* skeleton, const SkeletonPose& pose, int32_t sprite,
                                     const CollisionPlacement& placed);

    // Appends the instance to a data-structure list as a pointer value.
    void (*DsList_AddInstance)(int32_t list, CInstance* instance);
};

extern CollisionHookTable CollisionHooks;

// Puts every entry back to its "not present" answer (tests).
void CollisionHooks_Reset();
