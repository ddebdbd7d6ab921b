#pragma once
// The vertex_* built-ins of scripts over the vertex buffers
// (runner/graphics/VertexBuffer.h), registered in every game with the
// checked writers.

void VertexBuffer_RegisterBuiltins();

// Chooses the checked writers (false) or the fast writers (true) for the 14
// writer, submit and freeze built-ins: the release-mode switch. The fast
// ones append elements in call order and report nothing; a write to a
// buffer that is not being built is dropped rather than reported.
void VertexBuffer_UseFastWriters(bool on);
