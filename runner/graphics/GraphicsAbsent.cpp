// Drawing features as they are until they are built: there is no vertex
// buffer yet.
#include "runner/graphics/GraphicsAbsent.h"

// Answers for vertex buffers, which come later: no writer to switch.
void VertexBuffer_UseFastWriters(bool) {}
