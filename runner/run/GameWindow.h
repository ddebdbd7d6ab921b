#pragma once
// The game window: the one top-level window the runner draws into. It is
// sized, styled and centred at start-up (`Window_Create`) from the game
// header's flags and the options, and its window procedure (WindowProc.h)
// keeps the state below from the messages the event pump delivers. The
// pump and the SDL window below it (runner/platform) are the seam the
// tests drive with SDL's own events. Main thread only.

#include <cstdint>

// Header info flags that shape the window.
enum : uint32_t {
    WINDOW_FLAG_FULLSCREEN = 0x0001,
    WINDOW_FLAG_KEEP_ASPECT = 0x0010,
    WINDOW_FLAG_SHOW_CURSOR = 0x0020,
    WINDOW_FLAG_SIZEABLE = 0x0040,
    WINDOW_FLAG_BORDERLESS = 0x4000,
};

enum WindowStyle : uint32_t {
    WindowStyle_Popup = 0,       // no frame
    WindowStyle_Overlapped = 1,  // frame the user can resize
    WindowStyle_Fixed = 2,       // caption, system menu and minimise box
};

// Frames a resize waits before the display is reset.
constexpr int32_t WINDOW_RESET_COUNTDOWN = 10;

struct GameWindowState {
    bool created;
    WindowStyle style;            // chosen at creation, kept for size changes
    int32_t clientWidth;          // of the latest size message
    int32_t clientHeight;
    int32_t windowWidth;          // with the frame
    int32_t windowHeight;
    int32_t headerWidth;          // the header's window size, for leaving full screen
    int32_t headerHeight;
    int32_t cursor;               // cursor slot shown over the client area; -1 none
    bool focused;                 // the window has the keyboard focus
    bool sizing;                  // the user is dragging the frame
    bool skipNextSize;            // the size message of the creation itself
    int32_t captureCount;         // mouse buttons held since the capture began
    bool windowChanged;           // size or rectangle changed since the display last looked
    int32_t pendingWidth;         // requested client size (-1 × -1: none usable)
    int32_t pendingHeight;
    int32_t resetCountdown;       // frames until the display is reset; 0 none
    int32_t minWidth;             // user resize limits; 0 or less: none
    int32_t minHeight;
    int32_t maxWidth;
    int32_t maxHeight;
    bool fullscreen;              // full screen in effect
    bool fullscreenRequested;     // full screen asked for
};
extern GameWindowState GameWindow;
// Back to the state before creation (tests, relaunch).
void GameWindow_Reset();

// A client size that fits the screen: wider than the screen, the width
// becomes the screen width (with keep-aspect the height is scaled with
// it); taller than the screen less the caption and two frames (no frame
// when borderless), the height becomes that (with keep-aspect the width
// scaled with it).
struct WindowSize {
    int32_t width;
    int32_t height;
};
WindowSize Window_FitToScreen(int32_t width, int32_t height, uint32_t infoFlags, int32_t screenWidth,
                              int32_t screenHeight, int32_t captionHeight, int32_t frameWidth);
WindowStyle Window_StyleFor(uint32_t infoFlags);

// Creates the game window of width × height client pixels, centred, and
// registers its window procedure with the pump. False, with the reason on
// the main console, when no window could be made.
bool Window_Create(int32_t width, int32_t height);
// Shows the window and brings it to the front of every other window.
void Window_BringToFront();
// Ends the run after the current frame.
void Window_PostQuit();
void Window_Destroy();
// Applies the minimum and maximum sizes to the user's resizing.
void Window_ApplySizeLimits();
// Remembers the cr_ constant; one of -22..0 shows its cursor over the
// client area while the game's show-cursor option is on (0 the default
// arrow, -1 none).
void Window_SetCursor(int32_t constant);
// Full screen on or off from the next frame: nothing when unchanged;
// entering it remembers the windowed size for the way back.
void Window_SetFullscreen(bool on);
bool Window_GetFullscreen();

