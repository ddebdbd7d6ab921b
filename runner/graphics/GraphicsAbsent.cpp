#include "runner/graphics/GraphicsAbsent.h"

// Each answers for a drawing feature until it is built: there is no draw
// colour, text state, effect or vertex buffer yet, and the splash stays
// black.
void Effect_Clear() {}
void Draw_ResetColour() {}
void Draw_SetColourAndDefault(uint32_t) {}
void Text_ResetState() {}
void VertexBuffer_UseFastWriters(bool) {}
void Splash_DrawImage(const uint8_t*, uint32_t, float, float, float, float) {}
