#pragma once
// o_Player's step (trail samples, fading flash), animation end (landing
// animations chained into standing and running, the fall held on its last
// picture), draw (trail, lit character, flash, the copy across the play
// area, blinking arrows) and draw end (the capture the death asks for).

class CInstance;

void kwl_Object_o_Player_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Player_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_Player_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_Player_Draw_73(CInstance* self, CInstance* other);

// The pieces of the draw event the intro's copy of the player shares.
namespace player_draw {
// The character in its blend (grey when charred), at `storeX` and `storeY`
// rounded to whole pixels and one lower, through the light shader; leaves
// `x` and `y` there.
void Lit(CInstance* self, CInstance* other);
// The white flash over the character at `mFlashAlpha`, where it stands.
void Flash(CInstance* self, CInstance* other);
// Every 0.05 s of `dt2` the arrows' alpha turns to `second` when it is
// `first`, else to `first`.
void BlinkArrows(CInstance* self, double first, double second);
// The two direction arrows 24 pixels above `y`, 5 either side of `x`.
void ArrowPair(CInstance* self, CInstance* other, double x);
}  // namespace player_draw
