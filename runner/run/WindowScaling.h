#pragma once
// The window's base size: the application surface's size, which room
// drawing gives the window when it makes the surface. Main thread only.

#include <cstdint>

void Window_SetBaseSize(int32_t width, int32_t height);
