/*
 * Implements the surface built-ins and registers them from kRows through Surface_RegisterBuiltins.
 * Handlers read their arguments with the VXG getters, check the surface where needed and forward
 * to the Surface_ and Texture_ layer. Bad input is reported with Error_Show, and the call returns
 * with the result it set beforehand or as the call preset it. Pixel reads go through ReadBack,
 * which caps the size and fills an RGBA buffer that saving writes to PNG and getpixel packs into
 * one number. Create, resize and free post debugger messages through EventMessage, which does
 * nothing unless the new object model is on.
 */
#include "runner/functions/SurfaceBuiltins.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/AppSurface.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureTable.h"
#include "runner/core/DebuggerEvents.h"

namespace surface_builtins {
namespace {

using Args = RValue*;

// Category given to Debug_AddEventMessage for every message posted here.
constexpr int32_t kDebugSurfaceMessage = 4;
// Largest width or height surface_resize accepts; the range is 1 to 8192 inclusive.
constexpr int32_t kLargestResize = 8192;

void EventMessage(const char* format, int32_t a, int32_t b = 0, int32_t c = 0)
{
    // Messages are posted only when the game header selects the new object model.
    if (!GameHeader.newObjectModel)
        return;
    char text[128];
    // Formats use up to three %i; unused trailing arguments default to 0 and shorter formats
    // ignore them.
    snprintf(text, sizeof text, format, a, b, c);
    Debug_AddEventMessage(kDebugSurfaceMessage, text);
}

void Flag(RValue& result, bool yes) { Builtin_SetNumber(result, yes ? 1.0 : 0.0); }

// A size of 0 or less makes no surface: the texture would be empty and the
// surface could never be drawn into.
int32_t CreateChecked(int32_t width, int32_t height, bool special, int32_t formatKind)
{
    if (width <= 0 || height <= 0) {
        // -1 is the answer if control comes back from Error_Raise.
        Error_Raise("Can't create a surface with either a width or height of 0");
        return -1;
    }
    // Only the special path passes the format kind on; the -1 argument goes to both unchanged.
    const int32_t id = special ? Surface_CreateSpecial(width, height, -1, formatKind) : Surface_Create(width, height, -1);
    // A message is posted only for a surface actually made, with its id.
    if (id >= 0)
        EventMessage("Create %ix%i surface (id %i)", width, height, id);
    return id;
}

void F_SurfaceCreate(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, CreateChecked(VXGI32(args, 0), VXGI32(args, 1), false, 0));
}

void F_SurfaceCreateExt(RValue& result, CInstance*, CInstance*, int, Args)
{
    // Always reported as unsupported, answering -1 without reading its arguments.
    Error_Show("surface_create_ext() not supported", false);
    Builtin_SetNumber(result, -1.0);
}

void F_SurfaceCreateSpecial(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, CreateChecked(VXGI32(args, 0), VXGI32(args, 1), true, VXGI32(args, 2)));
}

void F_SurfaceResize(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Preset to 0 so that each early return below answers failure.
    Builtin_SetNumber(result, 0.0);
    const int32_t id = VXGI32(args, 0), width = VXGI32(args, 1), height = VXGI32(args, 2);
    // Example: 0 or 8193 in either dimension is refused before the id is looked at.
    if (width < 1 || width > kLargestResize || height < 1 || height > kLargestResize) {
        Error_Show("Invalid surface dimensions", false);
        return;
    }
    // While no application surface exists (before the first frame makes it,
    // or while it is switched off) its id reads -1; the size is kept for the
    // surface a later frame makes: the first room's creation code sizes it
    // before any frame, and a room entered after the game-over capture has
    // switched it off sizes it again.
    if (id == Surface_GetApplicationSurface()) {
        AppSurface_RequestResize(width, height);
        Builtin_SetNumber(result, 1.0);
        return;
    }
    // Checked only after the application surface test, since that surface's id may be -1 and would
    // fail here.
    if (!Surface_Exists(id)) {
        Error_Show("Surface does not exist", false);
        return;
    }
    // The result becomes 1 and a message is posted only when Surface_Resize reports success.
    if (Surface_Resize(id, width, height)) {
        Builtin_SetNumber(result, 1.0);
        EventMessage("Resize surface to %ix%i (id %i)", width, height, id);
    }
}

void F_SurfaceFree(RValue&, CInstance*, CInstance*, int, Args args)
{
    const int32_t id = VXGI32(args, 0);
    // A negative id is ignored without any report.
    if (id < 0)
        return;
    // A surface still on the target stack is refused rather than freed.
    if (Surface_IsOnStack(id)) {
        Error_Show("Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
                   "surface stack.",
                   false);
        return;
    }
    Surface_Free(id, false);
    EventMessage("Free surface (id %i)", id);
}

void F_SurfaceExists(RValue& result, CInstance*, CInstance*, int, Args args) { Flag(result, Surface_Exists(VXGI32(args, 0))); }

void F_SurfaceGetWidth(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Surface_GetWidth(VXGI32(args, 0)));
}

void F_SurfaceGetHeight(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Surface_GetHeight(VXGI32(args, 0)));
}

void F_SurfaceGetTexture(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Release comes before the raw fields are set; the texture id is stored as a pointer value.
    Value_Release(&result);
    result.flags = 0;
    result.kind = VALUE_PTR;
    result.ptr = reinterpret_cast<void*>(intptr_t(Surface_GetTexture(VXGI32(args, 0))));
}

void F_SurfaceGetTarget(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, Surface_GetTarget()); }

void F_SurfaceGetTargetExt(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Surface_GetTargetExt(VXGI32(args, 0)));
}

void F_SurfaceSetTarget(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // surface_set_target is surface_set_target_ext with target slot 0.
    Flag(result, Surface_SetTargetExt(0, VXGI32(args, 0)));
}

void F_SurfaceSetTargetExt(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Flag(result, Surface_SetTargetExt(VXGI32(args, 0), VXGI32(args, 1)));
}

void F_SurfaceResetTarget(RValue& result, CInstance*, CInstance*, int, Args) { Flag(result, Surface_ResetTarget()); }

void F_SurfaceDepthDisable(RValue&, CInstance*, CInstance*, int, Args args)
{
    // The stored flag is the negation of the argument, and surface_get_depth_disable negates it
    // back.
    Texture_SetSurfaceDepthEnabled(!VXGB(args, 0));
}

void F_SurfaceGetDepthDisable(RValue& result, CInstance*, CInstance*, int, Args)
{
    Flag(result, !Texture_SurfaceDepthEnabled());
}

// The pixels of a rectangle of an existing surface as RGBA rows, the
// rectangle first cut to the surface's size; empty when nothing is read.
std::vector<uint8_t> ReadBack(int32_t id, int32_t x, int32_t y, int32_t* width, int32_t* height)
{
    *width = std::min(*width, Surface_GetWidth(id));
    *height = std::min(*height, Surface_GetHeight(id));
    // Width and height have been capped at the surface's size and written back, so callers learn
    // what was read; x and y are passed on unchanged.
    std::vector<uint8_t> pixels;
    if (*width <= 0 || *height <= 0)
        return pixels;
    // Four bytes per pixel: a 1 by 1 read needs 4 bytes.
    pixels.resize(size_t(*width) * size_t(*height) * 4);
    // A failed read clears the buffer, so callers see the same empty result as for a zero size.
    if (!Surface_ReadPixels(id, x, y, *width, *height, pixels.data()))
        pixels.clear();
    return pixels;
}

bool ExistsOrReport(int32_t id)
{
    if (Surface_Exists(id))
        return true;
    Error_Show("Trying to use non-existing surface.", false);
    return false;
}

void SavePart(int32_t id, const char* file, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // A missing surface is reported; a null file name returns silently.
    if (!ExistsOrReport(id) || file == nullptr)
        return;
    const std::vector<uint8_t> pixels = ReadBack(id, x, y, &width, &height);
    // Writes with the capped size from ReadBack, and writes nothing when no pixels were read.
    if (!pixels.empty())
        write_png_file(file, pixels.data(), width, height);
}

void F_SurfaceSave(RValue&, CInstance*, CInstance*, int, Args args)
{
    const int32_t id = VXGI32(args, 0);
    // Saving the whole surface is a part save from 0, 0 at the surface's full size.
    SavePart(id, VXGS(args, 1), 0, 0, Surface_GetWidth(id), Surface_GetHeight(id));
}

void F_SurfaceSavePart(RValue&, CInstance*, CInstance*, int, Args args)
{
    SavePart(VXGI32(args, 0), VXGS(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4), VXGI32(args, 5));
}

// Alpha in the top byte, then blue, green and red; 0 when nothing is read.
void GetPixel(RValue& result, Args args, uint32_t mask)
{
    const int32_t id = VXGI32(args, 0);
    // A missing surface leaves the result as the call preset it, not 0.
    if (!ExistsOrReport(id))
        return;
    int32_t width = 1, height = 1;
    const std::vector<uint8_t> p = ReadBack(id, VXGI32(args, 1), VXGI32(args, 2), &width, &height);
    // The buffer order is R, G, B, A. Example: opaque red 255, 0, 0, 255 packs to 0xFF0000FF, and
    // surface_getpixel's mask drops alpha to give 255.
    const uint32_t pixel = p.empty() ? 0u : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    Builtin_SetNumber(result, double(pixel & mask));
}

void F_SurfaceGetPixelExt(RValue& result, CInstance*, CInstance*, int, Args args) { GetPixel(result, args, 0xFFFFFFFFu); }
// Same read as the _ext form with the alpha byte masked off.
void F_SurfaceGetPixel(RValue& result, CInstance*, CInstance*, int, Args args) { GetPixel(result, args, 0x00FFFFFFu); }

void Copy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top, int32_t width,
          int32_t height)
{
    // Both surfaces must exist; either one missing gives one report and no copy.
    if (!Surface_Exists(destination) || !Surface_Exists(source)) {
        Error_Show("Trying to use non-existing surface.", false);
        return;
    }
    Surface_Copy(destination, x, y, source, left, top, width, height);
}

void F_SurfaceCopy(RValue&, CInstance*, CInstance*, int, Args args)
{
    const int32_t source = VXGI32(args, 3);
    // The whole source is copied, starting from its corner at 0, 0.
    Copy(VXGI32(args, 0), VXGI32(args, 1), VXGI32(args, 2), source, 0, 0, Surface_GetWidth(source),
         Surface_GetHeight(source));
}

void F_SurfaceCopyPart(RValue&, CInstance*, CInstance*, int, Args args)
{
    Copy(VXGI32(args, 0), VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4), VXGI32(args, 5),
         VXGI32(args, 6), VXGI32(args, 7));
}

struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Registered in this order, each name with its argument count.
const Row kRows[] = {
    {"surface_create", F_SurfaceCreate, 2},
    {"surface_create_ext", F_SurfaceCreateExt, 3},
    {"surface_create_special", F_SurfaceCreateSpecial, 3},
    {"surface_resize", F_SurfaceResize, 3},
    {"surface_free", F_SurfaceFree, 1},
    {"surface_exists", F_SurfaceExists, 1},
    {"surface_get_width", F_SurfaceGetWidth, 1},
    {"surface_get_height", F_SurfaceGetHeight, 1},
    {"surface_get_texture", F_SurfaceGetTexture, 1},
    {"surface_get_target", F_SurfaceGetTarget, 0},
    {"surface_get_target_ext", F_SurfaceGetTargetExt, 1},
    {"surface_set_target", F_SurfaceSetTarget, 1},
    {"surface_set_target_ext", F_SurfaceSetTargetExt, 2},
    {"surface_reset_target", F_SurfaceResetTarget, 0},
    {"surface_depth_disable", F_SurfaceDepthDisable, 1},
    {"surface_get_depth_disable", F_SurfaceGetDepthDisable, 0},
    {"surface_save", F_SurfaceSave, 2},
    {"surface_save_part", F_SurfaceSavePart, 6},
    {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3},
    {"surface_getpixel", F_SurfaceGetPixel, 3},
    {"surface_copy", F_SurfaceCopy, 4},
    {"surface_copy_part", F_SurfaceCopyPart, 8},
};

}  // namespace
}  // namespace surface_builtins

void Surface_RegisterBuiltins()
{
    // Registers every row of kRows once.
    for (const surface_builtins::Row& row : surface_builtins::kRows)
        Function_Register(row.name, row.function, row.argc);
}
