#pragma once
// What objects and event dispatch need of the subsystems that own rooms,
// the main loop, input, timelines, collisions and the game options, as one
// table of calls. Each of those subsystems stores its own functions into
// `DispatchHooks` when it starts; until then every entry answers as an
// engine in which that subsystem is not present: no room change is pending,
// no room is persistent, no timeline exists, the mouse is at (0, 0) with no
// button or wheel, no instance contains a point, and the room has no size
// and no views. The current room and its active list come through
// `InstanceHooks` (InstanceHooks.h). Main thread only.

#include <cstdint>

class CInstance;
class CRoom;
class CTimeLine;

// A view's region in room coordinates, for the outside-view and
// view-boundary events: four corners in order and the bounding rectangle in
// whole numbers. For a turned region, edge i runs from corner i to corner
// i + 1 (edge 3 back to corner 0) and points inside lie on the negative side
// of every edge.
struct ViewRegion {
    float cornerX[4];
    float cornerY[4];
    int32_t left, top, right, bottom;
    bool turned;
};

struct DispatchHookTable {
    // Main loop: the pending room code, -1 while no room change is pending.
    int32_t (*Run_RoomChangeCode)();
    // Rooms.
    bool (*Room_IsPersistent)(CRoom* room);
    // The current room's size; false when there is no room.
    bool (*Room_Size)(int32_t* width, int32_t* height);
    // The region of view 0..7 of the current room; false when views are
    // off or the view is not visible.
    bool (*Room_ViewRegion)(int32_t view, ViewRegion* out);

    // Timelines: null for an unknown index. A moment's event value is a
    // `CEvent` pointer, or (odd) a script index × 2 + 1 for moments added at
    // run time, or 0 for none.
    CTimeLine* (*TimeLine_Get)(int32_t index);
    intptr_t (*TimeLine_GetMomentEvent)(CTimeLine* timeline, int32_t moment);
    int32_t (*TimeLine_GetMomentTime)(CTimeLine* timeline, int32_t moment);

    // Input of the step, mouse device 0: the position in room coordinates,
    // buttons 1 to 3 (left, right, middle) held, pressed and released this
    // step, and the wheel marks.
    int32_t (*Mouse_RoomX)();
    int32_t (*Mouse_RoomY)();
    bool (*Mouse_ButtonHeld)(int32_t button);
    bool (*Mouse_ButtonPressed)(int32_t button);
    bool (*Mouse_ButtonReleased)(int32_t button);
    bool (*Mouse_WheelUp)();
    bool (*Mouse_WheelDown)();
    // The touch gestures of the step (newer object model only).
    void (*Gesture_Process)();

    // Collisions: whether the point lies in the instance's mask.
    bool (*Instance_CollisionPoint)(CInstance* instance, float x, float y, bool precise);

    // Game options: bit 0x2000000 of the header's upper option word (keep
    // the collision pairs always). The object-model flag comes through
    // `EngineHooks.Game_NewObjectModel`.
    bool (*Option_CollisionPairsAlways)();

    // The action-relative flag that the action built-ins read (the built-in
    // variable `argument_relative`); never null.
    bool* argumentRelative;
};

extern DispatchHookTable DispatchHooks;

// Puts every entry back to its "not present" answer (tests).
void DispatchHooks_Reset();
