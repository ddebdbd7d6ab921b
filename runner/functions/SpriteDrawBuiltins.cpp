// Sprite, background, surface, vector-shape and path drawing built-ins.
// Each reads its arguments, resolves the asset (a missing one is a
// non-fatal report and nothing is drawn), fills in the defaults of its
// short form (white, the draw alpha, scale 1) and calls one drawing
// operation; none sets a result except `collision_shape`. The shape
// built-ins are registered with the counts of the values they take, so that
// none reads past what it was given.
#include "runner/functions/SpriteDrawBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Path.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/VectorSprite.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Surface.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"

#include <cmath>
#include <cstdio>

namespace sprite_draw_builtins {
namespace {

using Args = RValue*;

// A 24-bit white with no alpha byte. draw_sprite_pos passes 0xFFFFFFFF instead.
constexpr uint32_t kWhite = 0xFFFFFFu;

// Argument i read as a float. C below reads it as an unsigned colour.
float F(Args args, int i) { return VXGF(args, i); }
uint32_t C(Args args, int i) { return VXGU32(args, i); }

// Every failure here goes through this non-fatal form of Error_Show.
void NonFatal(const char* message) { Error_Show(message, false); }

// The room area the tiled forms cover: (0, 0) to the room's size.
void RoomArea(float* width, float* height)
{
    // With no current room the covered area is 0 by 0.
    const CRoom* room = Room_GetCurrent();
    *width = room != nullptr ? float(room->width) : 0.0f;
    *height = room != nullptr ? float(room->height) : 0.0f;
}

// Argument 0 the sprite, argument 1 the sub-image; below 0 the calling
// instance's image index, floored. Null, after the report, for a missing
// sprite.
CSprite* SpriteAndFrame(CInstance* self, Args args, int32_t* frame)
{
    *frame = VXGI32(args, 1);
    // For example, a sub-image of -1 with an image index of 2.7 becomes 2. With no calling
    // instance it becomes 0.
    if (*frame < 0)
        *frame = self != nullptr ? int32_t(std::floor(self->GetImageIndex())) : 0;
    // The frame is resolved before the sprite lookup, so it is set even when the sprite is missing
    // and null comes back.
    CSprite* sprite = Sprite_Get(VXGI32(args, 0));
    if (sprite == nullptr)
        NonFatal("Trying to draw non-existing sprite.");
    return sprite;
}

// The forms that only bitmap frames can serve.
bool BitmapOnly(const CSprite* sprite, const char* name)
{
    // A vector sprite is reported as one, and any other non-bitmap kind is reported as skeleton
    // based. The message is capped at the buffer size, for example "draw_sprite_part: not
    // supported for vector sprites".
    if (sprite->kind == SpriteKind_Bitmap)
        return true;
    char message[96];
    std::snprintf(message, sizeof message, "%s: not supported for %s", name,
                  sprite->kind == SpriteKind_Vector ? "vector sprites" : "skeleton based sprites");
    NonFatal(message);
    return false;
}

// Arguments 2 and 3 are the position.
void F_DrawSprite(RValue&, CInstance* self, CInstance*, int, Args a)
{
    int32_t frame = 0;
    if (CSprite* sprite = SpriteAndFrame(self, a, &frame))
        Sprite_Draw(sprite, frame, F(a, 2), F(a, 3));
}

void F_DrawSpriteExt(RValue&, CInstance* self, CInstance*, int, Args a)
{
    int32_t frame = 0;
    // The frame goes over as a float. Following the order Draw_Self uses, arguments 4 to 8 are the
    // x and y scales, angle, colour and alpha.
    if (CSprite* sprite = SpriteAndFrame(self, a, &frame))
        SpriteDraw(sprite, float(frame), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), C(a, 7), F(a, 8));
}

void F_DrawSpriteGeneral(RValue&, CInstance* self, CInstance*, int, Args a)
{
    int32_t frame = 0;
    CSprite* sprite = SpriteAndFrame(self, a, &frame);
    // The sprite and kind checks run in order, so a missing sprite gives only the missing-sprite
    // report.
    if (sprite == nullptr || !BitmapOnly(sprite, "draw_sprite_general"))
        return;
    Sprite_DrawGeneral(sprite, frame, F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9),
                       F(a, 10), C(a, 11), C(a, 12), C(a, 13), C(a, 14), F(a, 15));
}

void F_DrawSpritePart(RValue&, CInstance* self, CInstance*, int, Args a)
{
    int32_t frame = 0;
    CSprite* sprite = SpriteAndFrame(self, a, &frame);
    if (sprite == nullptr || !BitmapOnly(sprite, "draw_sprite_part"))
        return;
    // The short form fixes the scales at 1, the colour at white and the alpha at the current draw
    // alpha.
    Sprite_DrawPart(sprite, frame, F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), 1.0f, 1.0f, kWhite,
                    Draw_GetAlpha());
}

void F_DrawSpritePartExt(RValue&, CInstance* self, CInstance*, int, Args a)
{
    int32_t frame = 0;
    CSprite* sprite = SpriteAndFrame(self, a, &frame);
    if (sprite == nullptr || !BitmapOnly(sprite, "draw_sprite_part_ext"))
        return;
    Sprite_DrawPart(sprite, frame, F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9), C(a, 10),
                    F(a, 11));
}

// The sub-image goes to the operation as given.
void F_DrawSpritePos(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Unlike the forms that use SpriteAndFrame, a negative sub-image is not replaced by the
    // instance's image index. The colour passed is a full 0xFFFFFFFF, and argument 10 is the
    // alpha.
    CSprite* sprite = Sprite_Get(VXGI32(a, 0));
    if (sprite == nullptr) {
        NonFatal("Trying to draw non-existing sprite.");
        return;
    }
    if (!BitmapOnly(sprite, "draw_sprite_pos"))
        return;
    Sprite_DrawPos(sprite, VXGI32(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9),
                   0xFFFFFFFFu, F(a, 10));
}

void F_DrawSpriteStretched(RValue&, CInstance* self, CInstance*, int, Args a)
{
    int32_t frame = 0;
    if (CSprite* sprite = SpriteAndFrame(self, a, &frame))
        Sprite_DrawStretched(sprite, frame, F(a, 2), F(a, 3), F(a, 4), F(a, 5), kWhite, Draw_GetAlpha());
}

void F_DrawSpriteStretchedExt(RValue&, CInstance* self, CInstance*, int, Args a)
{
    int32_t frame = 0;
    if (CSprite* sprite = SpriteAndFrame(self, a, &frame))
        Sprite_DrawStretched(sprite, frame, F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), F(a, 7));
}

// Tiles in both directions over the area from (0, 0) to the room's size. That area is empty when
// there is no room.
void SpriteTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, uint32_t colour,
                 float alpha)
{
    float width = 0, height = 0;
    RoomArea(&width, &height);
    Sprite_DrawTiled(sprite, frame, x, y, xscale, yscale, true, true, 0, 0, width, height, colour, alpha);
}

void F_DrawSpriteTiled(RValue&, CInstance* self, CInstance*, int, Args a)
{
    int32_t frame = 0;
    if (CSprite* sprite = SpriteAndFrame(self, a, &frame))
        SpriteTiled(sprite, frame, F(a, 2), F(a, 3), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

void F_DrawSpriteTiledExt(RValue&, CInstance* self, CInstance*, int, Args a)
{
    int32_t frame = 0;
    if (CSprite* sprite = SpriteAndFrame(self, a, &frame))
        SpriteTiled(sprite, frame, F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), F(a, 7));
}

// Hands the calling instance to Draw_Self, which does nothing for a null instance.
void F_DrawSelf(RValue&, CInstance* self, CInstance*, int, Args) { Draw_Self(self); }

// Backgrounds: in the newer object model the index names a sprite whose
// frame 0 is drawn; otherwise a background. Each operation gets one or
// the other.
struct BackgroundArg {
    CSprite* sprite = nullptr;
    CBackground* background = nullptr;
};

bool ResolveBackground(Args a, BackgroundArg* out)
{
    const int32_t index = VXGI32(a, 0);
    // The object model alone picks the table, so under the newer model a background index is
    // looked up among sprites.
    if (Game_NewObjectModel())
        out->sprite = Sprite_Get(index);
    else
        out->background = Background_Get(index);
    if (out->sprite == nullptr && out->background == nullptr) {
        NonFatal("Trying to draw non-existing background.");
        return false;
    }
    return true;
}

void F_DrawBackground(RValue&, CInstance*, CInstance*, int, Args a)
{
    BackgroundArg bg;
    if (!ResolveBackground(a, &bg))
        return;
    // The sprite route always draws frame 0.
    if (bg.sprite != nullptr)
        Sprite_Draw(bg.sprite, 0, F(a, 1), F(a, 2));
    else
        bg.background->DrawSimple(F(a, 1), F(a, 2));
}

void F_DrawBackgroundExt(RValue&, CInstance*, CInstance*, int, Args a)
{
    BackgroundArg bg;
    if (!ResolveBackground(a, &bg))
        return;
    if (bg.sprite != nullptr)
        SpriteDraw(bg.sprite, 0.0f, F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), F(a, 7));
    else
        bg.background->DrawExt(F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), F(a, 7));
}

void F_DrawBackgroundGeneral(RValue&, CInstance*, CInstance*, int, Args a)
{
    BackgroundArg bg;
    if (!ResolveBackground(a, &bg))
        return;
    if (bg.sprite != nullptr)
        Sprite_DrawGeneral(bg.sprite, 0, F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8),
                           F(a, 9), C(a, 10), C(a, 11), C(a, 12), C(a, 13), F(a, 14));
    else
        bg.background->DrawGeneral(F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9),
                                   C(a, 10), C(a, 11), C(a, 12), C(a, 13), F(a, 14));
}

// Shared by both part forms. Arguments 1 to 6 pass unchanged, and the caller supplies scale,
// colour and alpha.
void BackgroundPart(Args a, float xscale, float yscale, uint32_t colour, float alpha)
{
    BackgroundArg bg;
    if (!ResolveBackground(a, &bg))
        return;
    if (bg.sprite != nullptr)
        Sprite_DrawPart(bg.sprite, 0, F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), xscale, yscale, colour,
                        alpha);
    else
        bg.background->DrawPart(F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), xscale, yscale, colour, alpha);
}

void F_DrawBackgroundPart(RValue&, CInstance*, CInstance*, int, Args a)
{
    BackgroundPart(a, 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

void F_DrawBackgroundPartExt(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The long form reads the scales from arguments 7 and 8, the colour from 9 and the alpha from
    // 10.
    BackgroundPart(a, F(a, 7), F(a, 8), C(a, 9), F(a, 10));
}

void BackgroundStretched(Args a, uint32_t colour, float alpha)
{
    BackgroundArg bg;
    if (!ResolveBackground(a, &bg))
        return;
    if (bg.sprite != nullptr)
        Sprite_DrawStretched(bg.sprite, 0, F(a, 1), F(a, 2), F(a, 3), F(a, 4), colour, alpha);
    else
        bg.background->DrawStretched(F(a, 1), F(a, 2), F(a, 3), F(a, 4), colour, alpha);
}

void F_DrawBackgroundStretched(RValue&, CInstance*, CInstance*, int, Args a)
{
    BackgroundStretched(a, kWhite, Draw_GetAlpha());
}

void F_DrawBackgroundStretchedExt(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The long form reads the colour from argument 5 and the alpha from argument 6.
    BackgroundStretched(a, C(a, 5), F(a, 6));
}

void BackgroundTiled(Args a, float xscale, float yscale, uint32_t colour, float alpha)
{
    BackgroundArg bg;
    if (!ResolveBackground(a, &bg))
        return;
    // The sprite route tiles frame 0 over the room area through SpriteTiled.
    if (bg.sprite != nullptr) {
        SpriteTiled(bg.sprite, 0, F(a, 1), F(a, 2), xscale, yscale, colour, alpha);
        return;
    }
    float width = 0, height = 0;
    RoomArea(&width, &height);
    bg.background->DrawTiled(F(a, 1), F(a, 2), xscale, yscale, true, true, 0, 0, width, height, colour, alpha);
}

void F_DrawBackgroundTiled(RValue&, CInstance*, CInstance*, int, Args a)
{
    BackgroundTiled(a, 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

void F_DrawBackgroundTiledExt(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The long form reads the scales from arguments 3 and 4, the colour from 5 and the alpha from
    // 6.
    BackgroundTiled(a, F(a, 3), F(a, 4), C(a, 5), F(a, 6));
}

// Surfaces: an id that no surface has is a non-fatal report.
bool SurfaceArg(Args a, int32_t* id)
{
    *id = VXGI32(a, 0);
    // Checked before any drawing, so an unknown id draws nothing.
    if (Surface_Exists(*id))
        return true;
    NonFatal("Trying to use non-existing surface.");
    return false;
}

void F_DrawSurface(RValue&, CInstance*, CInstance*, int, Args a)
{
    int32_t id = 0;
    if (SurfaceArg(a, &id))
        Surface_DrawSimple(id, F(a, 1), F(a, 2));
}

void F_DrawSurfaceExt(RValue&, CInstance*, CInstance*, int, Args a)
{
    int32_t id = 0;
    if (SurfaceArg(a, &id))
        Surface_DrawExt(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), F(a, 7));
}

void F_DrawSurfaceGeneral(RValue&, CInstance*, CInstance*, int, Args a)
{
    int32_t id = 0;
    if (SurfaceArg(a, &id))
        Surface_DrawGeneral(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9),
                            C(a, 10), C(a, 11), C(a, 12), C(a, 13), F(a, 14));
}

// The part forms ask the operation first and report when it refuses.
void SurfacePart(Args a, float xscale, float yscale, uint32_t colour, float alpha)
{
    // No existence check comes first. A false answer from Surface_DrawPart gives the same report
    // as an unknown id.
    if (!Surface_DrawPart(VXGI32(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), xscale, yscale, colour,
                          alpha))
        NonFatal("Trying to use non-existing surface.");
}

void F_DrawSurfacePart(RValue&, CInstance*, CInstance*, int, Args a)
{
    SurfacePart(a, 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

void F_DrawSurfacePartExt(RValue&, CInstance*, CInstance*, int, Args a)
{
    SurfacePart(a, F(a, 7), F(a, 8), C(a, 9), F(a, 10));
}

void F_DrawSurfaceStretched(RValue&, CInstance*, CInstance*, int, Args a)
{
    int32_t id = 0;
    if (SurfaceArg(a, &id))
        Surface_DrawStretched(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), kWhite, Draw_GetAlpha());
}

void F_DrawSurfaceStretchedExt(RValue&, CInstance*, CInstance*, int, Args a)
{
    int32_t id = 0;
    if (SurfaceArg(a, &id))
        Surface_DrawStretched(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), C(a, 5), F(a, 6));
}

void SurfaceTiled(Args a, float xscale, float yscale, uint32_t colour, float alpha)
{
    int32_t id = 0;
    if (!SurfaceArg(a, &id))
        return;
    float width = 0, height = 0;
    RoomArea(&width, &height);
    // Tiles both ways over the room area, with the position from arguments 1 and 2.
    Surface_DrawTiled(id, 0, 0, F(a, 1), F(a, 2), xscale, yscale, true, true, 0, 0, width, height, colour, alpha);
}

void F_DrawSurfaceTiled(RValue&, CInstance*, CInstance*, int, Args a) { SurfaceTiled(a, 1.0f, 1.0f, kWhite, Draw_GetAlpha()); }

void F_DrawSurfaceTiledExt(RValue&, CInstance*, CInstance*, int, Args a)
{
    SurfaceTiled(a, F(a, 3), F(a, 4), C(a, 5), F(a, 6));
}

CSprite* ShapeSprite(Args a)
{
    // Only existence is checked. There is no kind test like BitmapOnly.
    CSprite* sprite = Sprite_Get(VXGI32(a, 0));
    if (sprite == nullptr)
        NonFatal("Trying to draw non-existing sprite.");
    return sprite;
}

void F_CollisionShape(RValue& result, CInstance*, CInstance*, int, Args a)
{
    bool inside = false;
    // The result stays false when the sprite is missing. Argument 1 goes over as an integer and
    // arguments 2 to 8 as floats.
    if (const CSprite* sprite = ShapeSprite(a))
        inside = VectorSprite_ContainsPoint(sprite, VXGI32(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6),
                                            F(a, 7), F(a, 8));
    // The only built-in in this group that sets a result, and it is a boolean.
    Value_SetBool(&result, inside);
}

void F_DrawShape(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Arguments 1 to 3 are integers, 4 to 8 floats, 9 and 10 colours and 11 a float.
    if (CSprite* sprite = ShapeSprite(a))
        VectorSprite_DrawShape(sprite, VXGI32(a, 1), VXGI32(a, 2), VXGI32(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7),
                               F(a, 8), C(a, 9), C(a, 10), F(a, 11));
}

// The sprite is checked like the other shape built-ins; the text has no
// drawing behind it.
void F_DrawShapeString(RValue&, CInstance*, CInstance*, int, Args a) { ShapeSprite(a); }

void F_DrawPath(RValue&, CInstance*, CInstance*, int, Args a)
{
    const CPath* path = Path_Get(VXGI32(a, 0));
    if (path == nullptr) {
        NonFatal("Trying to drawn non-existing path.");
        return;
    }
    // When argument 3 is true the path is drawn at (0, 0) with the flag set, and arguments 1 and 2
    // are ignored. Otherwise it is drawn at those coordinates.
    if (VXGB(a, 3))
        path->Draw(0.0f, 0.0f, true);
    else
        path->Draw(F(a, 1), F(a, 2), false);
}

}  // namespace
}  // namespace sprite_draw_builtins

// A null instance draws nothing. A missing sprite_index gives the non-fatal report.
void Draw_Self(CInstance* self)
{
    if (self == nullptr)
        return;
    CSprite* sprite = Sprite_Get(self->sprite_index);
    if (sprite == nullptr) {
        Error_Show("Trying to draw non-existing sprite.", false);
        return;
    }
    // Draw_CurrentInstance is set only for the duration of the draw and cleared afterwards. The
    // image index goes over unfloored, as a float.
    Draw_CurrentInstance = self;
    SpriteDraw(sprite, self->GetImageIndex(), self->x, self->y, self->image_xscale, self->image_yscale,
               self->image_angle, self->image_blend, self->image_alpha);
    Draw_CurrentInstance = nullptr;
}

namespace {

// A negative sub-image becomes the instance's image index by truncation rather than floor. For
// example, 2.7 gives 2, as does floor, but -0.5 gives 0. With no instance it becomes 0.
CSprite* DirectSprite(CInstance* self, int32_t index, int32_t* subimage)
{
    if (*subimage < 0)
        *subimage = self != nullptr ? int32_t(self->GetImageIndex()) : 0;
    CSprite* sprite = Sprite_Get(index);
    // A missing sprite goes to Error_Raise with its index. Callers still check the null result
    // before drawing.
    if (sprite == nullptr)
        Error_Raise("Unable to render sprite %d\n", index);
    return sprite;
}

}  // namespace

void Draw_Sprite(CInstance* self, int32_t sprite, int32_t subimage, float x, float y)
{
    if (CSprite* s = DirectSprite(self, sprite, &subimage))
        Sprite_Draw(s, subimage, x, y);
}

void Draw_SpriteExt(CInstance* self, int32_t sprite, int32_t subimage, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha)
{
    // The colour is masked to its low 24 bits, so 0xFF336699 draws as 0x336699.
    if (CSprite* s = DirectSprite(self, sprite, &subimage))
        SpriteDraw(s, float(subimage), x, y, xscale, yscale, angle, colour & 0xFFFFFFu, alpha);
}

// Each count is one more than the highest argument the built-in reads. For example,
// draw_sprite_general reads up to argument 15 and is registered with 16. draw_shape_string is
// registered with 11 but reads only argument 0, and draw_self takes none.
void SpriteDraw_RegisterBuiltins()
{
    using namespace sprite_draw_builtins;
    Function_Register("draw_sprite", F_DrawSprite, 4);
    Function_Register("draw_sprite_ext", F_DrawSpriteExt, 9);
    Function_Register("draw_sprite_general", F_DrawSpriteGeneral, 16);
    Function_Register("draw_sprite_part", F_DrawSpritePart, 8);
    Function_Register("draw_sprite_part_ext", F_DrawSpritePartExt, 12);
    Function_Register("draw_sprite_pos", F_DrawSpritePos, 11);
    Function_Register("draw_sprite_stretched", F_DrawSpriteStretched, 6);
    Function_Register("draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8);
    Function_Register("draw_sprite_tiled", F_DrawSpriteTiled, 4);
    Function_Register("draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8);
    Function_Register("draw_self", F_DrawSelf, 0);
    Function_Register("draw_background", F_DrawBackground, 3);
    Function_Register("draw_background_ext", F_DrawBackgroundExt, 8);
    Function_Register("draw_background_general", F_DrawBackgroundGeneral, 15);
    Function_Register("draw_background_part", F_DrawBackgroundPart, 7);
    Function_Register("draw_background_part_ext", F_DrawBackgroundPartExt, 11);
    Function_Register("draw_background_stretched", F_DrawBackgroundStretched, 5);
    Function_Register("draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7);
    Function_Register("draw_background_tiled", F_DrawBackgroundTiled, 3);
    Function_Register("draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7);
    Function_Register("draw_surface", F_DrawSurface, 3);
    Function_Register("draw_surface_ext", F_DrawSurfaceExt, 8);
    Function_Register("draw_surface_general", F_DrawSurfaceGeneral, 15);
    Function_Register("draw_surface_part", F_DrawSurfacePart, 7);
    Function_Register("draw_surface_part_ext", F_DrawSurfacePartExt, 11);
    Function_Register("draw_surface_stretched", F_DrawSurfaceStretched, 5);
    Function_Register("draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7);
    Function_Register("draw_surface_tiled", F_DrawSurfaceTiled, 3);
    Function_Register("draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7);
    Function_Register("collision_shape", F_CollisionShape, 9);
    Function_Register("draw_shape", F_DrawShape, 12);
    Function_Register("draw_shape_string", F_DrawShapeString, 11);
    Function_Register("draw_path", F_DrawPath, 4);
}
