#pragma once
// The collision side of the sprite table: a mask sprite's box and kind, and
// the pixel tests of its placed masks, for the collision code. Every call
// answers false for an index that holds no sprite. Main thread only.

#include <cstdint>

#include "runner/data/CollisionPlacement.h"

bool Sprite_GetCollisionInfo(int32_t sprite, CollisionSpriteInfo* out);
// Whether a pixel of the overlap of both boxes is solid in both placed
// masks (sprite 1's test, with sprite 2 as the other).
bool Sprite_PreciseCollision(int32_t sprite1, const CollisionPlacement& placed1, int32_t sprite2,
                             const CollisionPlacement& placed2);
// The placed mask against a shape in whole room pixels.
bool Sprite_CollisionShape(int32_t sprite, const CollisionPlacement& placed, CollisionShapeKind kind,
                           const int32_t c[4]);
