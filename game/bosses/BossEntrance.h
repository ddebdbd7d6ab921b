#pragma once
// o_BossFirstEntrance02: the boss bursts up through debris and smoke with
// its mouth open and settles at the bottom centre of the view, closing the
// mouth when it is within a pixel of its place.

class CInstance;

void kwl_Object_o_BossFirstEntrance02_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossFirstEntrance02_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossFirstEntrance02_PreCreate_0(CInstance* self, CInstance* other);
