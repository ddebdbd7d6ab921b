/*
 * Turns a sprite, a frame and a placement into one draw call. Each public operation drops null or
 * frameless sprites and wraps the frame into range. Most of them then cull a circle around the
 * drawn area against the cull bounds. Each dispatches by kind: vector frames go to
 * VectorSprite_Draw and skeletons to Skeleton_Draw at a time value. Bitmaps go to the page-entry
 * emitters when the sprite has entries, else to the texture-table emitters. Draw_CurrentInstance
 * is read by SpriteDraw to find a skeleton's animation length. A failed bitmap emit prints the
 * sprite's name to the main console.
 */
#include "runner/data/SpriteDraw.h"

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/Skeleton.h"
#include "runner/data/SkeletonInstance.h"
#include "runner/data/VectorSprite.h"
#include "runner/graphics/ActiveCamera.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/Transform.h"

#include <algorithm>
#include <cmath>

// Read here only by SpriteDraw's skeleton branch.
CInstance* Draw_CurrentInstance = nullptr;
// While true, Visible returns true without testing the view.
bool Graphics_ScriptOrthoProjection = false;

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// A positive frameCount is required before any wrapping. WrapWhole takes fmod by the count and
// clamps to count - 1, which a zero count cannot satisfy.
bool Drawable(const CSprite* sprite) { return sprite != nullptr && sprite->frameCount > 0; }

// A whole number of any size (image indexes may be huge or not finite)
// taken into 0 .. count - 1.
int32_t WrapWhole(double whole, int32_t count)
{
    // NaN and infinities land on frame 0.
    if (!std::isfinite(whole))
        return 0;
    // fmod keeps the sign of its first argument, so negatives are moved up by one count: -1 with
    // count 4 gives -1, then 3.
    double r = std::fmod(whole, double(count));
    if (r < 0)
        r += count;
    // The clamp keeps the cast result inside the range even if the double arithmetic lands on
    // count itself.
    return std::clamp(int32_t(r), 0, count - 1);
}

int32_t FrameOfSubimage(const CSprite* sprite, float subimage)
{
    // floor rounds toward minus infinity: subimage -0.5 becomes -1, which wraps to the last frame.
    return WrapWhole(std::floor(double(subimage)), sprite->frameCount);
}

int32_t FrameOfImageIndex(const CSprite* sprite, float imageIndex)
{
    // trunc rounds toward zero, so image index -0.5 gives frame 0, unlike FrameOfSubimage.
    return WrapWhole(std::trunc(double(imageIndex)), sprite->frameCount);
}

TexturePageEntry* EntryOf(const CSprite* sprite, int32_t frame)
{
    // The size_t cast turns a negative frame into a huge value, so it fails the bound and yields
    // null.
    return size_t(frame) < sprite->pageEntries.size() ? sprite->pageEntries[size_t(frame)] : nullptr;
}

int32_t TextureOf(const CSprite* sprite, int32_t frame)
{
    // -1 is returned for a frame with no texture slot.
    return size_t(frame) < sprite->textures.size() ? sprite->textures[size_t(frame)] : -1;
}

void ReportFailure(const CSprite* sprite, bool drawn)
{
    // Prints only on failure; a null name prints as an empty string.
    if (!drawn)
        MainConsole->Output("Error attempting to draw sprite %s\n", sprite->name != nullptr ? sprite->name : "");
}

bool CameraIsNot2D()
{
    // True only in the newer object model while the active camera is not 2-D.
    return Game_NewObjectModel() && !Camera_ActiveIs2D();
}

// Whether a sprite circle is drawn. `in3D` says that 3-D mode also turns
// culling off for this operation.
bool Visible(const CSprite* sprite, bool in3D, float cx, float cy, float radius)
{
    // The bounds are refreshed before each test so that Sprite_CircleInView reads current values.
    // Skeleton sprites, script ortho projection and the surface bypass always draw. So does 3-D
    // mode, when the caller passes in3D.
    Graphics_UpdateCullBounds();
    if (sprite->kind == SpriteKind_Skeleton || Graphics_ScriptOrthoProjection || Surface_CullingBypass ||
        (in3D && Graphics_3DMode))
        return true;
    return Sprite_CircleInView(cx, cy, radius);
}

float SkeletonFrames(CSprite* sprite, CInstance* instance)
{
    // -1 signals no instance skeleton; SpriteDraw then falls back to the sprite's frame count.
    if (instance == nullptr)
        return -1.0f;
    CSkeletonInstance* skeleton = Skeleton_InstanceLink.skeletonOf(instance);
    return skeleton != nullptr ? float(Skeleton_AnimationFrameCount(skeleton, sprite)) : -1.0f;
}

void DrawSkeleton(CSprite* sprite, float time, float x, float y, float xscale, float yscale, float angle,
                  uint32_t colour, float alpha)
{
    // A skeleton-kind sprite without skeleton data draws nothing and reports nothing.
    if (sprite->skeleton != nullptr)
        Skeleton_Draw(sprite->skeleton, time, x, y, xscale, yscale, angle, colour, alpha);
}

void DrawVector(CSprite* sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale,
                float yscale, float angle, uint32_t colour, float alpha)
{
    VectorSprite_Draw(sprite, frame, xOrigin, yOrigin, x, y, xscale, yscale, angle, colour, alpha);
}

// The bitmap form shared by `SpriteDraw` and `Sprite_DrawInstanceFields`.
void DrawExtFrame(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                  uint32_t colour, float alpha)
{
    const float xo = float(sprite->xOrigin), yo = float(sprite->yOrigin), radians = angle * kDegreesToRadians;
    // With page entries, a missing entry for the frame counts as a failed draw and is reported.
    // Otherwise the texture path is taken even when TextureOf gave -1.
    const bool drawn = sprite->HasPageEntries()
                           ? EntryOf(sprite, frame) != nullptr &&
                                 PageEntry_DrawExt(EntryOf(sprite, frame), xo, yo, x, y, xscale, yscale, radians,
                                                   colour, alpha)
                           : Texture_DrawExt(TextureOf(sprite, frame), xo, yo, x, y, xscale, yscale, radians, colour,
                                             alpha);
    ReportFailure(sprite, drawn);
}

void DrawSimpleFrame(CSprite* sprite, int32_t frame, float x, float y)
{
    // No scale or rotation, so the top-left corner is simply the position minus the origin.
    const float left = x - float(sprite->xOrigin), top = y - float(sprite->yOrigin);
    const bool drawn = sprite->HasPageEntries()
                           ? EntryOf(sprite, frame) != nullptr && PageEntry_DrawSimple(EntryOf(sprite, frame), left, top)
                           : Texture_DrawSimple(TextureOf(sprite, frame), left, top);
    ReportFailure(sprite, drawn);
}

float ScaledRadius(const CSprite* sprite, float xscale, float yscale)
{
    const float r = float(sprite->cullRadius);
    // The larger absolute scaled radius. A cull radius of 10 with xscale -2 and yscale 0.5 gives
    // 20.
    return std::max(std::fabs(r * xscale), std::fabs(r * yscale));
}

}  // namespace

bool Sprite_CircleInView(float cx, float cy, float radius)
{
    const GraphicsRect& b = Graphics_GetCullBounds();
    // Each inequality says the circle reaches one side of the bounds. With left 0 and radius 10,
    // cx = -5 passes (10 >= 5) but cx = -20 fails (10 >= 20 is false).
    const bool inside = radius >= float(b.top) - cy && radius >= cy - float(b.bottom) &&
                        radius >= float(b.left) - cx && radius >= cx - float(b.right);
    return inside || CameraIsNot2D();
}

void SpriteDraw(CSprite* sprite, float subimage, float x, float y, float xscale, float yscale, float angle,
                uint32_t colour, float alpha)
{
    if (!Drawable(sprite))
        return;
    // The frame is taken before culling because the vector and bitmap branches both need it.
    const int32_t frame = FrameOfSubimage(sprite, subimage);
    if (!Visible(sprite, true, x, y, ScaledRadius(sprite, xscale, yscale)))
        return;
    switch (sprite->kind) {
    case SpriteKind_Vector:
        DrawVector(sprite, frame, float(sprite->xOrigin), float(sprite->yOrigin), x, y, xscale, yscale, angle, colour,
                   alpha);
        return;
    case SpriteKind_Skeleton: {
        const float frames = SkeletonFrames(sprite, Draw_CurrentInstance);
        // Time wraps over the instance skeleton's animation frames when there are any, else over
        // the sprite's own frame count.
        const float time = frames >= 0.0f ? Sprite_WrapTime(subimage, frames)
                                          : Sprite_WrapTime(subimage, float(sprite->frameCount));
        DrawSkeleton(sprite, time, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    default:
        DrawExtFrame(sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
    }
}

void Sprite_DrawInstanceFields(CSprite* sprite, float imageIndex, float x, float y, float xscale, float yscale,
                               float angle, uint32_t blend, float alpha, float skeletonTime)
{
    if (!Drawable(sprite))
        return;
    // Truncated, not floored, so this form can pick a different frame from SpriteDraw for negative
    // fractions.
    const int32_t frame = FrameOfImageIndex(sprite, imageIndex);
    if (!Visible(sprite, true, x, y, ScaledRadius(sprite, xscale, yscale)))
        return;
    switch (sprite->kind) {
    case SpriteKind_Vector:
        DrawVector(sprite, frame, float(sprite->xOrigin), float(sprite->yOrigin), x, y, xscale, yscale, angle, blend,
                   alpha);
        return;
    case SpriteKind_Skeleton:
        // The caller's time is used as given; Draw_CurrentInstance is not consulted here.
        DrawSkeleton(sprite, skeletonTime, x, y, xscale, yscale, angle, blend, alpha);
        return;
    default:
        DrawExtFrame(sprite, frame, x, y, xscale, yscale, angle, blend, alpha);
    }
}

void Sprite_Draw(CSprite* sprite, int32_t frame, float x, float y)
{
    if (!Drawable(sprite))
        return;
    frame = Sprite_WrapFrame(frame, sprite->frameCount);
    // in3D is false, so 3-D mode alone does not stop culling. The radius is unscaled because
    // nothing is scaled.
    if (!Visible(sprite, false, x, y, float(sprite->cullRadius)))
        return;
    switch (sprite->kind) {
    case SpriteKind_Vector:
        DrawVector(sprite, frame, float(sprite->xOrigin), float(sprite->yOrigin), x, y, 1, 1, 0, 0xFFFFFFFFu, 1);
        return;
    case SpriteKind_Skeleton:
        // The wrapped frame number doubles as the skeleton's time.
        DrawSkeleton(sprite, float(frame), x, y, 1, 1, 0, 0xFFFFFFFFu, 1);
        return;
    default:
        DrawSimpleFrame(sprite, frame, x, y);
    }
}

void Sprite_DrawInstanceFieldsSimple(CSprite* sprite, float imageIndex, float x, float y, float skeletonTime)
{
    if (!Drawable(sprite))
        return;
    const int32_t frame = FrameOfImageIndex(sprite, imageIndex);
    if (!Visible(sprite, false, x, y, float(sprite->cullRadius)))
        return;
    switch (sprite->kind) {
    case SpriteKind_Vector:
        DrawVector(sprite, frame, float(sprite->xOrigin), float(sprite->yOrigin), x, y, 1, 1, 0, 0xFFFFFFFFu, 1);
        return;
    case SpriteKind_Skeleton:
        DrawSkeleton(sprite, skeletonTime, x, y, 1, 1, 0, 0xFFFFFFFFu, 1);
        return;
    default:
        DrawSimpleFrame(sprite, frame, x, y);
    }
}

void Sprite_DrawGeneral(CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                        uint32_t colour3, uint32_t colour4, float alpha)
{
    if (!Drawable(sprite))
        return;
    frame = Sprite_WrapFrame(frame, sprite->frameCount);
    // The circle around the part's centre, scaled by the larger signed scale.
    const float theta = angle * 3.1415927f / 180.0f, s = std::max(xscale, yscale);
    const float radius = std::sqrt(width * width + height * height) * s * 0.5f;
    // The part's centre is rotated about (x, y). Width 20, height 10, angle 0, scale 1 gives
    // radius about 11.18 and centre (x + 10, y + 5).
    const float cx = x + (std::cos(theta) * width * 0.5f + std::sin(theta) * height * 0.5f) * s;
    const float cy = y - (std::sin(theta) * width * 0.5f - std::cos(theta) * height * 0.5f) * s;
    // Non-bitmap sprites still go through the cull test but then draw nothing.
    if (!Visible(sprite, false, cx, cy, radius) || sprite->kind != SpriteKind_Bitmap)
        return;
    const float radians = angle * kDegreesToRadians;
    const bool drawn = sprite->HasPageEntries()
                           ? EntryOf(sprite, frame) != nullptr &&
                                 PageEntry_DrawGeneral(EntryOf(sprite, frame), left, top, width, height, x, y, xscale,
                                                       yscale, radians, colour1, colour2, colour3, colour4, alpha)
                           : Texture_DrawGeneral(TextureOf(sprite, frame), left, top, width, height, x, y, xscale,
                                                 yscale, radians, colour1, colour2, colour3, colour4, alpha);
    ReportFailure(sprite, drawn);
}

void Sprite_DrawPart(CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x,
                     float y, float xscale, float yscale, uint32_t colour, float alpha)
{
    // No cull test here; the part is drawn unrotated (angle 0).
    if (!Drawable(sprite) || sprite->kind != SpriteKind_Bitmap)
        return;
    frame = Sprite_WrapFrame(frame, sprite->frameCount);
    const bool drawn = sprite->HasPageEntries()
                           ? EntryOf(sprite, frame) != nullptr &&
                                 PageEntry_DrawPart(EntryOf(sprite, frame), left, top, width, height, x, y, xscale,
                                                    yscale, 0, colour, alpha)
                           : Texture_DrawPart(TextureOf(sprite, frame), left, top, width, height, x, y, xscale, yscale,
                                              0, colour, alpha);
    ReportFailure(sprite, drawn);
}

void Sprite_DrawPos(CSprite* sprite, int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha)
{
    // Sprites that have only run-time textures draw nothing and report nothing.
    if (!Drawable(sprite) || !sprite->HasPageEntries())
        return;
    frame = Sprite_WrapFrame(frame, sprite->frameCount);
    TexturePageEntry* entry = EntryOf(sprite, frame);
    ReportFailure(sprite, entry != nullptr && PageEntry_DrawPos(entry, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha));
}

void Sprite_DrawStretched(CSprite* sprite, int32_t frame, float x, float y, float width, float height,
                          uint32_t colour, float alpha)
{
    // Non-positive target or sprite sizes are rejected before the sizes are divided at the scale
    // step.
    if (!Drawable(sprite) || width <= 0 || height <= 0 || sprite->width <= 0 || sprite->height <= 0 ||
        sprite->kind == SpriteKind_Skeleton)
        return;
    frame = Sprite_WrapFrame(frame, sprite->frameCount);
    // A 32x16 sprite stretched to 64x8 gives xscale 2 and yscale 0.5.
    const float xscale = width / float(sprite->width), yscale = height / float(sprite->height);
    if (sprite->kind == SpriteKind_Vector) {
        // Origin (0, 0), so the frame's top-left corner lands at (x, y) whatever the sprite's
        // origin is.
        DrawVector(sprite, frame, 0, 0, x, y, xscale, yscale, 0, colour, alpha);
        return;
    }
    const bool drawn = sprite->HasPageEntries()
                           ? EntryOf(sprite, frame) != nullptr &&
                                 PageEntry_DrawExt(EntryOf(sprite, frame), 0, 0, x, y, xscale, yscale, 0, colour, alpha)
                           : Texture_DrawExt(TextureOf(sprite, frame), 0, 0, x, y, xscale, yscale, 0, colour, alpha);
    ReportFailure(sprite, drawn);
}

void Sprite_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool htiled,
                      bool vtiled, float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                      float alpha)
{
    // Skeletons cannot tile; vector sprites use their own tiler and skip the bitmap origin below.
    if (!Drawable(sprite) || sprite->kind == SpriteKind_Skeleton)
        return;
    frame = Sprite_WrapFrame(frame, sprite->frameCount);
    if (sprite->kind == SpriteKind_Vector) {
        VectorSprite_DrawTiled(sprite, frame, x, y, xscale, yscale, htiled, vtiled, areaLeft, areaTop, areaWidth,
                               areaHeight, colour, alpha);
        return;
    }
    const float xo = float(sprite->xOrigin), yo = float(sprite->yOrigin);
    const bool drawn =
        sprite->HasPageEntries()
            ? EntryOf(sprite, frame) != nullptr &&
                  PageEntry_DrawTiled(EntryOf(sprite, frame), xo, yo, x, y, xscale, yscale, htiled, vtiled, areaLeft,
                                      areaTop, areaWidth, areaHeight, colour, alpha)
            : Texture_DrawTiled(TextureOf(sprite, frame), xo, yo, x, y, xscale, yscale, htiled, vtiled, areaLeft,
                                areaTop, areaWidth, areaHeight, colour, alpha);
    ReportFailure(sprite, drawn);
}
