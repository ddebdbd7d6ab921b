/*
 * Holds the table that picks a reader and a reset for each chunk tag in the second pass. The rows
 * are built once in a constant array and copied into a changeable table on first use, so
 * ChunkTable_Set can replace a row and ChunkTable_Restore can bring back the built rows. The file
 * also holds small adapters that fit the code lists, the scripts, the header and the objects to
 * the reader shape. A failing reader reports through Wad_Fail or Wad_FailText and answers false.
 */
#include "runner/run/ChunkTable.h"

#include <cstring>
#include <string>

#include "runner/core/Script.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/data/Background.h"
#include "runner/object/CodeChunks.h"
#include "runner/object/CodeIndexList.h"
#include "runner/data/FontTable.h"
#include "runner/data/GameHeader.h"
#include "runner/data/ShaderChunk.h"
#include "runner/script/ScriptAccessors.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/sound/SoundChunks.h"
#include "runner/data/Path.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TextureDataLink.h"
#include "runner/data/TexturePage.h"
#include "runner/object/TimeLine.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/Shader.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/net/ExtensionReader.h"
#include "runner/object/Object.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Language.h"
#include "runner/run/Options.h"

namespace {

// The same list reader serves GLOB and GMEN, each filling its own global list.
bool LoadGlobalInitCode(const WadChunk& chunk)
{
    return CodeIndexList_Read(chunk, &Wad_GlobalInitCode);
}

bool LoadGameEndCode(const WadChunk& chunk)
{
    return CodeIndexList_Read(chunk, &Wad_GameEndCode);
}

// A reset empties the list, so a second game read does not keep the first one's entries.
void ResetGlobalInitCode()
{
    Wad_GlobalInitCode = CodeIndexList{};
}

void ResetGameEndCode()
{
    Wad_GameEndCode = CodeIndexList{};
}

bool LoadScripts(const WadChunk& chunk)
{
    std::string error;
    if (!Script_Load(Wad_Image, Wad_Length, chunk.offset, chunk.size, &error))
        return Wad_Fail(chunk.tag, "%s", error.c_str());
    // Every script must name a code entry in [0, limit): with a limit of 10, an index of 10 or -1
    // fails the load.
    uint32_t limit = Code_IndexLimit();
    for (int32_t i = 0; i < Script_GetCount(); ++i) {
        const CScript* script = Script_GetByIndex(i);
        // Null script slots are passed over.
        if (script != nullptr && (script->codeIndex < 0 || uint32_t(script->codeIndex) >= limit))
            return Wad_Fail(chunk.tag, "script \"%s\" names code entry %d, beyond the %u code entries",
                            script->name != nullptr ? script->name : "", script->codeIndex, limit);
    }
    return true;
}

// The header, then the standard script objects it asks for: a game read
// before this one may have left its own.
bool LoadHeader(const WadChunk& chunk)
{
    if (!GEN8_Load(chunk))
        return false;
    // Objects left by an earlier game are forgotten before the standard ones are made, so the two
    // sets never mix.
    ScriptRuntime_ForgetObjects();
    if (GameHeader.scriptObjects)
        JS_CreateStandardObjects();
    return true;
}

bool LoadObjects(const WadChunk& chunk)
{
    ObjectLoadInputs inputs;
    // The bytecode version comes from the header, so the header chunk must already have been read.
    inputs.bytecodeVersion = GameHeader.bytecodeVersion;
    std::string error;
    if (!Object_Load(Wad_Image, Wad_Length, chunk.offset, chunk.size, inputs, &error))
        return Wad_FailText(error.c_str());
    return true;
}

// The second pass, in the order the readers are documented. Rows without a
// reader belong to subsystems that fill them in when they land.
const ChunkReaderRow kBuiltTable[] = {
    {"GEN8", LoadHeader, nullptr, false},
    {"GEN7", LoadHeader, nullptr, false},
    {"GENL", LoadHeader, nullptr, false},
    {"OPTN", Options_Load, nullptr, false},
    {"LANG", Language_Load, Language_Free, false},
    {"EXTN", Extension_Load, Extension_Unload, false},
    {"SOND", SoundChunks_LoadSounds, SoundChunks_Reset, false},
    {"AGRP", SoundChunks_LoadGroups, nullptr, false},
    {"SPRT", Sprite_Load, Sprite_Init, false},
    {"BGND", Background_Load, Background_Init, false},
    {"PATH", Path_Load, Path_Init, false},
    {"SCPT", LoadScripts, Script_Reset, false},
    {"GLOB", LoadGlobalInitCode, ResetGlobalInitCode, false},
    {"GMEN", LoadGameEndCode, ResetGameEndCode, false},
    {"SHDR", Shader_LoadChunk, Shader_FreeAll, false},
    {"FONT", Font_Load, Font_Init, false},
    {"TMLN", TimeLine_Load, TimeLine_Init, false},
    {"OBJT", LoadObjects, nullptr, false},
    {"ROOM", Room_Load, Room_ResetTables, false},
    {"TPAG", Texture_LoadPageEntries, Texture_ResetPageEntries, false},
    {"TGIN", TextureGroup_LoadChunk, TextureGroup_Reset, false},
    {"EMBI", EmbeddedImage_LoadChunk, EmbeddedImage_Reset, false},
    {"CODE", Code_ConvertChunk, nullptr, false},
    {"FUNC", FUNC_Load, nullptr, false},
    {"TXTR", Texture_Load, Texture_Reset, false},
    {"AUDO", SoundChunks_LoadData, nullptr, false},
    {"STRG", nullptr, nullptr, true},
    {"VARI", nullptr, nullptr, true},
    {"DAFL", nullptr, nullptr, true},
    {"HELP", nullptr, nullptr, true},
    {"RASP", nullptr, nullptr, true},
    {"PSPS", nullptr, nullptr, true},
    {"STAT", nullptr, nullptr, true},
};
// Both the built array and the changeable table have this many rows.
constexpr size_t kRowCount = sizeof kBuiltTable / sizeof kBuiltTable[0];

// The table that finding and setting work on; g_tableMade tells whether it has been filled from
// the built rows.
ChunkReaderRow g_table[kRowCount] = {};
bool g_tableMade = false;

// Fills the table on first use, so every entry point sees rows before changing or reading them.
ChunkReaderRow* Table()
{
    if (!g_tableMade) {
        for (size_t i = 0; i < kRowCount; ++i)
            g_table[i] = kBuiltTable[i];
        g_tableMade = true;
    }
    return g_table;
}

}  // namespace

ChunkReaderRow* ChunkTable_Find(const char* tag)
{
    ChunkReaderRow* table = Table();
    for (size_t i = 0; i < kRowCount; ++i)
        if (memcmp(table[i].tag, tag, 4) == 0)
            return &table[i];
    return nullptr;
}

bool ChunkTable_Set(const char* tag, ChunkReaderFn reader, ChunkResetFn reset)
{
    ChunkReaderRow* row = ChunkTable_Find(tag);
    if (row == nullptr)
        return false;
    // Both fields are replaced together; passing null for either clears it.
    row->reader = reader;
    row->reset = reset;
    return true;
}

void ChunkTable_ResetAll()
{
    ChunkReaderRow* table = Table();
    // Resets run in row order, and rows without one are skipped.
    for (size_t i = 0; i < kRowCount; ++i)
        if (table[i].reset != nullptr)
            table[i].reset();
}

void ChunkTable_Restore()
{
    // Clearing the flag makes Table copy the built rows again, which undoes every earlier Set.
    g_tableMade = false;
    Table();
}
