#pragma once
// Texture references of sprite frames and backgrounds: a texture id below
// the table's size, or the handle of a texture-page entry whose page is the
// id.

#include <cstdint>

struct GraphicsTexture;

// The texture object a reference leads to; null for -1, a released handle
// or an id without an entry.
GraphicsTexture* TextureReference_Resolve(int32_t reference);
