/*
 * Adapters between the collision code's plain structs and the sprite table. Each function looks up
 * a sprite by index and answers false when the slot is empty. Otherwise it copies the sprite's
 * collision fields out, or forwards to the sprite's own pixel test with the placement's frame,
 * box, position, scale and angle.
 */
#include "runner/data/SpriteCollision.h"

#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"

namespace {

// Converts field by field in the same left, top, right, bottom order.
SpriteRect Rect(const CollisionRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

bool Sprite_GetCollisionInfo(int32_t index, CollisionSpriteInfo* out)
{
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr)
        return false;
    out->frameCount = sprite->frameCount;
    out->bboxLeft = sprite->bboxLeft;
    out->bboxTop = sprite->bboxTop;
    out->bboxRight = sprite->bboxRight;
    out->bboxBottom = sprite->bboxBottom;
    out->originX = sprite->xOrigin;
    out->originY = sprite->yOrigin;
    out->precise = sprite->precise;
    out->rotatedBox = sprite->rotatedBox;
    return true;
}

bool Sprite_PreciseCollision(int32_t index1, const CollisionPlacement& a, int32_t index2, const CollisionPlacement& b)
{
    CSprite* first = Sprite_Get(index1);
    if (first == nullptr)
        return false;
    // Only the first index is checked here; sprite 2 is handed over as the table returns it.
    return first->PreciseCollision(a.frame, Rect(a.box), a.x, a.y, a.xscale, a.yscale, a.angle, Sprite_Get(index2),
                                   b.frame, Rect(b.box), b.x, b.y, b.xscale, b.yscale, b.angle);
}

bool Sprite_CollisionShape(int32_t index, const CollisionPlacement& p, CollisionShapeKind kind, const int32_t c[4])
{
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr)
        return false;
    const SpriteRect box = Rect(p.box);
    // For rectangles and ellipses, c holds left, top, right, bottom. A point uses only c[0], c[1]
    // as x, y, converted to float. A line passes all four as two endpoints.
    const SpriteRect shape = {c[0], c[1], c[2], c[3]};
    switch (kind) {
    case COLLISION_SHAPE_POINT:
        return sprite->CollisionPoint(p.frame, box, p.x, p.y, p.xscale, p.yscale, p.angle, float(c[0]), float(c[1]));
    case COLLISION_SHAPE_RECTANGLE:
        return sprite->CollisionRectangle(p.frame, box, p.x, p.y, p.xscale, p.yscale, p.angle, shape);
    case COLLISION_SHAPE_ELLIPSE:
        return sprite->CollisionEllipse(p.frame, box, p.x, p.y, p.xscale, p.yscale, p.angle, shape);
    case COLLISION_SHAPE_LINE:
        return sprite->CollisionLine(p.frame, box, p.x, p.y, p.xscale, p.yscale, p.angle, c[0], c[1], c[2], c[3]);
    }
    // Reached only for a kind value outside the four cases.
    return false;
}
