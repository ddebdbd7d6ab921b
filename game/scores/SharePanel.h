#pragma once
// o_ShareManager: the share panel. The screen darkens, the card grows to
// the middle and straightens, and the share and back buttons rise below
// it; user event 0 (the back button) plays it in reverse and removes the
// panel and both buttons. The panel borrows the card's sprite and draws it
// only while the card still holds it.

class CInstance;

void kwl_Object_o_ShareManager_Create_0(CInstance* self, CInstance* other);
// The backdrop fades on real time, also while the game is paused.
void kwl_Object_o_ShareManager_Step_0(CInstance* self, CInstance* other);
// User event 0: close.
void kwl_Object_o_ShareManager_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_ShareManager_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ShareManager_PreCreate_0(CInstance* self, CInstance* other);
