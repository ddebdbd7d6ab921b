#pragma once
// The continue panel, a second form of the continue offer that the game
// flow does not open (the game-over menu carries the offer): a panel that
// bounces up from below the view after 2 s with three buttons that keep
// to it: exit (shows the game-over buttons), the free continue, and the
// coin continue. Paying for a continue here also carries it out, as the
// menu's continue does, so coins are never taken without one.

class CInstance;

void kwl_Object_o_ContinuePanel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinuePanel_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinuePanel_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinuePanel_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ContinuePanel_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_ContinueExitButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueExitButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueExitButton_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueExitButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueExitButton_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueExitButton_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_ContinueVideo_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueVideo_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueVideo_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueVideo_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueVideo_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_ContinueCoin_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueCoin_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueCoin_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueCoin_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueCoin_PreCreate_0(CInstance* self, CInstance* other);
