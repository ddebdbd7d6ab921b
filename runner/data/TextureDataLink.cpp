/*
 * Ties texture objects to the data file's load: page textures get a mark and their record's extra
 * word, texture rectangles are read back into memory-manager blocks, the EMBI and TGIN readers
 * turn their error text into the load error, and texture groups get their pages mapped to texture
 * ids.
 */
#include "runner/data/TextureDataLink.h"

#include "runner/core/MemoryManager.h"
#include "runner/data/Skeleton.h"
#include "runner/data/TexturePage.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/TextureDevice.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"

#include <string>

void Texture_SetPageExtra(int32_t id, uint32_t extra)
{
    if (GraphicsTexture* t = Texture_GetObject(id)) {
        t->flags |= TextureFlag_MipMarked;
        t->pageExtra = extra;
    }
}

uint8_t* Texture_GrabRect(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    GraphicsTexture* t = Texture_GetObject(id);
    // The size is checked in 64 bits so the 32-bit product below cannot wrap: 40000 x 30000 x 4 =
    // 4.8e9 is refused.
    if (t == nullptr || width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) * 4 > UINT32_MAX ||
        !TextureDevice_Available())
        return nullptr;
    Graphics_PrepareTexture(t, true, -1);
    auto* out = static_cast<uint8_t*>(
        MemoryManager_Alloc(uint32_t(width) * uint32_t(height) * 4, __FILE__, __LINE__, true));
    // A failed read frees the block, so the caller never gets half-filled pixels; a failed
    // allocation returns null as it is.
    if (out != nullptr && !TextureDevice_ReadRect(t, x, y, width, height, out)) {
        MemoryManager_Free(out);
        return nullptr;
    }
    return out;
}

bool EmbeddedImage_LoadChunk(const WadChunk& chunk)
{
    std::string error;
    // The reader's text is passed as the argument of "%s", so a '%' in it is printed rather than
    // read as a format.
    if (!EmbeddedImage_Read(Wad_Image, Wad_Length, chunk.offset, chunk.size, &error))
        return Wad_Fail(chunk.tag, "%s", error.c_str());
    return true;
}

bool TextureGroup_LoadChunk(const WadChunk& chunk)
{
    std::string error;
    if (!TextureGroup_Read(Wad_Image, Wad_Length, chunk.offset, chunk.size, &error))
        return Wad_Fail(chunk.tag, "%s", error.c_str());
    // A skeleton sprite's textures follow the chunk's pages in its groups.
    for (int32_t i = 0; i < TextureGroup_Count(); ++i) {
        TextureGroup* group = TextureGroup_At(i);
        for (int32_t sprite : group->skeletonSprites)
            Skeleton_GetTextures(sprite, &group->textures);
    }
    return true;
}

void TextureGroup_MapTextures() { TextureGroup_MapPages(Texture_PageCount(), Texture_PageTextureId); }

