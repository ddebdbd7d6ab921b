/*
 * Script built-ins that turn sprite frames, backgrounds, fonts and raw references into texture
 * references or UV arrays, and built-ins that set texture switches. SpriteFrame, BackgroundArg and
 * FontTexture resolve a resource to an int32 reference. SetReference wraps that reference in a
 * pointer value, while SetUvs resolves it through PageEntryOf to a page entry and its texture page
 * to compute normalised coordinates. A missing resource is reported through Error_Show and, in
 * most of these built-ins, leaves the result as the caller passed it. The remaining built-ins pass
 * their arguments straight to the texture table and the render state.
 */
#include "runner/functions/TextureUVBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/data/Font.h"
#include "runner/data/FontTable.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/ScriptMatrix.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
#include "runner/object/Instance.h"

#include <cmath>
#include <cstdint>

namespace {

using Args = RValue*;

void Report(const char* message) { Error_Show(message, false); }

// A reference names a page entry unless it is -1 or a number not above the
// texture table's size.
const TexturePageEntry* PageEntryOf(int32_t reference)
{
    // Both -1 and 0 through Texture_Count() inclusive count as texture ids, not handles; with four
    // textures, 4 still answers null, and only values outside -1..4 reach TexturePage_FromHandle.
    if (reference == -1 || (reference >= 0 && reference <= Texture_Count()))
        return nullptr;
    return TexturePage_FromHandle(reference);
}

// The first four entries in single precision (the reciprocal first), the
// last two in double; `full` adds the crop offset and the scales.
void SetUvs(RValue& result, int32_t reference, bool full)
{
    const TexturePageEntry* e = PageEntryOf(reference);
    const GraphicsTexture* page = e != nullptr ? Texture_GetObject(e->texturePage) : nullptr;
    // A missing entry, a missing page or a page with a zero side answers the whole-texture
    // defaults: 0,0 to 1,1, plus a zero offset and unit scales when `full` is set. This also
    // avoids the divisions below.
    if (page == nullptr || page->width <= 0 || page->height <= 0) {
        if (full)
            Value_SetRealArray(&result, 8, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0);
        else
            Value_SetRealArray(&result, 4, 0.0, 0.0, 1.0, 1.0);
        return;
    }
    // The reciprocals are taken once in float and each pixel edge is multiplied by them; on a
    // 256-wide page, sourceX 64 with targetWidth 32 gives left 0.25 and right 0.375.
    const float u = 1.0f / static_cast<float>(page->width), v = 1.0f / static_cast<float>(page->height);
    const double left = static_cast<float>(e->sourceX) * u, top = static_cast<float>(e->sourceY) * v;
    const double right = static_cast<float>(e->sourceX + e->targetWidth) * u;
    const double bottom = static_cast<float>(e->sourceY + e->targetHeight) * v;
    if (!full) {
        Value_SetRealArray(&result, 4, left, top, right, bottom);
        return;
    }
    // Each scale is the source size over the bounding size, and a zero bounding side gives 0
    // instead of a division; sourceWidth 64 over boundingWidth 128 gives 0.5.
    const double xScale = e->boundingWidth != 0 ? double(e->sourceWidth) / double(e->boundingWidth) : 0.0;
    const double yScale = e->boundingHeight != 0 ? double(e->sourceHeight) / double(e->boundingHeight) : 0.0;
    // The order is left, top, right, bottom, then the target offset x and y, then the x and y
    // scales.
    Value_SetRealArray(&result, 8, left, top, right, bottom, double(e->targetX), double(e->targetY), xScale, yScale);
}

void SetReference(RValue& result, int32_t reference)
{
    // Whatever the result held is released before it becomes a pointer value.
    Value_Release(&result);
    result.flags = 0;
    result.kind = VALUE_PTR;
    // The int32 reference is widened through intptr_t before it becomes the pointer value.
    result.ptr = reinterpret_cast<void*>(static_cast<intptr_t>(reference));
}

// The sprite of the first argument and its frame (a negative sub-image is
// the calling instance's image index); null after the report.
const CSprite* SpriteFrame(CInstance* self, const RValue* args, int32_t* frame)
{
    const CSprite* sprite = Sprite_Get(VXGI32(args, 0));
    if (sprite == nullptr) {
        Report("Trying to get texture from non-existing sprite.");
        return nullptr;
    }
    int32_t sub = VXGI32(args, 1);
    // A negative sub-image uses the floor of the caller's image index, so 2.7 becomes 2; with no
    // calling instance it is 0.
    if (sub < 0)
        sub = self != nullptr ? static_cast<int32_t>(std::floor(self->GetImageIndex())) : 0;
    *frame = Sprite_WrapFrame(sub, sprite->frameCount);
    return sprite;
}

void F_SpriteGetUvs(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    int32_t frame = 0;
    const CSprite* sprite = SpriteFrame(self, args, &frame);
    if (sprite == nullptr)
        return;
    // Only bitmap sprites get UVs; any other kind is reported and the result is left as it was.
    if (sprite->kind != SpriteKind_Bitmap) {
        Report("sprite_get_uvs: not supported for vector sprites");
        return;
    }
    SetUvs(result, sprite->GetTexture(frame), true);
}

void F_SpriteGetTexture(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    int32_t frame = 0;
    const CSprite* sprite = SpriteFrame(self, args, &frame);
    if (sprite == nullptr)
        return;
    // Only vector and skeleton sprites are refused here, and they answer -1 after the report;
    // every other kind answers its frame's texture reference.
    if (sprite->kind == SpriteKind_Vector || sprite->kind == SpriteKind_Skeleton) {
        Report(sprite->kind == SpriteKind_Vector ? "sprite_get_texture: not supported for vector sprites"
                                                 : "sprite_get_texture: not supported for skeleton based sprites");
        Builtin_SetNumber(result, -1);
        return;
    }
    SetReference(result, sprite->GetTexture(frame));
}

const CBackground* BackgroundArg(const RValue* args)
{
    const CBackground* background = Background_Get(VXGI32(args, 0));
    // The report comes here, so callers only need to skip a null background.
    if (background == nullptr)
        Report("Trying to get texture from non-existing background.");
    return background;
}

int32_t FontTexture(const CFontKW& font)
{
    // A font with a page entry answers that entry's handle, otherwise its own texture id;
    // PageEntryOf later tells the two apart by their range.
    TexturePageEntry* entry = font.GetTexturePageEntry();
    return entry != nullptr ? TexturePage_GetHandle(entry) : font.GetTextureId();
}

template <bool Uvs>
void F_Font(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CFontKW* font = Font_Get(VXGI32(args, 0));
    if (font == nullptr) {
        Report("trying to get texture from non-existing font");
        return;
    }
    // Fonts get the four-entry UV array, without offset or scales.
    if (Uvs)
        SetUvs(result, FontTexture(*font), false);
    else
        SetReference(result, FontTexture(*font));
}

void F_TextureGetUvs(RValue& result, CInstance*, CInstance*, int, Args args)
{
    SetUvs(result, VXGPtrOrNumber(args, 0), true);
}

void F_TextureExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Texture_Exists(VXGI32(args, 0)) ? 1 : 0);
}

template <bool Width>
void F_TextureSize(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const TextureEntry* entry = Texture_GetEntry(VXGI32(args, 0));
    // A missing or unused entry answers 1. Otherwise the size is the entry's size times its texel
    // size; width 512 with texelWidth 0.5 gives 256.
    if (entry == nullptr || !entry->inUse) {
        Builtin_SetNumber(result, 1);
        return;
    }
    Builtin_SetNumber(result, Width ? double(entry->width) * double(entry->texelWidth)
                                    : double(entry->height) * double(entry->texelHeight));
}

// A bad scale stores nothing: only the powers of two reach the loader.
void F_TextureGlobalScale(RValue&, CInstance*, CInstance*, int, Args args)
{
    const int32_t scale = VXGI32(args, 0);
    // `scale & (scale - 1)` clears the lowest set bit, so it is zero only when a single bit is
    // set; 8 & 7 is 0 and passes, while 6 & 5 is 4 and fails. Zero is refused by the first test,
    // since it would pass the bit test.
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        Error_Raise("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    Texture_GlobalScale = scale;
}

void F_TexturePreload(RValue&, CInstance*, CInstance*, int, Args args) { Texture_Preload(VXGI32(args, 0)); }

void F_TextureSetPriority(RValue&, CInstance*, CInstance*, int, Args args)
{
    Texture_SetPriority(VXGI32(args, 0), VXGI32(args, 1));
}

void F_TextureSetBlending(RValue&, CInstance*, CInstance*, int, Args args)
{
    (void)VXGB(args, 0);
    Graphics_Flush();
}

void F_SetInterpolation(RValue&, CInstance*, CInstance*, int, Args args) { RenderState_SetInterpolation(VXGB(args, 0)); }
// The `_ext` forms pass an integer argument first and the switch second.
void F_SetInterpolationExt(RValue&, CInstance*, CInstance*, int, Args args)
{
    RenderState_SetInterpolationExt(VXGI32(args, 0), VXGB(args, 1));
}
void F_SetRepeat(RValue&, CInstance*, CInstance*, int, Args args) { RenderState_SetRepeat(VXGB(args, 0)); }
void F_SetRepeatExt(RValue&, CInstance*, CInstance*, int, Args args)
{
    RenderState_SetRepeatExt(VXGI32(args, 0), VXGB(args, 1));
}

}  // namespace

void TextureUV_BackgroundGetUvs(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // When the background is missing, BackgroundArg has already reported it and the result is left
    // untouched.
    if (const CBackground* background = BackgroundArg(args))
        SetUvs(result, background->GetTexture(), true);
}

void TextureUV_BackgroundGetTexture(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    if (const CBackground* background = BackgroundArg(args))
        SetReference(result, background->GetTexture());
}

void TextureUV_RegisterBuiltins()
{
    Function_Register("sprite_get_uvs", F_SpriteGetUvs, 2);
    Function_Register("sprite_get_texture", F_SpriteGetTexture, 2);
    Function_Register("background_get_uvs", TextureUV_BackgroundGetUvs, 2);
    Function_Register("background_get_texture", TextureUV_BackgroundGetTexture, 1);
    Function_Register("font_get_uvs", F_Font<true>, 2);
    Function_Register("font_get_texture", F_Font<false>, 1);
    Function_Register("texture_get_uvs", F_TextureGetUvs, 1);
    Function_Register("texture_exists", F_TextureExists, 1);
    Function_Register("texture_get_width", F_TextureSize<true>, 1);
    Function_Register("texture_get_height", F_TextureSize<false>, 1);
    Function_Register("texture_global_scale", F_TextureGlobalScale, 1);
    Function_Register("texture_preload", F_TexturePreload, 1);
    Function_Register("texture_set_priority", F_TextureSetPriority, 2);
    Function_Register("texture_set_blending", F_TextureSetBlending, 1);
    Function_Register("texture_set_interpolation", F_SetInterpolation, 1);
    Function_Register("texture_set_interpolation_ext", F_SetInterpolationExt, 2);
    Function_Register("texture_set_repeat", F_SetRepeat, 1);
    Function_Register("texture_set_repeat_ext", F_SetRepeatExt, 2);
}
