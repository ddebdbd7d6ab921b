#pragma once
// Queries the layout and platform code asks before it places things or
// picks a platform path: the view's width ratio and the screen bands it
// falls in, the kind of system, and whether the player is about to take a
// screen picture. Each answers a number and changes nothing.

#include "runner/core/CodeLink.h"

RValue& kwl_Script_get_width_ratio(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_long_screen_not_ipX(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args);
RValue& kwl_Script_is_thinner_tablet(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_has_forcetouch(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_handheld_mode(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_for_pc(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_capturing_screen(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
