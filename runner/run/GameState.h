#pragma once
// The game-state snapshot: the run state, the globals, the cameras, every
// run-time room with its instances, and the virtual keys, as typed buffer
// items. Saving is immediate; a load is queued and applied at the start of
// the next step, and only once every section of the snapshot has been read
// and checked, so a damaged or foreign snapshot changes nothing. Main thread
// only.

#include <cstdint>

class IBuffer;

// Writes the snapshot at the buffer's cursor; 0 when the index names no
// buffer.
int32_t Game_SaveToBuffer(int32_t index);
// Writes the snapshot into the named file through the save sandbox (the
// old file stays whole until the new one is complete); a failure is logged.
bool Game_Save(const char* name);
// Queues the snapshot at the buffer's cursor for the next step (the buffer
// is kept from deletion until then); a later call replaces it. 0 when the
// index names no buffer or a file load is already queued.
int32_t Game_LoadFromBuffer(int32_t index);
// Reads the named file (the save area's copy first) and queues it.
int32_t Game_Load(const char* name);
// At the start of each step: applies the queued snapshot; true when one was
// applied whole.
bool Game_ApplyPendingLoad();

// The run-state and rooms sections.
bool Game_SaveRunState(IBuffer* buffer);
bool Game_SaveRooms(IBuffer* buffer);
