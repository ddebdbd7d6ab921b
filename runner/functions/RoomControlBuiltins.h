#pragma once
// The room and game-control built-ins of the game group: room changes,
// ending and restarting the game, saving and loading its state, the
// retired transition functions and `sleep`. None of the room or game
// changes happens inside the call: each records the pending room code that
// the frame loop acts on after the step. Main thread only.

#include <cstdint>

struct RValue;

// game_end: with an argument, the exit code the program ends with; a call
// made while the end-of-game code runs only records that code.
void Game_End(int argc, RValue* args);
// room_goto_next.
void Room_GotoNext();

// `sleep`'s wait in microseconds: the milliseconds times 1000 in 64 bits,
// at most 3 seconds, nothing for zero or less.
int64_t Game_SleepMicroseconds(int32_t milliseconds);

// Appends the rows in registration order.
void RoomControlBuiltins_Register();
