#pragma once
// A short caption that blinks every 0.05 s, settles 5 pixels upward into
// place and is gone after 2.5 s, all on real time; its creator sets the
// caption (the unlock sequence shows the price paid with it).

class CInstance;

void kwl_Object_o_FlashingText_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingText_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingText_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingText_PreCreate_0(CInstance* self, CInstance* other);
