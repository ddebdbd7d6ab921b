#include "runner/run/WindowScaling.h"

// Answers for the window's base size, still to be built: the window keeps its own size.
void Window_SetBaseSize(int32_t, int32_t) {}
