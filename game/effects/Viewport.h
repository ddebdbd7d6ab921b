#pragma once
// The edges of what is visible (view 0's camera) and of the play area (a
// column 180 pixels wide on the view's centre, kept `topOffset` clear at
// the top and the bottom), read afresh at every call so that a shake or a
// zoom of this step moves them all. And the fitting of the fixed 569 x 320
// frame to the screen that every room start runs.

#include "runner/core/Value.h"

class CInstance;

// Fits view, port, GUI layer, window, application surface and room to the
// screen: whole scales in a window (never below 1), the display's own size
// in full screen.
RValue& kwl_Script_adjust_viewport(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_get_screen_left(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_get_screen_top(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_get_screen_right(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_get_screen_bottom(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_get_screencenter_x(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_get_screencenter_y(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_get_gamespace_left(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_get_gamespace_right(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_get_gamespace_top(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_get_gamespace_bottom(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
