#pragma once
// The game window as SDL holds it: one top-level window, made hidden with
// an OpenGL surface (the graphics device makes its context on it and shows
// it), its system cursors, mouse capture and focus. The engine's window
// logic (runner/run/GameWindow.h) sizes and styles it; the event pump
// (EventPump.h) turns its events into window messages. Headless runs use
// SDL's offscreen driver: the window exists but is never seen.

#include <cstdint>

struct SDL_Window;

// The game window, or null before `SDLWindow_Create` and after
// `SDLWindow_Destroy`.
SDL_Window* Window_GetSDLWindow();

// Starts SDL video if it is not running; false when it cannot start.
bool SDLWindow_InitVideo();

// The size of the screen the window opens on; false (and 0 × 0) without
// video.
bool SDLWindow_ScreenSize(int32_t* width, int32_t* height);

// The caption height and the frame width that the window manager adds
// around a bordered window; 0 where they cannot be known (before the
// window exists, or on a driver without decorations).
void SDLWindow_FrameMetrics(int32_t* captionHeight, int32_t* frameWidth);

// Makes the game window with its client area at (x, y) and w × h client
// pixels, hidden, without decorations when `borderless`, resizable by the
// user when `resizable`; loads the system cursors. Null on failure (SDL's
// error text is then available from `SDLWindow_LastError`).
SDL_Window* SDLWindow_Create(const char* title, int32_t x, int32_t y, int32_t width, int32_t height,
                             bool borderless, bool resizable);
// Frees the window and the cursors.
void SDLWindow_Destroy();
// The window's size in pixels as the screen shows it, and the size of its
// GL drawable: where the display server can be asked (X), its size, read
// again by `SDLWindow_RefreshSize` when a window event arrives; elsewhere
// SDL's. 0 x 0 for no window.
void SDLWindow_Size(SDL_Window* window, int* width, int* height);
void SDLWindow_DrawableSize(SDL_Window* window, int* width, int* height);
void SDLWindow_RefreshSize();
// The game window's size as the server last gave it; false (nothing
// written) where the server cannot be asked.
bool SDLWindow_ServerSize(int* width, int* height);
const char* SDLWindow_LastError();

// SDL's id of the game window (0 when there is none): the pump answers only
// the events of this window.
uint32_t SDLWindow_Id();

void SDLWindow_SetTitle(const char* title);
// Shows the window, raises it and gives it the input focus, and toggles it
// to always-on-top and back so that it comes to the front.
void SDLWindow_BringToFront();
void SDLWindow_SetKeyboardFocus();
void SDLWindow_Minimise();
void SDLWindow_Restore();
// Keeps the mouse reporting to the window while a button is held outside it.
void SDLWindow_CaptureMouse(bool capture);

// Cursor slots as the window functions number them: 0 arrow, 1 none,
// 2 cross, 3 I-beam, 4 size NE-SW, 5 size N-S, 6 size NW-SE, 7 size W-E,
// 8 up arrow, 9 wait, 10 hand, 11 no, 12 app-starting, 13 help, 14 size
// all. -1 also hides the cursor.
constexpr int32_t WINDOW_CURSOR_SLOTS = 15;
constexpr int32_t WINDOW_CURSOR_NONE = 1;
void SDLWindow_SetCursor(int32_t slot);

// The pointer's position on the desktop; false without video.
bool SDLWindow_CursorScreenPosition(int32_t* x, int32_t* y);

// The client-size limits of the user's resizing; a limit of 0 or less is
// not applied.
void SDLWindow_SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);

// The client area's position on the desktop and its size; false (0) when
// there is no window. Setting the position places the client area.
bool SDLWindow_Position(int32_t* x, int32_t* y);
void SDLWindow_SetPosition(int32_t x, int32_t y);
bool SDLWindow_ClientSize(int32_t* width, int32_t* height);
// Moves the pointer to a client position.
void SDLWindow_WarpMouse(int32_t x, int32_t y);
// The displays and their desktop rectangles; 0 displays without video.
int32_t SDLWindow_DisplayCount();
bool SDLWindow_DisplayBounds(int32_t display, int32_t* x, int32_t* y, int32_t* width, int32_t* height);

// A desktop window has no orientation to lock: this does nothing.
void Display_SetAllowedOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
