// Drawing features as they are until they are built: there is no effect
// or vertex buffer yet.
#include "runner/graphics/GraphicsAbsent.h"

// Answers for effects, which come later: no effect particles to clear.
void Effect_Clear() {}
// Answers for vertex buffers, which come later: no writer to switch.
void VertexBuffer_UseFastWriters(bool) {}
