#include "runner/data/SpriteServices.h"

#include "runner/data/DataServices.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/CollisionHooks.h"
#include "runner/object/InstanceHooks.h"

namespace {

int32_t FrameCount(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    return sprite != nullptr ? sprite->frameCount : -1;
}

bool IsSkeleton(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    return sprite != nullptr && sprite->kind == SpriteKind_Skeleton;
}

bool GetInfo(int32_t index, CollisionSpriteInfo* out)
{
    const CSprite* s = Sprite_Get(index);
    if (s == nullptr)
        return false;
    Sprite_FillCollisionInfo(*s, out);
    return true;
}

SpriteRect Rect(const CollisionRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

bool PreciseCollision(int32_t index1, const CollisionPlacement& a, int32_t index2, const CollisionPlacement& b)
{
    CSprite* first = Sprite_Get(index1);
    if (first == nullptr)
        return false;
    return Sprite_PreciseCollisionWith(*first, a, Sprite_Get(index2), b);
}

bool CollisionShape(int32_t index, const CollisionPlacement& p, CollisionShapeKind kind, const int32_t c[4])
{
    CSprite* s = Sprite_Get(index);
    if (s == nullptr)
        return false;
    return Sprite_CollisionShapeOf(*s, p, kind, c);
}

}  // namespace

void Sprite_InstallServices()
{
    InstanceHooks.Sprite_FrameCount = FrameCount;
    InstanceHooks.Sprite_IsSkeleton = IsSkeleton;
    CollisionHooks.Sprite_GetInfo = GetInfo;
    CollisionHooks.Sprite_PreciseCollision = PreciseCollision;
    CollisionHooks.Sprite_CollisionShape = CollisionShape;
    DataServices.Sprite_InitTextures = Sprite_InitTextures;
}

void Sprite_FillCollisionInfo(const CSprite& sprite, CollisionSpriteInfo* out)
{
    out->frameCount = sprite.frameCount;
    out->bboxLeft = sprite.bboxLeft;
    out->bboxTop = sprite.bboxTop;
    out->bboxRight = sprite.bboxRight;
    out->bboxBottom = sprite.bboxBottom;
    out->originX = sprite.xOrigin;
    out->originY = sprite.yOrigin;
    out->precise = sprite.precise;
    out->rotatedBox = sprite.rotatedBox;
}

bool Sprite_PreciseCollisionWith(CSprite& first, const CollisionPlacement& a, CSprite* second,
                                 const CollisionPlacement& b)
{
    return first.PreciseCollision(a.frame, Rect(a.box), a.x, a.y, a.xscale, a.yscale, a.angle, second, b.frame,
                                  Rect(b.box), b.x, b.y, b.xscale, b.yscale, b.angle);
}

bool Sprite_CollisionShapeOf(CSprite& sprite, const CollisionPlacement& p, CollisionShapeKind kind,
                             const int32_t c[4])
{
    const SpriteRect box = Rect(p.box);
    const SpriteRect shape = {c[0], c[1], c[2], c[3]};
    switch (kind) {
    case COLLISION_SHAPE_POINT:
        return sprite.CollisionPoint(p.frame, box, p.x, p.y, p.xscale, p.yscale, p.angle, float(c[0]), float(c[1]));
    case COLLISION_SHAPE_RECTANGLE:
        return sprite.CollisionRectangle(p.frame, box, p.x, p.y, p.xscale, p.yscale, p.angle, shape);
    case COLLISION_SHAPE_ELLIPSE:
        return sprite.CollisionEllipse(p.frame, box, p.x, p.y, p.xscale, p.yscale, p.angle, shape);
    case COLLISION_SHAPE_LINE:
        return sprite.CollisionLine(p.frame, box, p.x, p.y, p.xscale, p.yscale, p.angle, c[0], c[1], c[2], c[3]);
    }
    return false;
}
