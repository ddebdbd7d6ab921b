/*
 * Draws a sprite at an instance by passing the instance's fields to the plain-number drawing
 * calls. A sprite that is not a skeleton is drawn with a time of 0. For a skeleton sprite, the
 * instance is current for the whole draw, and the time passed is `GetImageIndex()` wrapped over
 * the frame count of the instance's skeleton animation. Both entry points do nothing for a null
 * sprite, a sprite without frames, or a null instance.
 */
#include "runner/object/InstanceDraw.h"

#include "runner/data/Skeleton.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/object/Instance.h"

namespace {

// A sprite with a frame count of 0 or less is never drawn.
bool DrawableSprite(const CSprite* sprite) { return sprite != nullptr && sprite->frameCount > 0; }

// The animation's frame count of the instance's skeleton; -1 without one.
float InstanceSkeletonFrames(CSprite* sprite, CInstance* instance)
{
    CSkeletonInstance* skeleton = instance->GetSkeletonInstance();
    return skeleton != nullptr ? float(Skeleton_AnimationFrameCount(skeleton, sprite)) : -1.0f;
}

// The instance whose skeleton is drawn, for the call only: the current
// instance is cleared after it, whatever was current before.
struct CurrentInstanceScope {
    explicit CurrentInstanceScope(CInstance* instance) { Draw_CurrentInstance = instance; }
    ~CurrentInstanceScope() { Draw_CurrentInstance = nullptr; }
};

}  // namespace

void Sprite_DrawInstance(CSprite* sprite, CInstance* instance)
{
    if (!DrawableSprite(sprite) || instance == nullptr)
        return;
    const CInstance& i = *instance;
    const float imageIndex = i.image_index;
    if (sprite->kind != SpriteKind_Skeleton) {
        Sprite_DrawInstanceFields(sprite, imageIndex, i.x, i.y, i.image_xscale, i.image_yscale, i.image_angle,
                                  i.image_blend, i.image_alpha, 0.0f);
        return;
    }
    // The scope lasts until the function returns, so the instance is current both for the
    // frame-count lookup and for the draw.
    CurrentInstanceScope scope(instance);
    const float time = Sprite_WrapTime(instance->GetImageIndex(), InstanceSkeletonFrames(sprite, instance));
    Sprite_DrawInstanceFields(sprite, imageIndex, i.x, i.y, i.image_xscale, i.image_yscale, i.image_angle,
                              i.image_blend, i.image_alpha, time);
}

void Sprite_DrawInstanceSimple(CSprite* sprite, CInstance* instance)
{
    if (!DrawableSprite(sprite) || instance == nullptr)
        return;
    // Read once, so the skeleton path and the plain path draw from the same values.
    const float imageIndex = instance->image_index, x = instance->x, y = instance->y;
    if (sprite->kind != SpriteKind_Skeleton) {
        Sprite_DrawInstanceFieldsSimple(sprite, imageIndex, x, y, 0.0f);
        return;
    }
    CurrentInstanceScope scope(instance);
    const float time = Sprite_WrapTime(instance->GetImageIndex(), InstanceSkeletonFrames(sprite, instance));
    Sprite_DrawInstanceFieldsSimple(sprite, imageIndex, x, y, time);
}
