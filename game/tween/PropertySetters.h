#pragma once
// The tween layer's setters of built-in instance variables that the
// game's tweens drive: each writes its variable on every live instance its
// target argument names, as `target.variable = value` would (the
// variable's own setter converts the value). Called by the tween layer as
// (value, target) with the target's instance id.

#include "runner/core/CodeLink.h"

// The group's heading script: answers 0.
RValue& kwl_Script_Default_Property_Setters(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args);

RValue& kwl_Script_x__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_y__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_image_alpha__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_image_angle__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_image_xscale__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_image_yscale__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
