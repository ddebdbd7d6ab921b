#pragma once
// The surface built-ins: argument conversion, the checks and messages
// scripts see, and calls into the surface layer (runner/graphics/Surface.h).
// Read-backs never reach past the surface: a rectangle larger than the
// surface is cut to the surface's size before anything is allocated.

// Registers the rows in their fixed order (part of the graphics group).
void Surface_RegisterBuiltins();
