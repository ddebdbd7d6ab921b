/*
 * Holds the room-change request and room index, starting at none and -1.
 */
#include "runner/core/RoomChange.h"

int32_t Run_RoomChangeCode = ROOM_CHANGE_NONE;
bool Run_PendingPersistence = false;
int32_t Run_CurrentRoomIndex = -1;

void Run_SetRoomChangeCode(int32_t code) { Run_RoomChangeCode = code; }
