#pragma once
// The room and game commands behind room_goto and its kind, room_restart,
// game_restart and game_end, and the small commands behind action_set_sprite
// and action_snapshot.
//
// A room change only records the pending room code (-1 none, a room index,
// -100 end the game, -200 restart it, -400 quit at once); the main loop acts
// on it at the end of the frame. A room that does not exist, and a move
// past either end of the room order, is a fatal report and quits.
// Main thread only.

#include <cstdint>

class CInstance;

void Command_RoomGoto(int32_t room);
void Command_RoomGotoNext();
void Command_RoomGotoPrevious();
void Command_RoomRestart();
void Command_GameRestart();

// Runs the game's end code once per run, with the global object as self
// and other, then asks the main loop to end the game. Nothing while the
// debugger has its breakpoints suspended.
void Command_EndGame();
// Set while the game-end code runs: `game_end` must not call
// `Command_EndGame` again then.
extern bool Command_GameEnding;

// An unknown sprite is reported (non-fatal) and leaves self alone.
void Command_SetSprite(CInstance* self, int32_t sprite);
// Writes the current frame as a PNG file in the save area; an empty or
// missing name is reported (non-fatal).
void Command_ScreenSave(const char* fileName);
