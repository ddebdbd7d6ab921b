#pragma once
// The ease scripts of the tween layer and the curves behind them.
//
// An ease script is called by script index with (time, start, change,
// duration) and answers start + change * curve(time / duration), where the
// curve maps 0 to 0 and 1 to 1 (back and elastic curves overshoot on the
// way). The curves are those of the npm package `eases`, to the last bit
// its formulas allow: the game's timings were tuned against them.

#include "runner/core/CodeLink.h"

// The group's heading script: answers 0.
RValue& kwl_Script_Default_Ease_Algorithms(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args);
RValue& kwl_Script_EaseLinear(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInQuad(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseOutQuad(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInOutQuad(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInCubic(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseOutCubic(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInOutCubic(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInQuart(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseOutQuart(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInOutQuart(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInQuint(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseOutQuint(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInOutQuint(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInSine(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseOutSine(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInOutSine(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInCirc(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseOutCirc(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInOutCirc(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInExpo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseOutExpo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInOutExpo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInElastic(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseOutElastic(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInOutElastic(CInstance* self, CInstance* other, RValue& result, int argc,
                                    RValue** args);
RValue& kwl_Script_EaseInBack(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseOutBack(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInOutBack(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInBounce(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseOutBounce(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_EaseInOutBounce(CInstance* self, CInstance* other, RValue& result, int argc,
                                   RValue** args);
