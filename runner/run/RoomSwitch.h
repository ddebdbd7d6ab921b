#pragma once
// Starting and ending the run and moving from room to room: the game
// starts (or restarts) in the first room of the room order; a room becomes
// current with its instances and their creation events, or a persistent
// room comes back as it was left; the room that ends carries its
// persistent instances to the next one. Main thread only.

#include <cstdint>

#include "runner/core/RoomChange.h"

class CRoom;

// The run begins: running, the game started in the first room, the frame
// clock started.
void Run_Start();
// Starts (or restarts) the game in the first room of the room order.
void Run_StartGame();
// Makes room `index` current; `newGame` adds the game start event.
void StartRoom(int32_t index, bool newGame);
// Ends the current room; `gameEnding` adds the clean-up of persistent
// instances and the game end event.
void Room_End(bool gameEnding);
void SwitchRoom(int32_t index);
// Ends the game: the current room ends, every run-time room is freed.
void Run_End();

// The run-time copy of room `index` (a current or a kept persistent room),
// or null.
CRoom* Run_RuntimeRoom(int32_t index);
// The length of the run-time room array.
int32_t Run_RuntimeRoomCount();
// A loaded game state replaces the run-time rooms: the array becomes
// `count` long, every room it held is freed (detached from its cameras,
// which the state replaced), and `rooms[i]` takes slot i. No room is
// current afterwards.
void Run_ReplaceRuntimeRooms(CRoom* const* rooms, int32_t count);
// Persistent instances waiting to arrive in the next room.
int32_t Run_CarriedCount();
// Deletes every carried instance and every run-time room (shut-down).
void Run_FreeRooms();
