#include "runner/run/InputEvents.h"

#include "runner/object/EventDispatch.h"
#include "runner/run/InputState.h"

namespace {

constexpr int32_t kFirstEventKey = 8;
constexpr int32_t kNoKey = 0;
constexpr int32_t kAnyKey = 1;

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

