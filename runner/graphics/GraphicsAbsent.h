#pragma once
// Drawing state that the rest of the engine sets but that is not built yet:
// effects, vertex buffers and the splash image's quad. Each call answers as
// an engine without it.

#include <cstdint>

// Room start: the effect particles are cleared.
void Effect_Clear();
// Switches the vertex-buffer writers between their fast and checked versions.
void VertexBuffer_UseFastWriters(bool on);
// Draws the splash image's texture as one quad over the rectangle; the
// image is the file's bytes. Until drawn, the splash frames show black.
void Splash_DrawImage(const uint8_t* file, uint32_t size, float left, float top, float right, float bottom);
