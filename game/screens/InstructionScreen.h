#pragma once
// The instructions between a tutorial and the play room: the picture and
// "get_ready" grow in after 0.5 s and flicker; after 4 s of game time the
// run starts.

class CInstance;

void kwl_Object_o_InstructionLogic_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_InstructionLogic_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_InstructionLogic_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_InstructionLogic_PreCreate_0(CInstance* self, CInstance* other);
