#pragma once
// The buffer_* built-ins; they live beside the surfaces and vertex buffers
// that some of them copy from and into.

// The buffers group's built-ins, in their registration order.
void RegisterBufferFunctions();
