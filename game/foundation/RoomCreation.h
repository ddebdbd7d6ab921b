#pragma once
// The creation code of every room, run once each time the room starts: it
// assembles the room's screen from the other subsystems' objects, placed
// from the size of the view, resets the values the screen starts from, and
// in the first room makes the managers that live as long as the program.
// One instance of room `intro` has creation code of its own.

class CInstance;

void kwl_Room_init_Create(CInstance* self, CInstance* other);
void kwl_Room_splash_Create(CInstance* self, CInstance* other);
void kwl_Room_intro_Create(CInstance* self, CInstance* other);
void kwl_RoomCC_intro_0_Create(CInstance* self, CInstance* other);
void kwl_Room_title_Create(CInstance* self, CInstance* other);
void kwl_Room_charselect_Create(CInstance* self, CInstance* other);
void kwl_Room_levelselect_Create(CInstance* self, CInstance* other);
void kwl_Room_endless_Create(CInstance* self, CInstance* other);
void kwl_Room_instructions_Create(CInstance* self, CInstance* other);
void kwl_Room_halloffame_Create(CInstance* self, CInstance* other);
void kwl_Room_tutorial_Create(CInstance* self, CInstance* other);
void kwl_Room_wrappingtutorial_Create(CInstance* self, CInstance* other);
void kwl_Room_game_Create(CInstance* self, CInstance* other);
void kwl_Room_ending_Create(CInstance* self, CInstance* other);
void kwl_Room_macroreward_Create(CInstance* self, CInstance* other);
// The reserved room is never entered; its code does nothing.
void kwl_Room___reserved_room_14_Create(CInstance* self, CInstance* other);
void kwl_Room_temp_Create(CInstance* self, CInstance* other);
