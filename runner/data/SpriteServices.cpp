#include "runner/data/SpriteServices.h"

#include "runner/data/DataServices.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/InstanceHooks.h"

namespace {

int32_t FrameCount(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    return sprite != nullptr ? sprite->frameCount : -1;
}

bool IsSkeleton(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    return sprite != nullptr && sprite->kind == SpriteKind_Skeleton;
}

}  // namespace

void Sprite_InstallServices()
{
    InstanceHooks.Sprite_FrameCount = FrameCount;
    InstanceHooks.Sprite_IsSkeleton = IsSkeleton;
    DataServices.Sprite_InitTextures = Sprite_InitTextures;
}
