#pragma once
// The growing, fading rings: `o_FadingCircleFx` (white, where the player
// lands or jumps, with five sparks) and `o_YellowCircleFx` (yellow, around
// the player who took a coin). Both ride the world's scroll and age on
// game time, so a pause holds them.

class CInstance;

void kwl_Object_o_FadingCircleFx_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FadingCircleFx_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FadingCircleFx_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_FadingCircleFx_PreCreate_0(CInstance* self, CInstance* other);

// The yellow ring is centred on the player at every draw; with no player
// left it goes at its next step and draws nothing meanwhile.
void kwl_Object_o_YellowCircleFx_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_YellowCircleFx_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_YellowCircleFx_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_YellowCircleFx_PreCreate_0(CInstance* self, CInstance* other);
