#pragma once
// Drawing state that the rest of the engine sets but that is not built yet:
// vertex buffers. Each call answers as an engine without it.

#include <cstdint>

// Switches the vertex-buffer writers between their fast and checked versions.
void VertexBuffer_UseFastWriters(bool on);
