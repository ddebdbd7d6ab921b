// The background built-ins: queries, creation from files, colours,
// gradients, the screen and surfaces, copies, saving, deletion and the
// textures on the graphics device. Several read an optional preload
// argument when the caller gave more than the registered count.
#include <memory>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/functions/TextureReference.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/Screenshot.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureObject.h"
#include "runner/net/BackgroundAdd.h"

namespace background_builtins {
namespace {

using Args = RValue*;

// Reads the argument as an integer and tests it against zero. 1 gives true; 0 and any negative
// value give false.
bool BackgroundFlag(Args args, int index) { return VXGI32(args, index) > 0; }

// The background named by the first argument, or null when Background_Get finds no background at
// that index.
CBackground* BackgroundArg(Args args) { return Background_Get(VXGI32(args, 0)); }

// A missing background gives -1. Otherwise the reader's value is widened to double, so the boolean
// readers below report 1 or 0.
template <typename F>
void BackgroundQuery(RValue& result, Args args, F read)
{
    const CBackground* background = BackgroundArg(args);
    Builtin_SetNumber(result, background != nullptr ? double(read(*background)) : -1.0);
}

void F_Exists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Background_Exists(VXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_GetName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Value_SetString(&result, Background_GetName(VXGI32(args, 0)));
}

void F_GetWidth(RValue& r, CInstance*, CInstance*, int, Args a)
{
    BackgroundQuery(r, a, [](const CBackground& b) { return b.GetWidth(); });
}
void F_GetHeight(RValue& r, CInstance*, CInstance*, int, Args a)
{
    BackgroundQuery(r, a, [](const CBackground& b) { return b.GetHeight(); });
}
void F_GetTransparent(RValue& r, CInstance*, CInstance*, int, Args a)
{
    BackgroundQuery(r, a, [](const CBackground& b) { return b.GetTransparent() ? 1 : 0; });
}
void F_GetSmooth(RValue& r, CInstance*, CInstance*, int, Args a)
{
    BackgroundQuery(r, a, [](const CBackground& b) { return b.GetSmooth() ? 1 : 0; });
}
void F_GetPreload(RValue& r, CInstance*, CInstance*, int, Args a)
{
    BackgroundQuery(r, a, [](const CBackground& b) { return b.GetPreload() ? 1 : 0; });
}

// Does nothing unless both the target and the source background exist. The result is never set
// here.
void F_SetAlphaFromBackground(RValue&, CInstance*, CInstance*, int, Args args)
{
    CBackground* to = BackgroundArg(args);
    const CBackground* from = Background_Get(VXGI32(args, 1));
    if (to != nullptr && from != nullptr)
        to->SetAlphaFromBackground(*from);
}

// The new background slot is created before any argument is read. The fourth argument is read only
// when exactly four were passed; otherwise that flag is true.
void F_CreateColour(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    const int32_t index = Background_Create();
    Background_Get(index)->CreateColour(VXGI32(args, 0), VXGI32(args, 1), VXGU32(args, 2),
                                        argc == 4 ? VXGB(args, 3) : true);
    Builtin_SetNumber(result, double(index));
}

// The sixth argument is read for any count other than 5, the registered count; with exactly five
// arguments that flag is true.
void F_CreateGradient(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    const int32_t index = Background_Create();
    Background_Get(index)->CreateGradient(VXGI32(args, 0), VXGI32(args, 1), VXGU32(args, 2), VXGU32(args, 3),
                                          VXGI32(args, 4), argc != 5 ? VXGB(args, 5) : true);
    Builtin_SetNumber(result, double(index));
}

// The new index is returned even when the screen grab fails, and the background is then left as
// Background_Create made it. With six arguments, the fourth CreateFromBitmap flag is false and the
// fifth is the inverse of the removal flag. With seven, argument 6 fills the fourth flag and the
// fifth is false. Any other count leaves the background unfilled.
void F_CreateFromScreen(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    const int32_t index = Background_Create();
    Builtin_SetNumber(result, double(index));
    std::unique_ptr<TBitmap> image(
        Graphics_GrabScreenBitmap(VXGI32(args, 0), VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3)));
    if (image == nullptr)
        return;
    const bool removeBackground = BackgroundFlag(args, 4);
    if (argc == 6)
        Background_Get(index)->CreateFromBitmap(*image, removeBackground, BackgroundFlag(args, 5), false,
                                                !removeBackground);
    else if (argc == 7)
        Background_Get(index)->CreateFromBitmap(*image, removeBackground, BackgroundFlag(args, 5),
                                                BackgroundFlag(args, 6), false);
}

// The surface region's pixels are converted to a TBitmap. Both bitmaps are freed by their
// unique_ptrs on every path. Argument 7 is read for any count but 7; with exactly seven it
// defaults to true.
void F_CreateFromSurface(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    const int32_t index = Background_Create();
    Builtin_SetNumber(result, double(index));
    std::unique_ptr<CBitmap32> pixels(
        Surface_GetPixels(VXGI32(args, 0), VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4)));
    std::unique_ptr<TBitmap> image(pixels != nullptr ? pixels->ToTBitmap() : nullptr);
    if (image == nullptr)
        return;
    const bool removeBackground = VXGB(args, 5);
    Background_Get(index)->CreateFromBitmap(*image, removeBackground, VXGB(args, 6),
                                            argc != 7 ? VXGB(args, 7) : true, !removeBackground);
}

// Background_Add's index is returned as is. The fourth argument is read for any count other than
// 3, the registered count; with exactly three it defaults to true.
void F_Add(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, double(Background_Add(VXGS(args, 0), VXGB(args, 1), VXGB(args, 2),
                                                    argc != 3 ? VXGB(args, 3) : true)));
}

// A missing background shows the error and returns 0 without calling Background_Replace. The fifth
// argument is read only when exactly five were passed; otherwise it is true.
void F_Replace(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    const int32_t index = VXGI32(args, 0);
    if (Background_Get(index) == nullptr) {
        Error_Show("Trying to replace non-existing background.", false);
        Builtin_SetNumber(result, 0.0);
        return;
    }
    const bool replaced = Background_Replace(index, VXGS(args, 1), VXGB(args, 2), VXGB(args, 3),
                                                     argc == 5 ? VXGB(args, 4) : true);
    Builtin_SetNumber(result, replaced ? 1.0 : 0.0);
}

// An unknown index gives -1, which differs from the 0 that delete and replace give on failure.
void F_Duplicate(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    if (!Background_Exists(index)) {
        Error_Show("Trying to duplicate non-existing background.", false);
        Builtin_SetNumber(result, -1.0);
        return;
    }
    Builtin_SetNumber(result, double(Background_Duplicate(index)));
}

// Failure only shows the error. The result is never set.
void F_Assign(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (!Background_Assign(VXGI32(args, 0), VXGI32(args, 1)))
        Error_Show("Error assigning a background.", false);
}

void F_Delete(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    if (!Background_Exists(index)) {
        Error_Show("Trying to delete non-existing background.", false);
        Builtin_SetNumber(result, 0.0);
        return;
    }
    Builtin_SetNumber(result, Background_Delete(index) ? 1.0 : 0.0);
}

// Needs an existing background and a non-empty file name. When they are missing, an error is shown
// and nothing is written.
void F_Save(RValue&, CInstance*, CInstance*, int, Args args)
{
    const CBackground* background = BackgroundArg(args);
    const char* name = VXGS(args, 1);
    if (background == nullptr || name == nullptr || name[0] == '\0') {
        Error_Show("Trying to save non-existing background bitmap.", false);
        return;
    }
    std::unique_ptr<TBitmap> plain(background->GetBitmap() != nullptr ? background->GetBitmap()->ToTBitmap()
                                                                        : nullptr);
    if (plain == nullptr) {
        MainConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    // Rows are addressed through the locked pitch, since a row may be longer than width * 4 bytes.
    // For example, with w = 3 and pitch = 16, pixel (2, 1) is read at byte 24 and written at byte
    // (1*3+2)*4 = 20 of the packed buffer.
    int32_t pitch = 0;
    const uint8_t* pixels = plain->Lock(0, nullptr, &pitch);
    if (pixels != nullptr) {
        const int32_t w = plain->GetWidth(), h = plain->GetHeight();
        // The packed buffer holds four bytes per pixel with no row padding, plus four spare bytes
        // at the end.
        std::unique_ptr<uint8_t[]> rgba(new uint8_t[size_t(w) * size_t(h) * 4 + 4]);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* in = pixels + size_t(y) * size_t(pitch) + size_t(x) * 4;
                uint8_t* out = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                // Each pixel's first and third bytes trade places; the second and fourth are
                // copied as they are.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        write_png_file(name, rgba.get(), w, h);
    }
    // Unlock runs whether or not Lock returned pixels.
    plain->Unlock();
}

enum class TextureAct { Prefetch, Flush };

// A background whose texture reference does not resolve is skipped silently.
void Act(TextureAct act, const CBackground& background)
{
    GraphicsTexture* texture = TextureReference_Resolve(background.GetTexture());
    if (texture == nullptr)
        return;
    if (act == TextureAct::Prefetch)
        Graphics_PrefetchTexture(texture);
    else
        Graphics_FlushTexture(texture);
}

// The result ends at 0 both when the background is missing and when the action runs; a missing id
// shows only as a console line. For a flush, the queued vertex batch is flushed first, before any
// texture is flushed.
void Textures(TextureAct act, const char* name, RValue& result, Args args)
{
    Builtin_SetNumber(result, -1.0);
    const int32_t index = VXGI32(args, 0);
    const CBackground* background = Background_Get(index);
    if (background == nullptr) {
        MainConsole->Output("%s: Background id %d not found\n", name, index);
        Builtin_SetNumber(result, 0.0);
        return;
    }
    if (act == TextureAct::Flush)
        VertexBatchFlush();
    Act(act, *background);
    Builtin_SetNumber(result, 0.0);
}

// The result stays -1 only when the argument cannot be read as a row of indices. Unknown ids are
// logged, and the callback still returns true for them, so every index is visited.
void TexturesMulti(TextureAct act, const char* name, RValue& result, Args args)
{
    Builtin_SetNumber(result, -1.0);
    const RValue* items = nullptr;
    int32_t count = 0;
    if (!TextureReference_Row(&args[0], name, "background indices", &items, &count))
        return;
    if (act == TextureAct::Flush)
        VertexBatchFlush();
    TextureReference_ForEachIndex(items, count, name, [act, name](int32_t index) {
        if (const CBackground* background = Background_Get(index))
            Act(act, *background);
        else
            MainConsole->Output("%s: Background id %d not found\n", name, index);
        return true;
    });
    Builtin_SetNumber(result, 0.0);
}

void F_Prefetch(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Textures(TextureAct::Prefetch, "background_prefetch", r, a);
}
void F_Flush(RValue& r, CInstance*, CInstance*, int, Args a) { Textures(TextureAct::Flush, "background_flush", r, a); }
void F_PrefetchMulti(RValue& r, CInstance*, CInstance*, int, Args a)
{
    TexturesMulti(TextureAct::Prefetch, "background_prefetch_multi", r, a);
}
void F_FlushMulti(RValue& r, CInstance*, CInstance*, int, Args a)
{
    TexturesMulti(TextureAct::Flush, "background_flush_multi", r, a);
}

// Logs the console message and returns -1, whatever arguments are given.
void F_Unsupported(RValue& result, CInstance*, CInstance*, int, Args)
{
    MainConsole->Output("unsupported function");
    Builtin_SetNumber(result, -1.0);
}

}  // namespace
}  // namespace background_builtins

// Each row's count is the registered argument count; the optional preload flags above are read
// only from calls that pass more. background_name and background_get_name share one function, as
// do the two colour spellings.
void Resource_RegisterBackgroundBuiltins()
{
    using namespace background_builtins;
    const struct {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argc;
    } rows[] = {
        {"background_name", F_GetName, 1},
        {"background_exists", F_Exists, 1},
        {"background_get_name", F_GetName, 1},
        {"background_get_width", F_GetWidth, 1},
        {"background_get_height", F_GetHeight, 1},
        {"background_get_transparent", F_GetTransparent, 1},
        {"background_get_smooth", F_GetSmooth, 1},
        {"background_get_preload", F_GetPreload, 1},
        {"background_set_alpha_from_background", F_SetAlphaFromBackground, 2},
        {"background_create_color", F_CreateColour, 3},
        {"background_create_colour", F_CreateColour, 3},
        {"background_replace", F_Replace, 4},
        {"background_create_from_screen", F_CreateFromScreen, 6},
        {"background_create_from_surface", F_CreateFromSurface, 7},
        {"background_create_gradient", F_CreateGradient, 5},
        {"background_add", F_Add, 3},
        {"background_add_background", F_Unsupported, 1},
        {"background_replace_background", F_Unsupported, 2},
        {"background_delete", F_Delete, 1},
        {"background_duplicate", F_Duplicate, 1},
        {"background_assign", F_Assign, 2},
        {"background_save", F_Save, 2},
        {"background_prefetch", F_Prefetch, 1},
        {"background_prefetch_multi", F_PrefetchMulti, 1},
        {"background_flush", F_Flush, 1},
        {"background_flush_multi", F_FlushMulti, 1},
    };
    for (const auto& row : rows)
        Function_Register(row.name, row.function, row.argc);
}
