#pragma once
// What the boss asks of its platform spawner: a layout to switch to, and a
// platform's place within a band of the play area.

struct RValue;
class CInstance;

// (state) every boss platform spawner switches to the layout. Answers 0.
RValue& kwl_Script_set_boss_platform_state(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args);
// (platform, minOffset, maxOffset) the platform's x (its left end): the
// view's centre plus a random offset from minOffset up to maxOffset less
// the platform's width, so the whole platform stays in the band. Answers 0.
RValue& kwl_Script_set_platform_random_x(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args);
