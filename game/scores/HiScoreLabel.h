#pragma once
// o_HiScoreLabel: the best endless score on the game-over screen, a
// bobbing caption with a two-layer shadow, drawn into the colour pass's
// surface while the pass runs.

class CInstance;

void kwl_Object_o_HiScoreLabel_Create_0(CInstance* self, CInstance* other);
// Bobs on game time: it stands still while the game is paused.
void kwl_Object_o_HiScoreLabel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_HiScoreLabel_Draw_0(CInstance* self, CInstance* other);
// Empty: nothing on the GUI layer.
void kwl_Object_o_HiScoreLabel_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_HiScoreLabel_PreCreate_0(CInstance* self, CInstance* other);
