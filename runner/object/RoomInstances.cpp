/*
 * Keeps a single global pointer to the current room. Setting it takes no ownership, and the
 * getters only read it.
 */
#include "runner/object/RoomInstances.h"

namespace {

CRoomInstances* g_currentRoom = nullptr;

}  // namespace

CRoomInstances* RoomInstances_Current()
{
    return g_currentRoom;
}

void RoomInstances_SetCurrent(CRoomInstances* room)
{
    g_currentRoom = room;
}

CPhysicsWorld* RoomInstances_CurrentWorld()
{
    return g_currentRoom != nullptr ? g_currentRoom->physicsWorld : nullptr;
}
