/*
 * Resolves a sprite-frame or background texture reference to its texture object. A value inside
 * the table's index range is used as a texture id; any other value except -1 is looked up as a
 * page-entry handle whose texturePage gives the id.
 */
#include "runner/graphics/TextureReference.h"

#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/graphics/TextureTable.h"

GraphicsTexture* TextureReference_Resolve(int32_t reference)
{
    if (reference == -1)
        return nullptr;
    int32_t id = reference;
    if (reference < 0 || reference >= Texture_Count()) {
        const TexturePageEntry* entry = TexturePage_FromHandle(reference);
        if (entry == nullptr)
            return nullptr;
        id = entry->texturePage;
    }
    const TextureEntry* entry = Texture_GetEntry(id);
    return entry != nullptr ? entry->texture : nullptr;
}
