#pragma once
// The game window's procedure: turns the window's messages into the live
// keyboard, mouse and pointer state (InputState.h), into requests to resize
// or reset the display and into the end of the run. It runs on the main
// thread, inside the message pump, between steps or while the frame sleeps.

#include <cstdint>

// What the user's resizing may reach, for WM_GETMINMAXINFO (lParam points
// at one): window sizes with the frame. Entries left alone keep the
// system's values.
struct WindowTrackLimits {
    int32_t minTrackWidth;
    int32_t minTrackHeight;
    int32_t maxTrackWidth;
    int32_t maxTrackHeight;
};

intptr_t Window_Proc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// What the system does with a message the procedure leaves to it: Alt+F4
// becomes the close command and the close command the close message;
// Alt+Enter becomes the key-menu command with Enter. 0 otherwise.
intptr_t Window_DefProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void Input_KeyDownMsg(int32_t key, bool repeat);
void Input_KeyUpMsg(int32_t key);
void Window_MouseDown(uint32_t message, intptr_t lParam);
void Window_MouseUp(uint32_t message, intptr_t lParam);
// 0 when the wheel moved (handled), 1 for a zero delta.
intptr_t Window_MouseWheel(uintptr_t wParam, intptr_t lParam);
