#include "runner/functions/ResourceBuiltins.h"

#include "runner/data/GameHeader.h"

void InitResourceFunctions()
{
    Resource_RegisterSpriteBuiltins();
    Resource_RegisterBackgroundBuiltins();
    if (Game_NewObjectModel())
        Resource_RegisterTextureBuiltins();
    Resource_RegisterSoundBuiltins();
    // ---- the font family registers here, between the legacy sounds and
    // the scripts ----
    Resource_RegisterScriptBuiltins();
    Resource_RegisterPathBuiltins();
    Resource_RegisterTimeLineBuiltins();
    Resource_RegisterObjectBuiltins();
    Resource_RegisterRoomBuiltins();
    Resource_RegisterAssetBuiltins();
}
