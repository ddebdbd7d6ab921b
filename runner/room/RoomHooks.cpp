/*
 * Holds the one hook table, whose value-initialised entries are all null, and resets it.
 */
#include "runner/room/RoomHooks.h"

RoomHookTable RoomHooks{};

void RoomHooks_Reset()
{
    RoomHooks = RoomHookTable{};
}
