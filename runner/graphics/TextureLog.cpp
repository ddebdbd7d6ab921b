/*
 * Writes a texture's unpacked and flushed lines to the debug console, filtered by
 * TextureDebugLevel: a texture found in a group is logged from level 1 with the group's name, any
 * other only above level 1.
 */
#include "runner/graphics/TextureLog.h"

#include "runner/core/Console.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/TextureObject.h"

int32_t TextureDebugLevel = 0;

namespace {

// The log line of one texture, or nothing.
void LogLine(const GraphicsTexture* texture, const char* what)
{
    // Objects with no texture-table id are never logged.
    if (TextureDebugLevel == 0 || texture == nullptr || texture->tableId == -1)
        return;
    // Only the first group holding the id is named.
    const TextureGroup* group = TextureGroup_FindByTexture(texture->tableId);
    if (group != nullptr)
        DebugConsole->Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what,
                             group->name.c_str(), texture->tableId, texture->width, texture->height);
    else if (TextureDebugLevel > 1)
        DebugConsole->Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what,
                             texture->tableId, texture->width, texture->height);
}

}  // namespace

void Texture_LogUnpacked(const GraphicsTexture* texture)
{
    LogLine(texture, "unpacked");
}

void Texture_LogFlushed(const GraphicsTexture* texture)
{
    LogLine(texture, "flushed");
}
