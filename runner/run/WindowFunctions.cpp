/*
 * Implements the window built-ins on top of the SDL window wrapper. Caption, colour and base size
 * are kept in the global WindowFunctions, while position, size and focus are read from GameWindow
 * and SDL. A resize only records a pending client size and arms GameWindow's reset countdown,
 * which the frame loop applies later. Moves go to SDL at once and are skipped in full screen.
 */
#include "runner/run/WindowFunctions.h"

#include <algorithm>

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/platform/Window.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputState.h"

WindowFunctionState WindowFunctions;

// Every field gets its initial value again, but the title SDL shows stays as it was until the next
// Window_SetCaption.
void Window_ResetDefaults() { WindowFunctions = WindowFunctionState{}; }

int32_t Window_CursorSlot(int32_t constant)
{
    // Slot of cr_ constants 0, -1, ... -22.
    static constexpr int8_t kSlots[23] = {0, 1, 0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11, 11, 11, 11, 12, 13, 10, 14};
    // The table is indexed by the negated constant, so 0 reads the first entry and -22 the last;
    // anything outside -22..0 gives -1 without reading the table.
    return constant <= 0 && constant >= -22 ? kSlots[-constant] : -1;
}

void Window_Center()
{
    if (GameWindow.fullscreen || Window_GetSDLWindow() == nullptr)
        return;
    int32_t screenWidth = 0, screenHeight = 0, caption = 0, frame = 0;
    if (!SDLWindow_ScreenSize(&screenWidth, &screenHeight))
        return;
    SDLWindow_FrameMetrics(&caption, &frame);
    const int32_t outerWidth = Window_GetClientWidth() + 2 * frame;
    const int32_t outerHeight = Window_GetClientHeight() + caption + 2 * frame;
    // Caption is the title bar's height and frame the border width on each side. Example: a
    // 1920x1080 screen, an 800x600 client, caption 30 and frame 8 give an 816x646 outer window,
    // whose client corner lands at (552 + 8, 217 + 38) = (560, 255).
    SDLWindow_SetPosition((screenWidth - outerWidth) / 2 + frame, (screenHeight - outerHeight) / 2 + caption + frame);
}

// SDL places the client area itself, so the frame needs no allowance.
void Window_SetPosition(int32_t x, int32_t y)
{
    if (!GameWindow.fullscreen)
        SDLWindow_SetPosition(x, y);
}

void Window_SetSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    GameWindow.pendingWidth = width;
    GameWindow.pendingHeight = height;
    // The pending size is stored even when nothing is restarted. A request equal to the current
    // client size arms nothing, a countdown at 1 is left to finish, and one above
    // WINDOW_RESET_COUNTDOWN is not shortened.
    const bool differs = width != Window_GetClientWidth() || height != Window_GetClientHeight();
    if (differs && !GameWindow.fullscreen && GameWindow.resetCountdown != 1 &&
        GameWindow.resetCountdown <= WINDOW_RESET_COUNTDOWN)
        GameWindow.resetCountdown = WINDOW_RESET_COUNTDOWN;
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    GameWindow.windowChanged = true;
}

void Window_SetCaption(const char* text)
{
    // The text is copied into the state, so the caller's buffer need not outlive the call.
    // Window_GetCaption's pointer stays valid until the next caption change or reset.
    WindowFunctions.caption = text != nullptr ? text : "";
    SDLWindow_SetTitle(WindowFunctions.caption.c_str());
}

const char* Window_GetCaption() { return WindowFunctions.caption.c_str(); }

void Window_SetGameCaption()
{
    // Older headers have no display name.
    Window_SetCaption(GameHeader.displayName != nullptr ? GameHeader.displayName : "Made with Kilnworks: Studio");
}

void Window_SetBaseSize(int32_t width, int32_t height)
{
    WindowFunctions.baseWidth = width;
    WindowFunctions.baseHeight = height;
}

int32_t Window_GetBaseWidth() { return WindowFunctions.baseWidth; }
int32_t Window_GetBaseHeight() { return WindowFunctions.baseHeight; }

// Alpha is always forced opaque and the getter strips it again: 0x12345678 is stored as 0xFF345678
// and read back as 0x345678.
void Window_SetColour(uint32_t colour) { WindowFunctions.colour = (colour & 0xFFFFFFu) | 0xFF000000u; }

uint32_t Window_GetColour() { return WindowFunctions.colour & 0xFFFFFFu; }

int32_t Window_GetClientWidth()
{
    int32_t width = 0, height = 0;
    if (!SDLWindow_ClientSize(&width, &height)) {
        MainConsole->Output("GetClientRect failed (%d)\n", 0);
        return 0;
    }
    return width;
}

int32_t Window_GetClientHeight()
{
    int32_t width = 0, height = 0;
    return SDLWindow_ClientSize(&width, &height) ? height : 0;
}

int32_t Window_GetX()
{
    int32_t x = 0, y = 0;
    SDLWindow_Position(&x, &y);
    return x;
}

int32_t Window_GetY()
{
    int32_t x = 0, y = 0;
    SDLWindow_Position(&x, &y);
    return y;
}

int32_t Window_GetMouseX() { return IO_Step.windowX[0]; }
int32_t Window_GetMouseY() { return IO_Step.windowY[0]; }

void Window_SetMouse(int32_t x, int32_t y)
{
    if (GameWindow.focused)
        SDLWindow_WarpMouse(x, y);
}

int32_t Window_GetVisibleRects(double left, double top, double right, double bottom, double* out, int32_t capacity)
{
    const int32_t count = SDLWindow_DisplayCount();
    // Records stop at capacity, yet the full display count is returned. `out` must therefore hold
    // 8 * min(count, capacity) doubles.
    for (int32_t i = 0; i < count && i < capacity; ++i) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        SDLWindow_DisplayBounds(i, &x, &y, &w, &h);
        double* r = out + 8 * i;
        const double l = std::max(left, double(x)), t = std::max(top, double(y));
        const double rr = std::min(right, double(x) + w), b = std::min(bottom, double(y) + h);
        // Edges that only touch count as no overlap. Example: (100, 100)-(2000, 500) on a
        // 1920x1080 display at the origin gives 100, 100, 1920, 500, then 0, 0, 1920, 1080.
        const bool overlaps = l < rr && t < b;
        r[0] = overlaps ? l : 0.0;
        r[1] = overlaps ? t : 0.0;
        r[2] = overlaps ? rr : 0.0;
        r[3] = overlaps ? b : 0.0;
        r[4] = x;
        r[5] = y;
        r[6] = double(x) + w;
        r[7] = double(y) + h;
    }
    return count;
}
