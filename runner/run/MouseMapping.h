#pragma once
// Window positions mapped into the room through the views. The room drawing
// records, for each view it draws, where the view's port lies in the window
// and what part of the room it shows (the view-port slots); the mouse
// position of a step in room coordinates is then the window position taken
// back through the topmost view that holds it, allowing for the letterbox
// of the application surface. Main thread only.

#include <cstdint>

constexpr int32_t VIEW_PORT_SLOT_COUNT = 32;

// Fills slot 0..31 and marks it active.
void Window_SetViewPort(int32_t slot, float portX, float portY, float portW, float portH, float viewX, float viewY,
                        float viewW, float viewH, float angle, int32_t surface, int32_t camera);
void Window_ClearViewPort(int32_t slot);
// Every slot inactive (start-up).
void Window_ResetViewPorts();

// A window position through one slot's view; false (outputs unchanged) for
// a slot out of range, inactive or with an empty port.
bool Window_WindowToView(int32_t slot, int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY);
// A window position through the topmost view of the current room that
// draws to the screen and holds it; without such a view, scaled from the
// window to the room.
void Window_WindowToRoom(int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY);

// The slot of the topmost such view that holds the window position; -1
// when none does.
int32_t Window_ViewAtPoint(int32_t windowX, int32_t windowY);
// A room position through one slot's view back to the window (used to read
// pixels under a room position); the rounded room position itself for a
// slot out of range, inactive or with an empty view.
void Window_RoomToWindowPos(int32_t slot, float roomX, float roomY, int32_t* windowX, int32_t* windowY);
// Device 0's window position through one slot's view; 0 when unmapped.
int32_t Window_ViewMouseX(int32_t slot);
int32_t Window_ViewMouseY(int32_t slot);

// The room position of mouse or touch device 0..9 in this step; (0, 0) for
// other devices, the window position itself without a current room.
void Device_MouseRoomXY(int32_t* x, int32_t* y, int32_t device);
int32_t Device_MouseRoomX(int32_t device);
int32_t Device_MouseRoomY(int32_t device);
