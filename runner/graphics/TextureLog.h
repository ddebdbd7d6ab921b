#pragma once
// The texture log (`texture_debug_messages`): a line on the second console
// when a texture object gets a GPU copy, and when a copy that was logged is
// dropped. Main thread only.

#include <cstdint>

struct GraphicsTexture;

// 0 silent, 1 the textures of a texture group, 2 every texture.
extern int32_t TextureDebugLevel;

void Texture_LogUnpacked(const GraphicsTexture* texture);
void Texture_LogFlushed(const GraphicsTexture* texture);
