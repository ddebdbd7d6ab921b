#pragma once
// The white of the ending over the play area. `o_WhiteScreenIn` fades away
// in game time, then drops the player in with smoke and debris and
// schedules the closing lines, the coin shower and the ending manager.
// `o_WhiteScreenOut` fades in over real time and, once the screen is
// white, starts the credits and saves: once only, so that the steps
// between the end of the credits and the room change neither restart
// them nor write the save again.

#include "runner/core/CodeLink.h"

void kwl_Object_o_WhiteScreenIn_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_WhiteScreenIn_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_WhiteScreenIn_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_WhiteScreenIn_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_WhiteScreenOut_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_WhiteScreenOut_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_WhiteScreenOut_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_WhiteScreenOut_PreCreate_0(CInstance* self, CInstance* other);
