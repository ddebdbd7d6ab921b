#pragma once
// The draw depth: the z that 2-D vertices are drawn at. Room drawing sets
// it per drawn depth; the quad emitters read it. Main thread only.

// Through the clamping setter (room drawing), written as is (a forced
// layer depth, already limited when stored), and the current value.
void Graphics_SetDrawDepth(float depth);
void Graphics_WriteDrawDepth(float depth);
float Graphics_GetDrawDepth();
