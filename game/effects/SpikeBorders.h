#pragma once
// The rows of spikes that frame the character select (`o_SpikyBG`, along
// the bottom) and the level select (`o_VerticalSpikyLeftBG` and
// `o_VerticalSpikyRightBG`, along the sides): faint tiles that slide in
// from outside the screen shortly after the room starts and then creep
// along the edge for good, 15 pixels a second of game time. Other screens
// push a row out and back through its `mOffset`.

class CInstance;

void kwl_Object_o_SpikyBG_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikyBG_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikyBG_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikyBG_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_VerticalSpikyLeftBG_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_VerticalSpikyLeftBG_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_VerticalSpikyLeftBG_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_VerticalSpikyLeftBG_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_VerticalSpikyRightBG_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_VerticalSpikyRightBG_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_VerticalSpikyRightBG_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_VerticalSpikyRightBG_PreCreate_0(CInstance* self, CInstance* other);
