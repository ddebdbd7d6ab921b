// Kept out of the folder's unity batches: the X headers define macros
// (None, Bool, Status...) that would leak into the files compiled beside it.
#include "runner/platform/ServerWindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>

bool ServerWindowSize(SDL_Window* window, int* width, int* height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (window == nullptr)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return false;
    if (attributes.width <= 0 || attributes.height <= 0)
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}
