/*
 * Registers every resource family in one fixed order, sprites first and assets last; the texture
 * family is registered only when `Game_NewObjectModel` reports the newer object model.
 */
#include "runner/functions/ResourceBuiltins.h"

#include "runner/data/GameHeader.h"

void InitResourceFunctions()
{
    Resource_RegisterSpriteBuiltins();
    Resource_RegisterBackgroundBuiltins();
    if (Game_NewObjectModel())
        Resource_RegisterTextureBuiltins();
    Resource_RegisterSoundBuiltins();
    Resource_RegisterFontBuiltins();
    Resource_RegisterScriptBuiltins();
    Resource_RegisterPathBuiltins();
    Resource_RegisterTimeLineBuiltins();
    Resource_RegisterObjectBuiltins();
    Resource_RegisterRoomBuiltins();
    Resource_RegisterAssetBuiltins();
}
