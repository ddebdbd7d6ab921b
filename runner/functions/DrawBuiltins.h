#pragma once
// The built-ins that set and read the draw state: draw colour and alpha,
// the render states they forward to (alpha test, blend modes, colour
// write), the circle precision, and the drawing switches.

void DrawState_RegisterBuiltins();
