#pragma once
// The edges of what is visible (view 0's camera) and of the play area (a
// column 180 pixels wide on the view's centre, kept `topOffset` clear at
// the top and the bottom), read afresh at every call so that a shake or a
// zoom of this step moves them all.

#include "runner/core/Value.h"

class CInstance;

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
