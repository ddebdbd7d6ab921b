#pragma once
// The shapes that the collision tests hand to the owners of masks (the
// sprite table and the skeleton layer): a mask sprite's box and kind, the
// placement of an instance's mask in the room, a skeleton's pose, and the
// shapes a mask is tested against.

#include <cstdint>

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

// A shape in whole room pixels: a point (c[0], c[1]), a rectangle or an
// ellipse's rectangle (left, top, right, bottom), or a line (x1, y1, x2, y2
// with x1 <= x2).
enum CollisionShapeKind : int32_t {
    COLLISION_SHAPE_POINT = 0,
    COLLISION_SHAPE_RECTANGLE = 1,
    COLLISION_SHAPE_ELLIPSE = 2,
    COLLISION_SHAPE_LINE = 3,
};
