/*
 * Points the data services' texture step at the sprite table's Sprite_InitTextures.
 */
#include "runner/data/SpriteServices.h"

#include "runner/data/DataServices.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"

void Sprite_InstallServices()
{
    DataServices.Sprite_InitTextures = Sprite_InitTextures;
}
