/*
 * Supplies the dispatch hook table's answers for an engine that has none of its subsystems, and a
 * home for the `argumentRelative` flag, whose pointer must never be null. `DispatchHooks` starts
 * as a copy of `kNotPresent`. `DispatchHooks_Reset` copies the table back and also clears the
 * flag, because the pointer still leads to the same variable.
 */
#include "runner/object/DispatchHooks.h"

namespace {

// The flag's home while the built-in variables have not installed theirs.
bool g_argumentRelative = false;

int32_t NoRoomChange() { return -1; }
bool NotPersistent(CRoom*) { return false; }
// Both sizes are zeroed, so a caller that reads them after a false answer still gets 0 by 0.
bool NoRoomSize(int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    return false;
}
bool NoView(int32_t, ViewRegion*) { return false; }
CTimeLine* NoTimeLine(int32_t) { return nullptr; }
intptr_t NoMoment(CTimeLine*, int32_t) { return 0; }
int32_t NoMomentTime(CTimeLine*, int32_t) { return 0; }
int32_t Zero() { return 0; }
bool NoButton(int32_t) { return false; }
bool No() { return false; }
void Nothing() {}
bool NoPoint(CInstance*, float, float, bool) { return false; }

constexpr DispatchHookTable kNotPresent = {
    .Run_RoomChangeCode = NoRoomChange,
    .Room_IsPersistent = NotPersistent,
    .Room_Size = NoRoomSize,
    .Room_ViewRegion = NoView,
    .TimeLine_Get = NoTimeLine,
    .TimeLine_GetMomentEvent = NoMoment,
    .TimeLine_GetMomentTime = NoMomentTime,
    .Mouse_RoomX = Zero,
    .Mouse_RoomY = Zero,
    .Mouse_ButtonHeld = NoButton,
    .Mouse_ButtonPressed = NoButton,
    .Mouse_ButtonReleased = NoButton,
    .Mouse_WheelUp = No,
    .Mouse_WheelDown = No,
    .Gesture_Process = Nothing,
    .Instance_CollisionPoint = NoPoint,
    .Option_CollisionPairsAlways = No,
    .argumentRelative = &g_argumentRelative,
};

}  // namespace

DispatchHookTable DispatchHooks = kNotPresent;

void DispatchHooks_Reset()
{
    g_argumentRelative = false;
    DispatchHooks = kNotPresent;
}
