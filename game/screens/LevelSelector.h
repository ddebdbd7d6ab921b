#pragma once
// `o_LevelSelector`, the level map's controller: it builds the column of 27
// level buttons with the highlight and the walker, scrolls the column
// towards the selection, moves the selection with the held up and down
// inputs (with key repeat), starts the selected open level on confirm, and
// reveals the next level after the furthest one was cleared.

class CInstance;

void kwl_Object_o_LevelSelector_Create_0(CInstance* self, CInstance* other);
// Begin step: scrolling, selection and confirm.
void kwl_Object_o_LevelSelector_Step_1(CInstance* self, CInstance* other);
// Step: starts the reveal once the opening transition has gone.
void kwl_Object_o_LevelSelector_Step_0(CInstance* self, CInstance* other);
// End step: nothing.
void kwl_Object_o_LevelSelector_Step_2(CInstance* self, CInstance* other);
// User event 0: the reveal of the next level.
void kwl_Object_o_LevelSelector_Other_10(CInstance* self, CInstance* other);
// The path line from the first button down to the furthest revealed one.
void kwl_Object_o_LevelSelector_Draw_0(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_LevelSelector_PreCreate_0(CInstance* self, CInstance* other);
