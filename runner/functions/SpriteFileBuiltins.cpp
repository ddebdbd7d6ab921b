// The sprite built-ins that make, replace, copy, save and delete sprites and
// that load or drop their textures. Several keep an older form, chosen by
// the number of arguments the caller gave.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/data/Skeleton.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/SpriteBuiltins.h"
#include "runner/functions/TextureReference.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/Screenshot.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
#include "runner/net/SpriteAdd.h"

namespace sprite_builtins {
namespace {

using Args = RValue*;

// Only an integer above zero counts as true, so 0 and any negative value both read as false.
bool FlagArg(Args args, int index) { return VXGI32(args, index) > 0; }

// Returns null when the surface read gives no pixels. Otherwise the 32-bit copy is converted to a
// plain bitmap, and the unique_ptr deletes the copy on return.
std::unique_ptr<TBitmap> SurfaceImage(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h)
{
    std::unique_ptr<CBitmap32> pixels(Surface_GetPixels(surface, x, y, w, h));
    return std::unique_ptr<TBitmap>(pixels != nullptr ? pixels->ToTBitmap() : nullptr);
}

// Writes a plain bitmap's pixels (B, G, R, A words) as a PNG.
void WritePng(const char* name, TBitmap& bitmap)
{
    // Lock reports the row pitch in bytes. Rows may be wider than w*4, so input rows are stepped
    // by pitch while output rows are packed at exactly w*4 bytes.
    int32_t pitch = 0;
    uint8_t* pixels = bitmap.Lock(0, nullptr, &pitch);
    if (pixels != nullptr) {
        const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
        std::unique_ptr<uint8_t[]> rgba(new uint8_t[size_t(w) * size_t(h) * 4 + 4]);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* in = pixels + size_t(y) * size_t(pitch) + size_t(x) * 4;
                uint8_t* out = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                // Swaps the first and third bytes of each pixel, so B,G,R,A becomes R,G,B,A. For
                // example, input bytes 10,20,30,255 come out as 30,20,10,255.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        write_png_file(name, rgba.get(), w, h);
    }
    bitmap.Unlock();
}

enum class TextureAct { Prefetch, Flush };

// Frames or atlas pages whose texture does not resolve arrive here as null and are skipped without
// a report.
void Act(TextureAct act, GraphicsTexture* texture)
{
    if (texture == nullptr)
        return;
    if (act == TextureAct::Prefetch)
        Graphics_PrefetchTexture(texture);
    else
        Graphics_FlushTexture(texture);
}

// One sprite's textures. -1 when the sprite's kind ends a `_multi` walk.
int32_t ActOnSprite(TextureAct act, const char* name, int32_t index)
{
    // A missing sprite is reported but returns 0, so it does not end a `_multi` walk; only vector
    // sprites and broken skeleton sprites return -1.
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        MainConsole->Output("%s: Sprite id %d not found\n", name, index);
        return 0;
    }
    if (sprite->kind == SpriteKind_Vector) {
        MainConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", name, index);
        return -1;
    }
    if (sprite->kind == SpriteKind_Skeleton) {
        if (!Skeleton_IsValid(sprite->skeleton)) {
            MainConsole->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", name, index);
            return -1;
        }
        // Skeleton sprites act on their atlas pages rather than frames. The first page with no
        // texture object stops the walk with -1, and pages before it have already been prefetched
        // or flushed.
        std::vector<int32_t> pages;
        Skeleton_GetTextures(index, &pages);
        for (int32_t page : pages) {
            GraphicsTexture* texture = Texture_GetObject(page);
            if (texture == nullptr) {
                MainConsole->Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", name, index);
                return -1;
            }
            Act(act, texture);
        }
        return 0;
    }
    // Bitmap sprites act on each frame's texture in frame order; unresolved frames are dropped by
    // Act's null check.
    for (int32_t frame = 0; frame < sprite->frameCount; ++frame)
        Act(act, TextureReference_Resolve(sprite->GetTexture(frame)));
    return 0;
}

void Textures(TextureAct act, const char* name, RValue& result, Args args)
{
    // Result starts at -1 and becomes 0 for a missing sprite (after its report) or when
    // ActOnSprite succeeds. It stays -1 only for a vector sprite or a broken skeleton sprite.
    Builtin_SetNumber(result, -1.0);
    const int32_t index = VXGI32(args, 0);
    if (Sprite_Get(index) == nullptr) {
        MainConsole->Output("%s: Sprite id %d not found\n", name, index);
        Builtin_SetNumber(result, 0.0);
        return;
    }
    // Pending vertex batches are flushed once, before any texture is flushed; prefetch does not
    // touch the batcher.
    if (act == TextureAct::Flush)
        VertexBatchFlush();
    if (ActOnSprite(act, name, index) == 0)
        Builtin_SetNumber(result, 0.0);
}

void TexturesMulti(TextureAct act, const char* name, RValue& result, Args args)
{
    Builtin_SetNumber(result, -1.0);
    const RValue* items = nullptr;
    int32_t count = 0;
    // If the first argument cannot be read as a row of sprite indices, the result stays -1.
    if (!TextureReference_Row(&args[0], name, "sprite indices", &items, &count))
        return;
    if (act == TextureAct::Flush)
        VertexBatchFlush();
    bool failed = false;
    // The callback returns false once a sprite fails, and failed holds the outcome of the latest
    // call. The result becomes 0 only when that outcome is not a failure.
    TextureReference_ForEachIndex(items, count, name, [act, name, &failed](int32_t index) {
        failed = ActOnSprite(act, name, index) < 0;
        return !failed;
    });
    if (failed)
        return;
    Builtin_SetNumber(result, 0.0);
}

}  // namespace

void F_SpriteAdd(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    const char* name = VXGS(args, 0);
    int32_t index;
    // The 6-argument form has no third or sixth flag and passes false for both. Its arguments 2
    // and 3 fill the fourth and fifth parameters, and arguments 4 and 5 fill the last two. Any
    // other count is read as the 8-argument form, one to one.
    if (argc == 6)
        index = Sprite_AddFile(name, VXGI32(args, 1), false, FlagArg(args, 2), FlagArg(args, 3), false,
                               VXGI32(args, 4), VXGI32(args, 5));
    else
        index = Sprite_AddFile(name, VXGI32(args, 1), FlagArg(args, 2), FlagArg(args, 3),
                               FlagArg(args, 4), FlagArg(args, 5), VXGI32(args, 6), VXGI32(args, 7));
    Builtin_SetNumber(result, double(index));
}

void F_SpriteCreateFromScreen(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // The empty sprite is added and its index returned before the grab. If the grab yields no
    // image, the caller still gets that index for a sprite with no frames.
    const int32_t index = Sprite_AddEmpty();
    Builtin_SetNumber(result, double(index));
    std::unique_ptr<TBitmap> image(
        Graphics_GrabScreenBitmap(VXGI32(args, 0), VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3)));
    if (image == nullptr)
        return;
    CSprite* sprite = Sprite_Get(index);
    // The 8-argument form forces the first and fourth flags to true and passes the inverse of
    // remove-background last. For example, remove-background 1 passes false there.
    if (argc == 8) {
        const bool removeBackground = FlagArg(args, 4);
        sprite->InitFromBitmap(*image, true, removeBackground, FlagArg(args, 5), true, VXGI32(args, 6),
                               VXGI32(args, 7), !removeBackground);
    } else {
        sprite->InitFromBitmap(*image, FlagArg(args, 4), FlagArg(args, 5), FlagArg(args, 6),
                               FlagArg(args, 7), VXGI32(args, 8), VXGI32(args, 9), false);
    }
}

void F_SpriteCreateFromSurface(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    const int32_t index = Sprite_AddEmpty();
    Builtin_SetNumber(result, double(index));
    std::unique_ptr<TBitmap> image =
        SurfaceImage(VXGI32(args, 0), VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4));
    if (image == nullptr)
        return;
    CSprite* sprite = Sprite_Get(index);
    // Same shape as the screen form, but the 9-argument form forces the fourth flag to false. The
    // longer form always passes true as the last flag, where the screen form passes false.
    if (argc == 9) {
        const bool removeBackground = FlagArg(args, 5);
        sprite->InitFromBitmap(*image, true, removeBackground, FlagArg(args, 6), false, VXGI32(args, 7),
                               VXGI32(args, 8), !removeBackground);
    } else {
        sprite->InitFromBitmap(*image, FlagArg(args, 5), FlagArg(args, 6), FlagArg(args, 7),
                               FlagArg(args, 8), VXGI32(args, 9), VXGI32(args, 10), true);
    }
}

void F_SpriteAddFromScreen(RValue&, CInstance*, CInstance*, int, Args args)
{
    // A missing sprite returns silently. Only bitmap sprites take a new frame, and the last flag
    // passed is again the inverse of remove-background.
    CSprite* sprite = Sprite_Get(VXGI32(args, 0));
    if (sprite == nullptr)
        return;
    if (sprite->kind != SpriteKind_Bitmap) {
        Error_Show("sprite_add_from_screen: not supported with vector sprites", false);
        return;
    }
    std::unique_ptr<TBitmap> image(
        Graphics_GrabScreenBitmap(VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4)));
    if (image == nullptr)
        return;
    const bool removeBackground = FlagArg(args, 5);
    sprite->AddFrameFromBitmap(*image, removeBackground, FlagArg(args, 6), !removeBackground);
}

void F_SpriteAddFromSurface(RValue&, CInstance*, CInstance*, int, Args args)
{
    CSprite* sprite = Sprite_Get(VXGI32(args, 0));
    if (sprite == nullptr)
        return;
    if (sprite->kind != SpriteKind_Bitmap) {
        Error_Show("sprite_add_from_surface: not supported with vector sprites", false);
        return;
    }
    // Unlike the screen form, this also needs the sprite to hold bitmaps already, checked before
    // the surface is read.
    if (!sprite->HasBitmaps()) {
        Error_Show("sprite_add_from_surface() requires the destination sprite to have been duplicated", false);
        return;
    }
    std::unique_ptr<TBitmap> image =
        SurfaceImage(VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4), VXGI32(args, 5));
    if (image == nullptr)
        return;
    const bool removeBackground = FlagArg(args, 6);
    sprite->AddFrameFromBitmap(*image, removeBackground, FlagArg(args, 7), !removeBackground);
}

void F_SpriteReplace(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // Result is -1 for a missing sprite and for any argument count other than 7 or 9. Otherwise it
    // is 1 or 0 from Sprite_Replace. The 7-argument form forces the fourth and seventh parameters
    // to true.
    Builtin_SetNumber(result, -1.0);
    const int32_t index = VXGI32(args, 0);
    if (Sprite_Get(index) == nullptr)
        return;
    bool replaced;
    if (argc == 7)
        replaced = Sprite_Replace(index, VXGS(args, 1), VXGI32(args, 2), true, FlagArg(args, 3),
                                  FlagArg(args, 4), true, VXGI32(args, 5), VXGI32(args, 6));
    else if (argc == 9)
        replaced = Sprite_Replace(index, VXGS(args, 1), VXGI32(args, 2), FlagArg(args, 3), FlagArg(args, 4),
                                  FlagArg(args, 5), FlagArg(args, 6), VXGI32(args, 7), VXGI32(args, 8));
    else
        return;
    Builtin_SetNumber(result, replaced ? 1.0 : 0.0);
}

void F_SpriteDuplicate(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    // For vector and skeleton sprites the error is shown and result is left as the caller passed
    // it, not set to -1.
    if (sprite->kind == SpriteKind_Vector) {
        Error_Show("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (sprite->kind == SpriteKind_Skeleton) {
        Error_Show("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    Builtin_SetNumber(result, double(Sprite_Duplicate(index)));
}

namespace {

// The kind checks shared by assign and merge, in their fixed order; false
// after a report.
bool BothBitmapSprites(const char* verb, const CSprite& destination, const CSprite& source)
{
    // The checks run in array order and only the first match is reported. For example, a skeleton
    // destination with a vector source reports the source vector message, because both vector
    // checks come before the skeleton ones.
    const struct {
        const CSprite& sprite;
        int32_t kind;
        const char* what;
    } checks[] = {
        {destination, SpriteKind_Vector, "not supported for vector sprites - destination sprite is a vector sprite"},
        {source, SpriteKind_Vector, "not supported for vector sprites - source sprite is a vector sprite"},
        {destination, SpriteKind_Skeleton,
         "not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {source, SpriteKind_Skeleton, "not supported for skeleton based sprites - source sprite is a skeleton sprite"},
    };
    for (const auto& check : checks) {
        if (check.sprite.kind != check.kind)
            continue;
        // snprintf truncates anything longer than 159 characters; the verbs and texts used here
        // fit.
        char message[160];
        std::snprintf(message, sizeof message, "%s: %s", verb, check.what);
        Error_Show(message, false);
        return false;
    }
    return true;
}

}  // namespace

void F_SpriteAssign(RValue&, CInstance*, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0), source = VXGI32(args, 1);
    const CSprite* to = Sprite_Get(index);
    const CSprite* from = Sprite_Get(source);
    // Both sprites must exist before the kind checks run. A false return from Sprite_Assign gets
    // its own generic error.
    if (to == nullptr || from == nullptr) {
        Error_Show("Cannot assign to or from non-existing sprite", false);
        return;
    }
    if (!BothBitmapSprites("sprite_assign", *to, *from))
        return;
    if (!Sprite_Assign(index, source))
        Error_Show("Error assigning a sprite.", false);
}

void F_SpriteMerge(RValue&, CInstance*, CInstance*, int, Args args)
{
    CSprite* to = Sprite_Get(VXGI32(args, 0));
    const CSprite* from = Sprite_Get(VXGI32(args, 1));
    if (to == nullptr || from == nullptr) {
        Error_Show("Cannot merge to or from non-existing sprite", false);
        return;
    }
    // The destination is changed in place from the source; nothing is returned to the caller.
    if (BothBitmapSprites("sprite_merge", *to, *from))
        to->Merge(*from);
}

void F_SpriteDelete(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    // -1 means no such sprite; otherwise 1 or 0 from Sprite_Delete.
    if (Sprite_Get(index) == nullptr) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    Builtin_SetNumber(result, Sprite_Delete(index) ? 1.0 : 0.0);
}

void F_SpriteSetAlphaFromSprite(RValue&, CInstance*, CInstance*, int, Args args)
{
    CSprite* to = Sprite_Get(VXGI32(args, 0));
    const CSprite* from = Sprite_Get(VXGI32(args, 1));
    // A missing sprite on either side returns without any report. The two kind checks each name
    // which side is not a bitmap sprite.
    if (to == nullptr || from == nullptr)
        return;
    if (to->kind != SpriteKind_Bitmap) {
        Error_Show("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
                   "sprite",
                   false);
        return;
    }
    if (from->kind != SpriteKind_Bitmap) {
        Error_Show("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                   "transparency from is a vector sprite",
                   false);
        return;
    }
    to->SetAlphaFromSprite(*from);
}

void F_SpriteSave(RValue&, CInstance*, CInstance*, int, Args args)
{
    const CSprite* sprite = Sprite_Get(VXGI32(args, 0));
    if (sprite == nullptr)
        return;
    if (sprite->kind != SpriteKind_Bitmap) {
        Error_Show("sprite_save: not supported for vector sprites", false);
        return;
    }
    // Argument 1 picks the sub-image. The bitmap returned is owned here, freed on return, and
    // written to the path in argument 2.
    std::unique_ptr<TBitmap> bitmap(sprite->GetBitmap(VXGI32(args, 1)));
    if (bitmap == nullptr) {
        MainConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    WritePng(VXGS(args, 2), *bitmap);
}

void F_SpriteSaveStrip(RValue&, CInstance*, CInstance*, int, Args args)
{
    const CSprite* sprite = Sprite_Get(VXGI32(args, 0));
    const char* name = VXGS(args, 1);
    // A missing sprite, a null name or an empty name returns without any report.
    if (sprite == nullptr || name == nullptr || name[0] == '\0')
        return;
    if (sprite->kind != SpriteKind_Bitmap) {
        Error_Show("sprite_save_strip: not supported for vector sprites", false);
        return;
    }
    if (sprite->frameCount == 0)
        return;
    // Width is computed in 64 bits and checked before allocation. For example, 40 frames of 100
    // pixels give a strip 4000 wide and one frame tall.
    const int64_t stripWidth = int64_t(sprite->frameCount) * sprite->width;
    if (!Image_SizeIsSane(stripWidth, sprite->height))
        return;
    CBitmap32 strip(int32_t(stripWidth), sprite->height, 0u);
    uint32_t* out = strip.Pixels();
    for (int32_t frame = 0; frame < sprite->frameCount; ++frame) {
        // A frame index past the bitmaps list counts as missing data, and the whole save stops
        // before any file is written.
        const CBitmap32* bitmap = size_t(frame) < sprite->bitmaps.size() ? sprite->bitmaps[size_t(frame)].get() : nullptr;
        if (bitmap == nullptr || bitmap->Pixels() == nullptr) {
            MainConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        // If the strip has no pixel buffer, frames are still checked for missing data but nothing
        // is copied.
        if (out == nullptr)
            continue;
        // Each frame goes into its own column starting at frame*width, clipped to the sprite's
        // size. Source rows are stepped by the bitmap's own width. For example, frame 2 of a
        // 32-wide sprite starts at x 64.
        const int32_t w = std::min(bitmap->GetWidth(), sprite->width);
        const int32_t h = std::min(bitmap->GetHeight(), sprite->height);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(out + size_t(y) * size_t(stripWidth) + size_t(frame) * size_t(sprite->width),
                        bitmap->Pixels() + size_t(y) * size_t(bitmap->GetWidth()), size_t(w) * 4);
    }
    // The strip is converted to a plain bitmap first, because WritePng reads B,G,R,A words and
    // reorders them.
    std::unique_ptr<TBitmap> plain(strip.ToTBitmap());
    if (plain != nullptr)
        WritePng(name, *plain);
}

void F_SpritePrefetch(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Textures(TextureAct::Prefetch, "sprite_prefetch", result, args);
}

void F_SpriteFlush(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Textures(TextureAct::Flush, "sprite_flush", result, args);
}

// The `_multi` forms take a row of sprite indices instead of a single index.
void F_SpritePrefetchMulti(RValue& result, CInstance*, CInstance*, int, Args args)
{
    TexturesMulti(TextureAct::Prefetch, "sprite_prefetch_multi", result, args);
}

void F_SpriteFlushMulti(RValue& result, CInstance*, CInstance*, int, Args args)
{
    TexturesMulti(TextureAct::Flush, "sprite_flush_multi", result, args);
}

}  // namespace sprite_builtins
