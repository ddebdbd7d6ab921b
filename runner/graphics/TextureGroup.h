#pragma once
// Texture groups (the TGIN chunk): named sets of textures, sprites,
// skeleton sprites, fonts and tilesets that scripts flush and prefetch
// together.
//
// The TGIN chunk: version (0 or 1), count, then count offsets to group
// records of six offsets: name, texture list, sprite list, skeleton-sprite
// list, font list, tileset list. Each list is a u32 count followed by that
// many u32 values (0 for an absent list). The texture list holds texture
// page numbers until `TextureGroup_MapTextures` turns them into ids.

#include <cstdint>
#include <string>
#include <vector>

struct TextureGroup {
    std::string name;
    std::vector<int32_t> textures;  // the chunk's pages, then the skeleton sprites' textures
    uint32_t chunkTextures = 0;     // how many of `textures` came from the chunk
    std::vector<int32_t> sprites;
    std::vector<int32_t> skeletonSprites;
    std::vector<int32_t> fonts;
    std::vector<int32_t> tilesets;
};

bool TextureGroup_Read(const uint8_t* image, uint32_t length, uint32_t payloadOffset, uint32_t size,
                       std::string* error);
void TextureGroup_Reset();

// Replaces each page number of the chunk's part of every texture list that
// names one of `pageCount` pages by that page's texture id.
void TextureGroup_MapPages(int32_t pageCount, int32_t (*pageTexture)(int32_t page));

int32_t TextureGroup_Count();
TextureGroup* TextureGroup_At(int32_t index);
TextureGroup* TextureGroup_Find(const char* name);
TextureGroup* TextureGroup_FindByTexture(int32_t textureId);
