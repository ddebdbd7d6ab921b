#pragma once
// o_CoinLabel, the coins held, with a small wobble: in the room on the
// select screen; on the GUI layer when its creator sets `mDrawGUI` (the
// game over), unless the colour post-processing pass runs, which then
// takes it into its surface. Hidden while an unlock animation runs.

class CInstance;

void kwl_Object_o_CoinLabel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_CoinLabel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_CoinLabel_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_CoinLabel_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_CoinLabel_PreCreate_0(CInstance* self, CInstance* other);
