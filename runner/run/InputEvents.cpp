/*
 * Turns this step's keyboard and mouse state into events. Keyboard events go to every listening
 * instance. Mouse events go either to instances under the step's mouse point or to all instances.
 * HandleMouse records the mouse's room position once, in g_stepMouse, which every hit test this
 * step reads. It then sends the press, release, held, hover and wheel events.
 */
#include "runner/run/InputEvents.h"

#include "runner/data/GameHeader.h"
#include "runner/object/Collision.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventWalk.h"
#include "runner/object/ProfilerMarker.h"
#include "runner/run/Gestures.h"
#include "runner/run/InputState.h"
#include "runner/run/MouseMapping.h"

namespace {

constexpr int32_t kFirstEventKey = 8;
constexpr int32_t kNoKey = 0;
constexpr int32_t kAnyKey = 1;

constexpr int32_t PROFILE_HANDLE_MOUSE = 9;

struct MousePoint {
    float x;
    float y;
};
MousePoint g_stepMouse = {0.0f, 0.0f};

bool MouseOver(CInstance* instance)
{
    return Instance_CollisionPoint(instance, g_stepMouse.x, g_stepMouse.y, true);
}

void HeldEvents()
{
    bool any = false;
    // A button pressed this step counts as held even when it is no longer down. Button 1 gives
    // at-point event 0 and global event 50.
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_ButtonDown(button, 0) && !IO_ButtonPressed(button, 0))
            continue;
        any = true;
        Event_MouseAtPoint(button - 1);
        Event_MouseAll(49 + button);
    }
    if (!any)
        Event_MouseAtPoint(3);
}

void PressAndReleaseEvents()
{
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_ButtonPressed(button, 0))
            continue;
        // Button 2 gives press 5 at the point and global 54; its release gives 8 and 57.
        Event_MouseAtPoint(button + 3);
        Event_MouseAll(12);
        Event_MouseAll(button + 52);
    }
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_ButtonReleased(button, 0))
            continue;
        Event_MouseAtPoint(button + 6);
        Event_MouseAll(13);
        Event_MouseAll(button + 55);
    }
}

// Tests each instance of the enter and leave objects once: bits 0-1 where
// the mouse is now (1 over, 2 not), bits 2-3 what changed since the last
// test. Visited instances take the raised counter as their serial, which
// marks them for the rest of this pass and is still older than the next
// dispatch's.
void UpdateHoverStates()
{
    const uint64_t serial = Event_TakeDispatchSerial();
    const uint64_t visited = serial + 1;
    for (int32_t number : {int32_t(EVENT_MOUSE_ENTER), int32_t(EVENT_MOUSE_LEAVE)}) {
        Event_WalkListed(EVENT_MOUSE, number, serial, [visited](CInstance* instance) {
            // An instance listed for both enter and leave is tested only once per pass. A second
            // test would find nothing changed and erase the transition.
            if (instance->dispatchSerial == visited)
                return;
            instance->dispatchSerial = visited;
            const int32_t now = MouseOver(instance) ? 1 : 2;
            // Traced: a previous state of 1 (over) with now 2 gives changed 3 and state 14, which
            // matches the leave mask 0xA. A previous state of 0 with now 1 gives state 5, so enter
            // fires on the first test.
            const int32_t changed = (instance->mouseOverState & 3) ^ now;
            instance->mouseOverState = static_cast<int16_t>(changed * 4 + now);
        });
    }
}

void EnterAndLeaveEvents()
{
    // Hover states must be updated before the enter and leave walks read them.
    UpdateHoverStates();
    Event_WalkListed(EVENT_MOUSE, EVENT_MOUSE_ENTER, Event_TakeDispatchSerial(), [](CInstance* instance) {
        if ((instance->mouseOverState & 0x5) == 0x5)
            PerformEventInstance(instance, instance, EVENT_MOUSE, EVENT_MOUSE_ENTER);
    });
    Event_WalkListed(EVENT_MOUSE, EVENT_MOUSE_LEAVE, Event_TakeDispatchSerial(), [](CInstance* instance) {
        if ((instance->mouseOverState & 0xA) == 0xA)
            PerformEventInstance(instance, instance, EVENT_MOUSE, EVENT_MOUSE_LEAVE);
    });
}

}  // namespace

void Input_KeyboardEvents()
{
    bool anyKeyboard = false, anyPress = false, anyRelease = false;
    // Key codes below 8 never raise their own keyboard events.
    for (int32_t key = kFirstEventKey; key < IO_KEY_COUNT; ++key) {
        if (IO_KeyDown(key) || IO_KeyPressed(key)) {
            Event_KeyboardAll(key);
            anyKeyboard = true;
            // Read again: the keyboard event may have cleared the key.
            if (IO_KeyPressed(key)) {
                Event_KeyPressAll(key);
                anyPress = true;
            }
        }
        if (IO_KeyReleased(key)) {
            Event_KeyReleaseAll(key);
            anyRelease = true;
        }
    }
    // Number 1 means some key qualified, number 0 that none did; one of these is sent every step.
    Event_KeyboardAll(anyKeyboard ? kAnyKey : kNoKey);
    Event_KeyPressAll(anyPress ? kAnyKey : kNoKey);
    Event_KeyReleaseAll(anyRelease ? kAnyKey : kNoKey);
}

void Event_MouseAtPoint(int32_t number)
{
    // Out-of-range numbers are ignored instead of being walked.
    if (number < 0 || number >= EVENT_NUMBER_COUNT)
        return;
    Event_WalkListed(EVENT_MOUSE, number, Event_TakeDispatchSerial(), [number](CInstance* instance) {
        if (MouseOver(instance))
            PerformEventInstance(instance, instance, EVENT_MOUSE, number);
    });
}

void HandleMouse()
{
    ProfilerMarker marker(PROFILE_HANDLE_MOUSE);
    const bool newObjectModel = Game_NewObjectModel();
    if (newObjectModel)
        Gesture_Process();
    int32_t mouseX = 0, mouseY = 0;
    Device_MouseRoomXY(&mouseX, &mouseY, 0);
    // Every hit test this step uses this one point, so events raised on the way cannot shift it.
    g_stepMouse = MousePoint{static_cast<float>(mouseX), static_cast<float>(mouseY)};
    // The newer object model gives a button pressed this step its press
    // events before its held events.
    if (!newObjectModel)
        HeldEvents();
    PressAndReleaseEvents();
    if (newObjectModel)
        HeldEvents();
    EnterAndLeaveEvents();
    // Wheel events go to all instances, with no hit test: 60 for up, 61 for down.
    if (IO_WheelUp(0))
        Event_MouseAll(60);
    if (IO_WheelDown(0))
        Event_MouseAll(61);
}
