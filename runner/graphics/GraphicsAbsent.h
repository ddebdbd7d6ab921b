#pragma once
// Drawing state that the rest of the engine sets but that is not built yet:
// effects and vertex buffers. Each call answers as an engine without it.

#include <cstdint>

// Room start: the effect particles are cleared.
void Effect_Clear();
// Switches the vertex-buffer writers between their fast and checked versions.
void VertexBuffer_UseFastWriters(bool on);
