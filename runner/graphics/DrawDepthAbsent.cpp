#include "runner/graphics/DrawDepth.h"

// Answers for the 3-D drawing state, still to be built: vertices stay at depth 0.
void Graphics_SetDrawDepth(float) {}

// Answers for the 3-D drawing state, still to be built: vertices stay at depth 0.
void Graphics_WriteDrawDepth(float) {}

// Answers for the 3-D drawing state, still to be built: vertices stay at depth 0.
float Graphics_GetDrawDepth() { return 0.0f; }
