#pragma once
// The services and chunk readers a loaded game needs, as the loader target
// and the seed writer both install them: builtins and variable tables that
// answer without keeping names, and the readers of rooms (with layers),
// objects, options, languages, embedded images and texture groups that the
// other subsystems register when the game starts.
#include <cstdint>
#include <cstring>
#include <string>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/data/ChunkTable.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/object/Object.h"
#include "runner/room/CameraManager.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Options.h"

namespace fuzz {

inline void NoBuiltin(RValue&, CInstance*, CInstance*, int, RValue*) {}

inline void RegisterBuiltins()
{
    Function_Register("draw_self", NoBuiltin, 0);
    Function_Register("show_debug_message", NoBuiltin, 1);
}

// The variable-name tables' documented answers, without keeping names:
// defined names get slot + 100000, looked-up and flat names fixed ids.
inline int32_t DefineName(const char* name, int32_t scope, int32_t slot)
{
    if (scope == -6)
        return strcmp(name, "x") == 0 ? 0 : -1;
    return slot + 100000;
}

inline int32_t FindOrAddName(const char* name)
{
    return name[0] == 0 ? -1 : 100000 + int32_t(strlen(name));
}

inline bool ReadObjects(const WadChunk& chunk)
{
    ObjectLoadInputs inputs;
    inputs.bytecodeVersion = GameHeader.bytecodeVersion;
    std::string error;
    if (!Object_Load(Wad_Image, Wad_Length, chunk.offset, chunk.size, inputs, &error))
        return Wad_FailText(error.c_str());
    return true;
}

inline void InstallGameServices()
{
    Room_InstallHooks();
    Options_InstallServices();
    ChunkTable_Set("OBJT", ReadObjects, nullptr);
    ChunkTable_Set("EMBI", EmbeddedImage_LoadChunk, EmbeddedImage_Reset);
    ChunkTable_Set("TGIN", TextureGroup_LoadChunk, TextureGroup_Reset);
}

}  // namespace fuzz
