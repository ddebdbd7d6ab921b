#pragma once
// The finish every screen gets: `o_ScreenFilter` tiles its pattern over the
// whole GUI layer in black at a quarter opacity, and makes the
// `o_ScreenGradientFilter` that lays its gradient over the visible view in
// the menu rooms, or over the play column in the play rooms.

class CInstance;

void kwl_Object_o_ScreenFilter_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ScreenFilter_Step_0(CInstance* self, CInstance* other);
// Nothing in room space.
void kwl_Object_o_ScreenFilter_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ScreenFilter_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ScreenFilter_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_ScreenGradientFilter_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ScreenGradientFilter_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ScreenGradientFilter_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ScreenGradientFilter_PreCreate_0(CInstance* self, CInstance* other);
