#pragma once
// Paths by resource index, as instances follow them: a path's length and
// the point at a position along it. Main thread only.

#include <cstdint>

class CPath;

// The path with the index; null for an index without a path.
CPath* Path_Get(int32_t index);
// The length in pixels.
float Path_GetLength(CPath* path);
// The point at `position` (0 the start, 1 the end) and its speed in percent
// (100 normal).
void Path_GetPosition(CPath* path, float position, float* outX, float* outY, float* outSpeed);
// Shut-down: every path freed.
void Path_FreeAll();
