// The path calls as they are until the path assets are built: no index
// names a path, so nothing ever follows one.
#include "runner/data/Path.h"

// Answers for paths, whose assets come later: no index names a path.
CPath* Path_Get(int32_t) { return nullptr; }

// Answers for paths, whose assets come later: there is no length to measure.
float Path_GetLength(CPath*) { return 0.0f; }

// Answers for paths, whose assets come later: the origin at normal speed.
void Path_GetPosition(CPath*, float, float* outX, float* outY, float* outSpeed)
{
    *outX = 0.0f;
    *outY = 0.0f;
    *outSpeed = 100.0f;
}

// Answers for paths, whose assets come later: there is none to free.
void Path_FreeAll() {}
