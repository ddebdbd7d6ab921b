#pragma once
// What scripts do to the game window through the window_ built-ins: its
// caption, colour, cursor, position and size, and the limits of the user's
// resizing. Sizes are not applied at once: the requested client size waits
// for the frame loop's display-reset countdown (GameWindow.h). Positions
// are those of the client area. Main thread only.

#include <cstdint>
#include <string>

// The state the window functions keep besides the game window's own.
struct WindowFunctionState {
    int32_t cursorConstant = 0;     // the cr_ constant last set
    std::string caption;
    uint32_t colour = 0xFF000000u;  // ARGB
    int32_t baseWidth = 640;
    int32_t baseHeight = 480;
};
extern WindowFunctionState WindowFunctions;
// Start-up defaults.
void Window_ResetDefaults();

// The cursor slot of a cr_ constant (-22..0), -1 for other values.
int32_t Window_CursorSlot(int32_t constant);

// Outside full screen, the window with its frame centred on the screen.
void Window_Center();
// Outside full screen, the client area moved to (x, y) of the desktop.
void Window_SetPosition(int32_t x, int32_t y);
// Both positive: the client size asked for; a change outside full screen
// starts the display-reset countdown unless one is already near its end.
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);

void Window_SetCaption(const char* text);
const char* Window_GetCaption();
// The title a new window gets: the game's display name from the data
// file's header, or the runner's own caption when the file gives none.
void Window_SetGameCaption();
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();

// The base size: the application surface's size, which room drawing gives
// the window when it makes the surface (640 x 480 until then).
void Window_SetBaseSize(int32_t width, int32_t height);
int32_t Window_GetBaseWidth();
int32_t Window_GetBaseHeight();

int32_t Window_GetClientWidth();
int32_t Window_GetClientHeight();
int32_t Window_GetX();
int32_t Window_GetY();
// The step's window position of the mouse.
int32_t Window_GetMouseX();
int32_t Window_GetMouseY();
// Only while the window has the focus: the pointer moved to client (x, y).
void Window_SetMouse(int32_t x, int32_t y);

// One record of eight per display: the part of the rectangle on that
// display (all 0 without overlap), then the display's own rectangle. The
// number of displays is returned; `out` receives 8 values per display.
int32_t Window_GetVisibleRects(double left, double top, double right, double bottom, double* out, int32_t capacity);
