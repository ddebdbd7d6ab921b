// Drawing features as they are until they are built: there is no effect
// or vertex buffer yet, and the splash stays black.
#include "runner/graphics/GraphicsAbsent.h"

// Answers for effects, which come later: no effect particles to clear.
void Effect_Clear() {}
// Answers for vertex buffers, which come later: no writer to switch.
void VertexBuffer_UseFastWriters(bool) {}
// Answers for the splash quad, which comes later: the frame stays black.
void Splash_DrawImage(const uint8_t*, uint32_t, float, float, float, float) {}
