#pragma once
// The texture log (`texture_debug_messages`): a line on the second console
// when a texture object gets a GPU copy, and when a copy that was logged is
// dropped. Main thread only.

struct GraphicsTexture;

void Texture_LogUnpacked(const GraphicsTexture* texture);
void Texture_LogFlushed(const GraphicsTexture* texture);
