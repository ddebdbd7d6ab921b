/*
 * Turns an asset name into an index by asking each asset kind's own lookup in the order of the
 * AssetLookupKind enum, then falling back to the code constants. Asset_GetIndex puts the real -1
 * into the value before it searches anything, so the value already holds -1 on every false return.
 */
#include "runner/functions/AssetLookup.h"

#include "runner/core/Constants.h"
#include "runner/core/GCContext.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/data/FontTable.h"
#include "runner/data/Path.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/TimeLine.h"
#include "runner/graphics/Shader.h"
#include "runner/object/Object.h"
#include "runner/room/RoomTable.h"
#include "runner/sound/Sound.h"

int32_t Asset_FindOfKind(AssetLookupKind kind, const char* name)
{
    // A value outside the enum, or ASSET_LOOKUP_KIND_COUNT itself, matches no lookup and falls
    // through to -1.
    switch (kind) {
    case ASSET_LOOKUP_SPRITE: return Sprite_FindByName(name);
    case ASSET_LOOKUP_LEGACY_SOUND: return Sound_Find(name);
    case ASSET_LOOKUP_OBJECT: return Object_FindByName(name);
    case ASSET_LOOKUP_AUDIO_SOUND: return Audio_Find(name);
    case ASSET_LOOKUP_BACKGROUND: return Background_FindByName(name);
    case ASSET_LOOKUP_PATH: return Path_FindByName(name);
    case ASSET_LOOKUP_FONT: return Font_FindByName(name);
    case ASSET_LOOKUP_TIMELINE: return TimeLine_FindByName(name);
    case ASSET_LOOKUP_SCRIPT: return Script_Find(name);
    case ASSET_LOOKUP_ROOM: return Room_FindByName(name);
    case ASSET_LOOKUP_SHADER: return Shader_FindByName(name);
    case ASSET_LOOKUP_KIND_COUNT: break;
    }
    return -1;
}

bool Asset_GetIndex(const char* name, RValue* value)
{
    Value_Release(value);
    value->kind = VALUE_NUMBER;
    value->val = -1.0;
    if (name == nullptr)
        return false;
    // The first kind whose lookup gives an index of 0 or more wins. A name that is both a sprite
    // and an object gives the sprite's index, because sprites are asked first.
    for (int32_t kind = 0; kind < ASSET_LOOKUP_KIND_COUNT; ++kind) {
        const int32_t index = Asset_FindOfKind(static_cast<AssetLookupKind>(kind), name);
        if (index >= 0) {
            value->val = index;
            return true;
        }
    }
    // Constants are asked only when no asset kind knows the name. A found constant replaces the -1
    // wholesale, kind included, so the result need not be a number.
    const RValue* constant = Code_Constant_FindExact(name);
    if (constant == nullptr)
        return false;
    GCContextScope owner(nullptr);
    *value = *constant;
    return true;
}
