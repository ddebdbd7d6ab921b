#pragma once
// The legacy tile built-ins (`tile_*` on the running room's free tiles).

// Registers them after the other graphics built-ins.
void RoomTile_RegisterBuiltins();
