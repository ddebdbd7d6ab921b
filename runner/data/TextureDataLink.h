#pragma once
// Where the texture layer meets the data file's load: the texture calls
// that the texture-page and sprite readers make beside the texture table's
// own.

#include <cstdint>

struct WadChunk;

// Marks a texture made from a page record (flag 0x10) and keeps the
// record's extra word.
void Texture_SetPageExtra(int32_t textureId, uint32_t extra);
// A new memory-manager block of width x height RGBA pixels read back from a
// rectangle of a texture; null when it cannot be read.
uint8_t* Texture_GrabRect(int32_t textureId, int32_t x, int32_t y, int32_t width, int32_t height);

// The chunk readers of the data file's load (the image being loaded): the
// embedded images (EMBI) and the texture groups (TGIN).
bool EmbeddedImage_LoadChunk(const WadChunk& chunk);
bool TextureGroup_LoadChunk(const WadChunk& chunk);
// `TextureGroup_MapPages` over the data file's pages, once they have become
// textures.
void TextureGroup_MapTextures();
