#pragma once
// o_BossController runs the fight: one attack object at a time from a
// fixed table of rows (entrance, first charge, the straight and side
// charges, the defeat), the next entry one step after the previous one is
// gone, a pause of 1 to 3 seconds after each straight or side charge, the
// fight held while the player is dead, and the defeat row once every top
// and bottom shell is broken.

class CInstance;

void kwl_Object_o_BossController_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossController_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossController_PreCreate_0(CInstance* self, CInstance* other);
