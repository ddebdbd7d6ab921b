#pragma once
// The size the display server gives a window, where SDL's own record of it
// can differ from the window on the screen.

struct SDL_Window;

// The window's size as the X server has it; false where the window is not
// an X window (other video drivers, offscreen) or the server does not say.
bool ServerWindowSize(SDL_Window* window, int* width, int* height);
