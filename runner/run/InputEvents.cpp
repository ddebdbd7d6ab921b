#include "runner/run/InputEvents.h"

#include "runner/core/EngineHooks.h"
#include "runner/object/DispatchHooks.h"
#include "runner/object/EventDispatch.h"
#include "runner/run/InputState.h"

namespace {

constexpr int32_t kFirstEventKey = 8;
constexpr int32_t kNoKey = 0;
constexpr int32_t kAnyKey = 1;

bool Device0Held(int32_t button) { return IO_ButtonDown(button, 0); }
bool Device0Pressed(int32_t button) { return IO_ButtonPressed(button, 0); }
bool Device0Released(int32_t button) { return IO_ButtonReleased(button, 0); }
bool Device0WheelUp() { return IO_WheelUp(0); }
bool Device0WheelDown() { return IO_WheelDown(0); }

}  // namespace

void Input_KeyboardEvents()
{
    bool anyKeyboard = false, anyPress = false, anyRelease = false;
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
    Event_KeyboardAll(anyKeyboard ? kAnyKey : kNoKey);
    Event_KeyPressAll(anyPress ? kAnyKey : kNoKey);
    Event_KeyReleaseAll(anyRelease ? kAnyKey : kNoKey);
}

void Input_InstallHooks()
{
    DispatchHooks.Mouse_ButtonHeld = Device0Held;
    DispatchHooks.Mouse_ButtonPressed = Device0Pressed;
    DispatchHooks.Mouse_ButtonReleased = Device0Released;
    DispatchHooks.Mouse_WheelUp = Device0WheelUp;
    DispatchHooks.Mouse_WheelDown = Device0WheelDown;
    EngineHooks.IO_Clear = IO_Clear;
}
