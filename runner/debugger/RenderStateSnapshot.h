#pragma once
// The render-state snapshot the debugger's state report carries: the 35
// current words of render states 1 to 35, in id order, 140 bytes as they
// are (state 0 is not included).

#include <cstdint>

class IBuffer;

constexpr int32_t RENDER_STATE_SNAPSHOT_WORDS = 35;

// Writes the words as one block at the buffer's cursor (a growing buffer
// grows, a wrapping one wraps, a fixed one takes what fits); always 35.
int32_t RenderState_WriteToBuffer(IBuffer* buffer);
