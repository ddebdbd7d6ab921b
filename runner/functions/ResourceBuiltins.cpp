#include "runner/functions/ResourceBuiltins.h"

void InitResourceFunctions()
{
    Resource_RegisterSpriteBuiltins();
    Resource_RegisterScriptBuiltins();
    Resource_RegisterPathBuiltins();
    Resource_RegisterTimeLineBuiltins();
    Resource_RegisterObjectBuiltins();
    Resource_RegisterRoomBuiltins();
    Resource_RegisterAssetBuiltins();
}
