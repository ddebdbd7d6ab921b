#pragma once
// o_LevelFinishAnimation: the won level breaks apart (every platform, tile,
// walking enemy and flag, and the bottom spike row, the tiles leaving
// debris), and once the falling player is past the bottom of the play area
// the level is finished.

class CInstance;

void kwl_Object_o_LevelFinishAnimation_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_LevelFinishAnimation_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_LevelFinishAnimation_PreCreate_0(CInstance* self, CInstance* other);
