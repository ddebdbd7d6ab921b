#pragma once
// A real, empty room made current, for tests that make their own instances
// and put them on the room's lists by hand.

#include "runner/object/InstanceList.h"
#include "runner/room/Room.h"

inline CRoom* TestRoom_Enter()
{
    CRoom* room = new CRoom();
    Room_SetCurrent(room);
    return room;
}

// The test owns the instances on the lists: they are let go, not deleted,
// before the room goes.
inline void TestRoom_Leave(CRoom*& room)
{
    if (room == nullptr)
        return;
    for (CInstanceList* list : {&room->active, &room->inactive}) {
        list->first = list->last = nullptr;
        list->count = 0;
    }
    if (Room_GetCurrent() == room)
        Room_SetCurrent(nullptr);
    delete room;
    room = nullptr;
}
