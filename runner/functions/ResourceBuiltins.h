#pragma once
// The resource built-ins: scripts query, make, change and delete the
// game's assets. `InitResourceFunctions` registers the families in their
// fixed order (some names only with one object model); each family lives
// in its own file.

void InitResourceFunctions();

void Resource_RegisterSpriteBuiltins();
void Resource_RegisterBackgroundBuiltins();
// Newer object model only.
void Resource_RegisterTextureBuiltins();
void Resource_RegisterSoundBuiltins();
void Resource_RegisterFontBuiltins();
void Resource_RegisterScriptBuiltins();
void Resource_RegisterPathBuiltins();
void Resource_RegisterTimeLineBuiltins();
void Resource_RegisterObjectBuiltins();
void Resource_RegisterRoomBuiltins();
void Resource_RegisterAssetBuiltins();
