#include "runner/platform/Window.h"

#include <SDL.h>

#include <cstring>

#include "runner/platform/ServerWindowSize.h"

namespace {

SDL_Window* g_window = nullptr;

// The game window's size as the display server last gave it. SDL records
// the size it asked for: with no window manager on X, a full-screen request
// changes that record to the screen's size while the window stays as it
// was, and a picture laid out for the record would show cut and shifted.
struct ServerSize {
    SDL_Window* window = nullptr;
    int width = 0;
    int height = 0;
};
ServerSize g_serverSize;
SDL_Cursor* g_cursors[WINDOW_CURSOR_SLOTS] = {};

// The system cursor of each slot; the slots without a system cursor of
// their own (none, up arrow, help) show the arrow or nothing.
constexpr SDL_SystemCursor kCursorShapes[WINDOW_CURSOR_SLOTS] = {
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR,
    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,
    SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_ARROW,
    SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_NO,
    SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_SIZEALL,
};

void LoadCursors()
{
    for (int32_t slot = 0; slot < WINDOW_CURSOR_SLOTS; ++slot)
        if (slot != WINDOW_CURSOR_NONE) g_cursors[slot] = SDL_CreateSystemCursor(kCursorShapes[slot]);
}

void FreeCursors()
{
    for (SDL_Cursor*& cursor : g_cursors) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
}

}  // namespace

SDL_Window* Window_GetSDLWindow() { return g_window; }

bool SDLWindow_InitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool SDLWindow_ScreenSize(int32_t* width, int32_t* height)
{
    *width = *height = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const int display = g_window != nullptr ? SDL_GetWindowDisplayIndex(g_window) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

void SDLWindow_FrameMetrics(int32_t* captionHeight, int32_t* frameWidth)
{
    *captionHeight = *frameWidth = 0;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (g_window == nullptr || SDL_GetWindowBordersSize(g_window, &top, &left, &bottom, &right) != 0) return;
    // The caption is what the top border has beyond the frame.
    *frameWidth = left;
    *captionHeight = top > bottom ? top - bottom : 0;
}

SDL_Window* SDLWindow_Create(const char* title, int32_t x, int32_t y, int32_t width, int32_t height,
                             bool borderless, bool resizable)
{
    if (g_window != nullptr) return g_window;
    // No high-DPI surface: mouse positions and the drawable then share one
    // unit, the pixel, as the game assumes.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    // Off screen the window's buffer can hold a render target's picture,
    // alpha included; a shown window keeps the default (an alpha channel
    // there may make it see-through).
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::strcmp(driver, "offscreen") == 0)
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    g_window = SDL_CreateWindow(title != nullptr ? title : "", x, y, width, height, flags);
    if (g_window != nullptr) LoadCursors();
    SDLWindow_RefreshSize();
    return g_window;
}

void SDLWindow_Destroy()
{
    FreeCursors();
    if (g_window != nullptr) SDL_DestroyWindow(g_window);
    g_window = nullptr;
    g_serverSize = {};
}

void SDLWindow_RefreshSize()
{
    ServerSize size;
    if (ServerWindowSize(g_window, &size.width, &size.height)) size.window = g_window;
    g_serverSize = size;
}

bool SDLWindow_ServerSize(int* width, int* height)
{
    if (g_window == nullptr || g_serverSize.window != g_window) return false;
    *width = g_serverSize.width;
    *height = g_serverSize.height;
    return true;
}

void SDLWindow_Size(SDL_Window* window, int* width, int* height)
{
    *width = *height = 0;
    if (window == nullptr) return;
    if (window == g_window && SDLWindow_ServerSize(width, height)) return;
    SDL_GetWindowSize(window, width, height);
}

void SDLWindow_DrawableSize(SDL_Window* window, int* width, int* height)
{
    *width = *height = 0;
    if (window == nullptr) return;
    // An X window's drawable is the window itself.
    if (window == g_serverSize.window) {
        SDLWindow_Size(window, width, height);
        return;
    }
    SDL_GL_GetDrawableSize(window, width, height);
}

const char* SDLWindow_LastError() { return SDL_GetError(); }

uint32_t SDLWindow_Id() { return g_window != nullptr ? SDL_GetWindowID(g_window) : 0; }

void SDLWindow_SetTitle(const char* title)
{
    if (g_window != nullptr) SDL_SetWindowTitle(g_window, title != nullptr ? title : "");
}

void SDLWindow_BringToFront()
{
    if (g_window == nullptr) return;
    SDL_ShowWindow(g_window);
    SDL_RaiseWindow(g_window);
    SDL_SetWindowAlwaysOnTop(g_window, SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(g_window, SDL_FALSE);
}

void SDLWindow_SetKeyboardFocus()
{
    if (g_window != nullptr) SDL_SetWindowInputFocus(g_window);
}

void SDLWindow_Minimise()
{
    if (g_window != nullptr) SDL_MinimizeWindow(g_window);
}

void SDLWindow_Restore()
{
    if (g_window != nullptr) SDL_RestoreWindow(g_window);
}

void SDLWindow_CaptureMouse(bool capture)
{
    if (g_window != nullptr) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void SDLWindow_SetCursor(int32_t slot)
{
    if (g_window == nullptr) return;
    if (slot < 0 || slot >= WINDOW_CURSOR_SLOTS || g_cursors[slot] == nullptr) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_SetCursor(g_cursors[slot]);
    SDL_ShowCursor(SDL_ENABLE);
}

bool SDLWindow_CursorScreenPosition(int32_t* x, int32_t* y)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    int globalX = 0, globalY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    *x = globalX;
    *y = globalY;
    return true;
}

void SDLWindow_SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight)
{
    if (g_window == nullptr) return;
    // SDL takes both axes together and only positive sizes: 1 leaves an
    // axis without a minimum, a very large value without a maximum.
    constexpr int kNoMaximum = 1 << 16;
    SDL_SetWindowMinimumSize(g_window, minWidth > 0 ? minWidth : 1, minHeight > 0 ? minHeight : 1);
    SDL_SetWindowMaximumSize(g_window, maxWidth > 0 ? maxWidth : kNoMaximum, maxHeight > 0 ? maxHeight : kNoMaximum);
}

bool SDLWindow_Position(int32_t* x, int32_t* y)
{
    *x = *y = 0;
    if (g_window == nullptr) return false;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(g_window, &wx, &wy);
    *x = wx;
    *y = wy;
    return true;
}

void SDLWindow_SetPosition(int32_t x, int32_t y)
{
    if (g_window != nullptr) SDL_SetWindowPosition(g_window, x, y);
}

bool SDLWindow_ClientSize(int32_t* width, int32_t* height)
{
    *width = *height = 0;
    if (g_window == nullptr) return false;
    int w = 0, h = 0;
    SDLWindow_Size(g_window, &w, &h);
    *width = w;
    *height = h;
    return true;
}

void SDLWindow_WarpMouse(int32_t x, int32_t y)
{
    if (g_window != nullptr) SDL_WarpMouseInWindow(g_window, x, y);
}

int32_t SDLWindow_DisplayCount()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

bool SDLWindow_DisplayBounds(int32_t display, int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    *x = *y = *width = *height = 0;
    SDL_Rect r;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayBounds(display, &r) != 0) return false;
    *x = r.x;
    *y = r.y;
    *width = r.w;
    *height = r.h;
    return true;
}

void Display_SetAllowedOrientations(bool, bool, bool, bool) {}
