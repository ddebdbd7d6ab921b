#pragma once
// What a room is to its instances: the lists that hold them (active in
// depth order, deactivated in order of deactivation), whether they outlive
// a room change, the steps a second they run at (the older object model's
// game speed) and the physics world their bodies live in. A room
// (room/Room.h) is made of it; the one the game plays is current, and
// instance targets, event dispatch, physics and the instances themselves
// reach their room through it. Main thread only.

#include <cstdint>

#include "runner/object/InstanceList.h"

class CPhysicsWorld;

class CRoomInstances {
public:
    CInstanceList active;
    CInstanceList inactive;
    bool persistent = false;
    int32_t speed = 30;
    CPhysicsWorld* physicsWorld = nullptr;  // null for a room without physics
};

// The current room, or null while none is.
CRoomInstances* RoomInstances_Current();
void RoomInstances_SetCurrent(CRoomInstances* room);
// The current room's physics world; null without a room or without physics.
CPhysicsWorld* RoomInstances_CurrentWorld();
