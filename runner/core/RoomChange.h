#pragma once
// The room change a script asked for and the current room's index: set by
// the commands and the room switch, acted on at the end of the frame by the
// room switch (run/RoomSwitch.h). Main thread only.

#include <cstdint>

// What scripts asked for, acted on at the end of the frame: -1 nothing, a
// room index, or one of the codes below.
extern int32_t Run_RoomChangeCode;
constexpr int32_t ROOM_CHANGE_NONE = -1;
constexpr int32_t ROOM_CHANGE_END_GAME = -100;
constexpr int32_t ROOM_CHANGE_RESTART_GAME = -200;
constexpr int32_t ROOM_CHANGE_LOAD_GAME = -300;
constexpr int32_t ROOM_CHANGE_QUIT = -400;

// The index of the current room (-1 before the first).
extern int32_t Run_CurrentRoomIndex;

// The pending-persistence flag, which every room change asked for clears.
extern bool Run_PendingPersistence;

// The command behind room_goto, game_end and their kind: sets the code.
void Run_SetRoomChangeCode(int32_t code);
