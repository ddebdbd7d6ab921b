/*
 * Answers desktop queries through SDL. Most calls first check that SDL video is up and otherwise
 * give a neutral answer: no clipboard text, 96 DPI or a null context. The focus query answers
 * false when there is no game window. The screen density is read from the display the game window
 * is on.
 */
#include "runner/platform/DesktopQueries.h"

#include <SDL.h>

#include "runner/platform/Window.h"

namespace {

constexpr float kDefaultDpi = 96.0f;

bool DesktopDpi(float* horizontal, float* vertical)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    SDL_Window* window = Window_GetSDLWindow();
    // A failed display lookup falls back to display 0.
    int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    if (display < 0)
        display = 0;
    float diagonal = 0.0f;
    // The DPI counts only when SDL reports it and both axes are positive.
    return SDL_GetDisplayDPI(display, &diagonal, horizontal, vertical) == 0 && *horizontal > 0.0f && *vertical > 0.0f;
}

}  // namespace

bool Desktop_ClipboardHasText() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_HasClipboardText() == SDL_TRUE; }

std::string Desktop_ClipboardText()
{
    if (!Desktop_ClipboardHasText())
        return "";
    // SDL's copy of the text is freed once it has been copied into the string.
    char* text = SDL_GetClipboardText();
    std::string result = text != nullptr ? text : "";
    SDL_free(text);
    return result;
}

void Desktop_SetClipboardText(const char* text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetClipboardText(text != nullptr ? text : "");
}

bool Desktop_WindowHasFocus()
{
    SDL_Window* window = Window_GetSDLWindow();
    return window != nullptr && SDL_GetKeyboardFocus() == window;
}

float Desktop_DpiX()
{
    float x = 0.0f, y = 0.0f;
    return DesktopDpi(&x, &y) ? x : kDefaultDpi;
}

float Desktop_DpiY()
{
    float x = 0.0f, y = 0.0f;
    return DesktopDpi(&x, &y) ? y : kDefaultDpi;
}

void* Desktop_GLContext() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GL_GetCurrentContext() : nullptr; }
