#pragma once
// o_UnlockButton, the touch way to unlock the shown character: a child of
// the button base with a pulsing shine and the "unlock" caption. It is
// offered only while the carousel shows a locked character the coins can
// pay for; one press starts the unlock animation with a flash and puts the
// button away for the rest of the room.

class CInstance;

void kwl_Object_o_UnlockButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_UnlockButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UnlockButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_UnlockButton_PreCreate_0(CInstance* self, CInstance* other);
