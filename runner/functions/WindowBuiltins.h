#pragma once
// The window_ built-ins over the window functions (runner/run/
// WindowFunctions.h) and the mouse mapping through views (runner/run/
// MouseMapping.h). Styles the runner's window does not have (border,
// icons, stay-on-top) read 0 and their setters do nothing.

// Registers the rows in their fixed order (part of the graphics group).
void Window_RegisterBuiltins();
