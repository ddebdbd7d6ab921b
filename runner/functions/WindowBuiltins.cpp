/*
 * Registers the window and display built-ins that scripts call on the desktop. A fixed table pairs
 * each script name with a handler and the argument count it declares, and Window_RegisterBuiltins
 * passes every row to Function_Register. Most handlers are one-liners built by two macros: one
 * stores a number result, the other runs a statement and leaves the result alone. Handlers read
 * their arguments through the VXG accessors and either forward them to the window, device and
 * mouse functions or write GameWindow fields directly. Several names share one handler, and names
 * with no desktop effect map to handlers that do nothing or answer zero.
 */
#include "runner/functions/WindowBuiltins.h"

#include <cstdint>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/Device.h"
#include "runner/run/GameWindow.h"
#include "runner/run/MouseMapping.h"
#include "runner/run/WindowFunctions.h"

namespace window_builtins {
namespace {

using Args = RValue*;

// Builds a handler that evaluates expr, converts it to double and stores it as the number result.
// The args cast to void lets expressions that read no argument compile without an unused-parameter
// warning.
#define ANSWER(fn, expr)                                                   \
    void fn(RValue& result, CInstance*, CInstance*, int, Args args)        \
    {                                                                      \
        (void)args;                                                        \
        Builtin_SetNumber(result, double(expr));                           \
    }
// Builds a handler that runs stmt only for its effect and never writes result, so the caller's
// result keeps whatever it held.
#define ACT(fn, stmt)                                                      \
    void fn(RValue&, CInstance*, CInstance*, int, Args args)               \
    {                                                                      \
        (void)args;                                                        \
        stmt;                                                              \
    }

// Every setter with no desktop effect shares this handler, which ignores its arguments whatever
// count its row declares.
void F_NoEffect(RValue&, CInstance*, CInstance*, int, Args) {}
// Answers 0 for the border, icons, sizeable and stay-on-top queries, whose setters all map to
// F_NoEffect.
ANSWER(F_Zero, 0)

void F_WindowGetCaption(RValue& result, CInstance*, CInstance*, int, Args)
{
    // Whatever result held is released and its flags cleared before the caption is stored in it as
    // a string.
    Value_Release(&result);
    result.flags = 0;
    Value_InitString(&result, Window_GetCaption());
}

// The min and max setters below only store bounds in GameWindow and do not resize the window here.
// Visibility always answers 1 because window_set_visible does nothing. The views mouse getters ask
// the device about view 0 whatever arguments they are given.
ACT(F_WindowCenter, Window_Center())
ANSWER(F_WindowGetColour, Window_GetColour())
ANSWER(F_WindowGetCursor, WindowFunctions.cursorConstant)
ANSWER(F_WindowGetFullscreen, Window_GetFullscreen() ? 1 : 0)
// The desktop's size as the device read it when it was made.
ANSWER(F_DisplayGetWidth, Display_GetWidth())
ANSWER(F_DisplayGetHeight, Display_GetHeight())
ANSWER(F_WindowGetHeight, Window_GetClientHeight())
ANSWER(F_WindowGetWidth, Window_GetClientWidth())
ANSWER(F_WindowGetX, Window_GetX())
ANSWER(F_WindowGetY, Window_GetY())
ANSWER(F_WindowGetVisible, 1)
ANSWER(F_WindowMouseGetX, Window_GetMouseX())
ANSWER(F_WindowMouseGetY, Window_GetMouseY())
ACT(F_WindowMouseSet, Window_SetMouse(VXGI32(args, 0), VXGI32(args, 1)))
ACT(F_WindowSetCaption, Window_SetCaption(VXGS(args, 0)))
ACT(F_WindowSetColour, Window_SetColour(VXGU32(args, 0)))
ACT(F_WindowSetCursor, Window_SetCursor(VXGI32(args, 0)))
ACT(F_WindowSetFullscreen, Window_SetFullscreen(VXGB(args, 0)))
ACT(F_WindowSetMaxHeight, GameWindow.maxHeight = VXGI32(args, 0))
ACT(F_WindowSetMaxWidth, GameWindow.maxWidth = VXGI32(args, 0))
ACT(F_WindowSetMinHeight, GameWindow.minHeight = VXGI32(args, 0))
ACT(F_WindowSetMinWidth, GameWindow.minWidth = VXGI32(args, 0))
ACT(F_WindowSetPosition, Window_SetPosition(VXGI32(args, 0), VXGI32(args, 1)))
ACT(F_WindowSetRectangle, Window_SetRectangle(VXGI32(args, 0), VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3)))
ACT(F_WindowSetSize, Window_SetSize(VXGI32(args, 0), VXGI32(args, 1)))
ANSWER(F_WindowViewMouseGetX, Window_ViewMouseX(VXGI32(args, 0)))
ANSWER(F_WindowViewMouseGetY, Window_ViewMouseY(VXGI32(args, 0)))
ANSWER(F_WindowViewsMouseGetX, Device_MouseRoomX(0))
ANSWER(F_WindowViewsMouseGetY, Device_MouseRoomY(0))

#undef ANSWER
#undef ACT

// (antialias [, vsync]): the settings for the display reset the next frame
// makes. Registered with one argument; the vsync flag is read only when it
// is given, and otherwise stays as it is.
void F_DisplayReset(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    // Only the low byte of the antialias argument is kept, so 260 (0x104) becomes 4.
    Display_SetAntialias(VXGI32(args, 0) & 0xFF);
    if (argc > 1)
        Display_SetVsync(VXGB(args, 1));
    // Setting the countdown is what asks for the reset; the two setters above only store the new
    // values.
    GameWindow.resetCountdown = 1;
}

// argc is the count handed to Function_Register. F_DisplayReset still checks the count it receives
// because its second argument is optional.
struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Rows are registered in table order. The color and colour spellings point at the same handler, so
// both names behave the same.
const Row kRows[] = {
    {"display_get_height", F_DisplayGetHeight, 0},
    {"display_get_width", F_DisplayGetWidth, 0},
    {"display_reset", F_DisplayReset, 1},
    {"window_center", F_WindowCenter, 0},
    {"window_default", F_NoEffect, 0},
    {"window_get_caption", F_WindowGetCaption, 0},
    {"window_get_color", F_WindowGetColour, 0},
    {"window_get_colour", F_WindowGetColour, 0},
    {"window_get_cursor", F_WindowGetCursor, 0},
    {"window_get_fullscreen", F_WindowGetFullscreen, 0},
    {"window_get_height", F_WindowGetHeight, 0},
    {"window_get_width", F_WindowGetWidth, 0},
    {"window_get_x", F_WindowGetX, 0},
    {"window_get_y", F_WindowGetY, 0},
    {"window_get_showborder", F_Zero, 0},
    {"window_get_showicons", F_Zero, 0},
    {"window_get_sizeable", F_Zero, 0},
    {"window_get_stayontop", F_Zero, 0},
    {"window_get_visible", F_WindowGetVisible, 0},
    {"window_mouse_get_x", F_WindowMouseGetX, 0},
    {"window_mouse_get_y", F_WindowMouseGetY, 0},
    {"window_mouse_set", F_WindowMouseSet, 2},
    {"window_set_caption", F_WindowSetCaption, 1},
    {"window_set_color", F_WindowSetColour, 1},
    {"window_set_colour", F_WindowSetColour, 1},
    {"window_set_cursor", F_WindowSetCursor, 1},
    {"window_set_fullscreen", F_WindowSetFullscreen, 1},
    {"window_set_max_height", F_WindowSetMaxHeight, 1},
    {"window_set_max_width", F_WindowSetMaxWidth, 1},
    {"window_set_min_height", F_WindowSetMinHeight, 1},
    {"window_set_min_width", F_WindowSetMinWidth, 1},
    {"window_set_position", F_WindowSetPosition, 2},
    {"window_set_rectangle", F_WindowSetRectangle, 4},
    {"window_set_size", F_WindowSetSize, 2},
    {"window_set_showborder", F_NoEffect, 1},
    {"window_set_showicons", F_NoEffect, 1},
    {"window_set_sizeable", F_NoEffect, 1},
    {"window_set_stayontop", F_NoEffect, 1},
    {"window_set_visible", F_NoEffect, 1},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1},
    {"window_view_mouse_set", F_NoEffect, 3},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0},
    {"window_views_mouse_set", F_NoEffect, 2},
};

}  // namespace
}  // namespace window_builtins

// Walks all 45 rows of kRows in order and makes one Function_Register call for each.
void Window_RegisterBuiltins()
{
    for (const window_builtins::Row& row : window_builtins::kRows)
        Function_Register(row.name, row.function, row.argc);
}
