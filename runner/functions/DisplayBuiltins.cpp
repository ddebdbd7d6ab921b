/*
 * Backs the display, pixel-read and screen-save built-ins, registered from the kRows table by
 * Display_RegisterBuiltins. Each handler reads its arguments through BuiltinArgs, forwards them to
 * the display, window or graphics layer, and sets a number result where it answers one. The mode
 * setters share ModeChanged, which resets the display after every attempt. The sleep-margin and
 * timing-method setters write state the frame loop reads (CommandLine_Options and FrameDisplay).
 * The pixel reads and screen saves turn room or window positions into window pixels before reading
 * back the shown picture.
 */
#include "runner/functions/DisplayBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/LayerBuiltinSupport.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/Readback.h"
#include "runner/graphics/AppSurface.h"
#include "runner/run/RoomDraw.h"
#include "runner/graphics/Surface.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/run/MouseMapping.h"
#include "runner/run/WindowFunctions.h"
#include "runner/support/BuiltinArgs.h"

#include <algorithm>
#include <vector>

namespace display_builtins {
namespace {

using Args = RValue*;

void F_DisplayGetColourDepth(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Display_GetColourDepth());
}

void F_DisplayGetFrequency(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Display_GetFrequency());
}

// Ignores its arguments and answers 0; several rows below share it.
void F_Zero(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, 0); }

// A mode change answers whether it was taken; the display is reset either
// way.
void ModeChanged(RValue& result, bool changed)
{
    // The result is set first; Graphics_ResetDisplay runs whether or not the change was taken.
    Builtin_SetNumber(result, changed ? 1 : 0);
    Graphics_ResetDisplay();
}

void F_DisplaySetSize(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<2> a(argc, args);
    ModeChanged(result, Display_SetSize(VXGI32(a.values, 0), VXGI32(a.values, 1)));
}

void F_DisplaySetColourDepth(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<1> a(argc, args);
    ModeChanged(result, Display_SetColourDepth(VXGI32(a.values, 0)));
}

void F_DisplaySetFrequency(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<1> a(argc, args);
    ModeChanged(result, Display_SetFrequency(VXGI32(a.values, 0)));
}

void F_DisplaySetAll(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<4> a(argc, args);
    ModeChanged(result, Display_ChangeMode(VXGI32(a.values, 0), VXGI32(a.values, 1), VXGI32(a.values, 2),
                                           VXGI32(a.values, 3)));
}

void F_DisplayTestAll(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<4> a(argc, args);
    // Unlike the set forms, this does not go through ModeChanged, so no display reset follows the
    // test.
    const bool ok = Display_TestMode(VXGI32(a.values, 0), VXGI32(a.values, 1), VXGI32(a.values, 2),
                                     VXGI32(a.values, 3));
    Builtin_SetNumber(result, ok ? 1 : 0);
}

void F_DisplayMouseGetX(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Display_GetCursorX());
}

void F_DisplayMouseGetY(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Display_GetCursorY());
}

// Sets no result.
void F_DisplayMouseSet(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<2> a(argc, args);
    Display_SetCursorPos(VXGI32(a.values, 0), VXGI32(a.values, 1));
}

// The frame loop reads the margin each frame; it is kept within the range
// the command line allows, so that a script cannot make every frame spin
// for seconds or wait less than nothing.
void F_DisplaySetSleepMargin(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<1> a(argc, args);
    // Uses the same clamp the command-line option goes through.
    CommandLine_Options.sleepMargin = CommandLine_ClampSleepMargin(VXGI32(a.values, 0));
}

void F_DisplayGetSleepMargin(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, CommandLine_Options.sleepMargin);
}

// 0 sleeps until the frame time, 1 lets presentation count vertical
// blanks; any other value changes nothing.
void F_DisplaySetTimingMethod(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<1> a(argc, args);
    const int32_t method = VXGI32(a.values, 0);
    // Values such as 2 or -1 leave the previous method in place.
    if (method == 0 || method == 1)
        FrameDisplay.timingMethod = method;
}

void F_DisplayGetTimingMethod(RValue& result, CInstance*, CInstance*, int, Args)
{
    // Any stored value other than 0 reads back as 1.
    Builtin_SetNumber(result, FrameDisplay.timingMethod == 0 ? 0 : 1);
}

// Eight numbers per display: the part of the rectangle on it (zeros
// without overlap), then the display's own rectangle.
void F_WindowGetVisibleRects(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<4> a(argc, args);
    constexpr int32_t kMostDisplays = 64;
    // Room for 64 displays of 8 numbers, 512 doubles in all; the capacity is passed on so the
    // callee can bound its writes.
    std::vector<double> numbers(size_t(kMostDisplays) * 8);
    const int32_t displays = Window_GetVisibleRects(VXGR(a.values, 0), VXGR(a.values, 1), VXGR(a.values, 2),
                                                    VXGR(a.values, 3), numbers.data(), kMostDisplays * 8);
    // The count is clamped to 0..64, so a negative answer gives an empty array. For example, 3
    // displays keep 24 numbers.
    numbers.resize(size_t(std::clamp(displays, 0, kMostDisplays)) * 8);
    layer_builtins::SetNumberArray(result, numbers);
}

// The pixel under a room position: through the view being drawn onto the
// frame or the application surface; a surface a script drew into is read
// at the position itself.
uint32_t PixelAt(float x, float y)
{
    int32_t px = 0, py = 0;
    const int32_t target = Surface_GetTarget();
    // A non-negative target other than the application surface is a script's own surface. It is
    // mapped with -1 in place of a view, while frame drawing uses the current view.
    if (target >= 0 && target != Surface_GetApplicationSurface()) {
        Window_RoomToWindowPos(-1, x, y, &px, &py);
    } else {
        Window_RoomToWindowPos(View_Current, x, y, &px, &py);
    }
    return Graphics_GetPixel(px, py);
}

void F_DrawGetPixel(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<2> a(argc, args);
    // Masks off the top byte and keeps the 24-bit colour.
    Builtin_SetNumber(result, double(PixelAt(VXGF(a.values, 0), VXGF(a.values, 1)) & 0xFFFFFFu));
}

void F_DrawGetPixelExt(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<2> a(argc, args);
    // Keeps all 32 bits as a signed number, so a pixel with the top bit set comes out negative;
    // for example, 0xFF0000FF gives -16776961.
    Builtin_SetNumber(result, double(int32_t(PixelAt(VXGF(a.values, 0), VXGF(a.values, 1)))));
}

// Reads a rectangle (window pixels) of the picture the window shows and
// writes it opaque as a PNG file in the save area; a rectangle that cannot
// be read writes nothing.
void SaveFrameRect(const char* file, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // A null name or an empty rectangle writes nothing.
    if (file == nullptr || width <= 0 || height <= 0)
        return;
    // Width and height are passed by pointer and may come back changed; the steps below use the
    // returned size.
    uint8_t* pixels = Graphics_GrabShownRect(x, y, &width, &height);
    if (pixels == nullptr)
        return;
    // Alpha is forced opaque before encoding, so the PNG has no transparency.
    Pixels_SetOpaque(pixels, width, height);
    write_png_file(file, pixels, width, height);
    // The grabbed buffer is freed through the memory manager after the write.
    MemoryManager_Free(pixels);
}

void F_ScreenSave(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<1> a(argc, args);
    const FrameMapping shown = Graphics_GetFrameMapping();
    // Saves the whole rectangle the frame mapping gives for the shown picture.
    SaveFrameRect(VXGS(a.values, 0), shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top);
}

void F_ScreenSavePart(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<5> a(argc, args);
    // Held as 64-bit values so the clipping sums below cannot overflow 32 bits.
    int64_t x = VXGI32(a.values, 1), y = VXGI32(a.values, 2);
    int64_t width = VXGI32(a.values, 3), height = VXGI32(a.values, 4);
    // Clips off the part left of or above the window; for example, x = -10 and width 100 become x
    // = 0 and width 90.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    // Clips to the client size; for example, a client width of 640 with x = 600 and width 100
    // gives width 40.
    width = std::min<int64_t>(width, int64_t(Window_GetClientWidth()) - x);
    height = std::min<int64_t>(height, int64_t(Window_GetClientHeight()) - y);
    // A rectangle wholly outside the window saves nothing.
    if (width > 0 && height > 0)
        SaveFrameRect(VXGS(a.values, 0), int32_t(x), int32_t(y), int32_t(width), int32_t(height));
}

// One registration entry: the script name, the handler, and the argument count passed to
// Function_Register.
struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

const Row kRows[] = {
    {"display_get_colordepth", F_DisplayGetColourDepth, 0},
    {"display_get_frequency", F_DisplayGetFrequency, 0},
    {"display_get_orientation", F_Zero, 0},
    {"display_set_size", F_DisplaySetSize, 2},
    {"display_set_colordepth", F_DisplaySetColourDepth, 1},
    {"display_set_frequency", F_DisplaySetFrequency, 1},
    {"display_set_all", F_DisplaySetAll, 4},
    {"display_test_all", F_DisplayTestAll, 4},
    {"display_mouse_get_x", F_DisplayMouseGetX, 0},
    {"display_mouse_get_y", F_DisplayMouseGetY, 0},
    {"display_mouse_set", F_DisplayMouseSet, 2},
    {"display_set_sleep_margin", F_DisplaySetSleepMargin, 1},
    {"display_get_sleep_margin", F_DisplayGetSleepMargin, 0},
    {"display_set_timing_method", F_DisplaySetTimingMethod, 1},
    {"display_get_timing_method", F_DisplayGetTimingMethod, 0},
    {"display_set_ui_visibility", F_Zero, 1},
    {"display_set_windows_vertex_buffer_method", F_Zero, 1},
    {"display_set_windows_alternate_sync", F_Zero, 1},
    {"display_get_windows_vertex_buffer_method", F_Zero, 0},
    {"display_get_windows_alternate_sync", F_Zero, 0},
    {"window_get_visible_rects", F_WindowGetVisibleRects, 4},
    {"draw_getpixel", F_DrawGetPixel, 2},
    {"draw_getpixel_ext", F_DrawGetPixelExt, 2},
    {"screen_save", F_ScreenSave, 1},
    {"screen_save_part", F_ScreenSavePart, 5},
};

}  // namespace
}  // namespace display_builtins

void Display_RegisterBuiltins()
{
    // Registers every row in table order.
    for (const display_builtins::Row& row : display_builtins::kRows)
        Function_Register(row.name, row.function, row.argc);
}
