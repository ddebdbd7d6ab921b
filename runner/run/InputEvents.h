#pragma once
// The input stages of the game step: the keyboard stage turns the step's
// latched keys into keyboard, key-press and key-release events; the mouse
// stage (`HandleMouse`, with event dispatch) reads the step's buttons and
// wheel of device 0 from the step state.

#include <cstdint>

// Keys 8-255 in ascending order: the keyboard event for a key held or
// pressed this step, then its key-press event when pressed; the key-release
// event when released. Then sub-number 1 (any key) or 0 (no key) of each of
// the three event types. Keys 0-7 never have events of their own. Each
// event goes to every instance of every object listed for (event type, key).
void Input_KeyboardEvents();

// The mouse stage: gestures, held, press and release events (at the mouse
// position and global), enter and leave, and the wheel.
void HandleMouse();
// Only on instances whose mask holds the step's mouse position.
void Event_MouseAtPoint(int32_t number);
