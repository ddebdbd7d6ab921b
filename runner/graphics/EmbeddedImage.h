#pragma once
// Embedded images: named texture-page entries of the data file (the EMBI
// chunk) that the engine looks up by name, such as the particle shapes;
// and the program's own table of embedded images, from which textures are
// made on request.
//
// The EMBI chunk: version (1), count, then count pairs {name offset,
// texture-page entry offset}, all u32, offsets from the start of the file.

#include <cstdint>
#include <string>

struct GraphicsTexture;
struct TexturePageEntry;

struct EmbeddedImage {
    const char* name;         // in the data image
    TexturePageEntry* entry;  // in the data image
};

// Reads an EMBI payload at `payloadOffset` (`size` bytes) of a data image
// of `length` bytes. Every offset, name and entry is checked against the
// image first; on failure nothing is kept and `error` says why.
bool EmbeddedImage_Read(uint8_t* image, uint32_t length, uint32_t payloadOffset, uint32_t size, std::string* error);
void EmbeddedImage_Reset();

int32_t EmbeddedImage_Count();
const EmbeddedImage* EmbeddedImage_At(int32_t index);
// The entry named exactly so, or with `contains` the first whose name
// contains the text; null when none.
TexturePageEntry* EmbeddedImage_Find(const char* name, bool contains);

// The program's embedded image table: a u32 count, then per image a u32
// size and a u32 offset from the table start. `EmbeddedTextures_Init`
// records it (false, keeping nothing, when it does not hold together);
// `Graphics_CreateEmbeddedTexture` makes a texture of image `index`
// (downscale allowed), null for an index past the count.
bool EmbeddedTextures_Init(const uint8_t* table, uint32_t size);
bool EmbeddedTextures_Contains(const void* address);
GraphicsTexture* Graphics_CreateEmbeddedTexture(int32_t index);
