// Sprites added and replaced from image files and web addresses.
//
// A file name is looked for in the save area first, then beside the game
// (through the save sandbox). A web address is fetched by the HTTP layer:
// the slot exists, empty, from the call on, and the image loaded event (60)
// tells the game how the fetch ended.
#include "runner/net/SpriteAdd.h"

#include <cstdlib>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/data/Sprite.h"
#include "runner/net/SpriteImageFetch.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/support/SaveSandbox.h"
#include <strings.h>

namespace {

constexpr uint32_t kSpritePathSize = 1024;

bool IsSpriteUrl(const char* name)
{
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

// The save area's file of that name, else the game folder's; false when
// neither has it.
bool ResolveImageName(const char* name, char (&path)[kSpritePathSize])
{
    if (File_ExistsSavePath(name) && ResolveSavePath(path, kSpritePathSize, name))
        return true;
    return File_ExistsReadPath(name) && ResolveReadPath(path, kSpritePathSize, name);
}

bool EndsWithNoCase(const char* text, const char* suffix)
{
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    return n >= m && strcasecmp(text + n - m, suffix) == 0;
}

}  // namespace

int32_t Sprite_AddFile(const char* name, int32_t frames, bool precise, bool removeBackground, bool smooth,
                       bool preload, int32_t xOrigin, int32_t yOrigin)
{
    if (name == nullptr)
        return -1;
    if (IsSpriteUrl(name)) {
        const int32_t index = Sprite_AppendSlot(false);
        SpriteImage_Fetch(name, index, frames, xOrigin, yOrigin,
                          SpriteImageOptions(precise, removeBackground, smooth, preload));
        Sprite_EnterName(index);
        return index;
    }
    char path[kSpritePathSize];
    if (!ResolveImageName(name, path))
        return -1;
    const int32_t index = Sprite_AppendSlot(false);
    CSprite* sprite = Sprite_Get(index);
    bool loaded;
    if (EndsWithNoCase(path, ".vxs")) {
        loaded = sprite->LoadVectorFile(path, xOrigin, yOrigin);
    } else {
        SpriteLoadOptions options{path,   frames,  precise, removeBackground, smooth,
                                  preload, xOrigin, yOrigin, !removeBackground};
        loaded = sprite->LoadFromFile(options);
    }
    if (!loaded) {
        Sprite_DropLastSlot();
        return -1;
    }
    Sprite_EnterName(index);
    return index;
}

bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool removeBackground,
                    bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin)
{
    if (index < 0 || index >= Sprite_Count() || name == nullptr)
        return false;
    if (IsSpriteUrl(name)) {
        Sprite_Fill(index);
        SpriteImage_Fetch(name, index, frames, xOrigin, yOrigin,
                          SpriteImageOptions(precise, removeBackground, smooth, preload));
        return false;
    }
    char path[kSpritePathSize];
    if (!ResolveImageName(name, path))
        return false;
    CSprite* sprite = Sprite_Fill(index);
    SpriteLoadOptions options{path, frames, precise, removeBackground, smooth, preload, xOrigin, yOrigin,
                              !removeBackground};
    const bool loaded = sprite->LoadFromFile(options);
    Sprite_EnterName(index);
    Sprite_RefreshInstances(index);
    return loaded;
}

void Sprite_RefreshInstances(int32_t index)
{
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    for (CInstanceList* list : {&room->active, &room->inactive}) {
        for (CInstance* instance = list->first; instance != nullptr; instance = instance->next) {
            if (instance->sprite_index != index)
                continue;
            instance->flags |= INSTANCE_BBOX_DIRTY;
            Collision_MarkDirty(instance);
        }
    }
}
