#include "runner/startup/GameLoad.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/DataFile.h"
#include "runner/graphics/PageDecode.h"
#include "runner/run/ChunkTable.h"
#include "runner/object/CodeChunks.h"
#include "runner/data/Path.h"
#include "runner/data/TexturePage.h"
#include "runner/object/TimeLine.h"
#include "runner/object/GlobalObject.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableNames.h"
#include "runner/platform/ErrorDialog.h"
#include "runner/platform/MessageBox.h"
#include "runner/room/CameraManager.h"
#include "runner/run/Options.h"
#include "runner/startup/Startup.h"
#include "runner/run/VirtualKeys.h"
#include "runner/script/ScriptAccessors.h"
#include "runner/data/DebugInfoFile.h"
#include "runner/net/Extensions.h"
#include "runner/data/GameHeader.h"
#include "runner/run/OptionsIni.h"
#include "runner/data/WadImage.h"
#include "runner/room/CommandRoom.h"
#include "runner/core/MainState.h"
#include "runner/vm/VMVerify.h"
#include "runner/support/FileSystem.h"
#include "runner/support/IniFile.h"

namespace {

uint8_t* g_ownImage = nullptr;  // the image this module read and frees
CompiledCodeLink* g_ownLink = nullptr;

constexpr char kDefaultGameFile[] = "data.win";
// Offsets in a game file are u32: no file of 4 GB or more can be one.
constexpr uint64_t kGameFileLimit = UINT32_MAX - 1;
// Debug information is a side table of the code: a file far larger than
// any game's is not read at all.
constexpr uint64_t kDebugFileLimit = 256ull << 20;

bool IsHeader(const char* tag)
{
    return memcmp(tag, "GEN8", 4) == 0 || memcmp(tag, "GEN7", 4) == 0 || memcmp(tag, "GENL", 4) == 0;
}

std::string ProgramFolder()
{
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    buffer[length] = 0;
    std::string folder = Wad_FolderOf(buffer);
    return folder.empty() ? "/" : folder;
}

// The file named by "-game" as given, else data.win in the program's
// folder. The save area is never searched: a game file placed there by
// anything the game writes must not be picked up.
std::string ChooseGamePath(const char* gameFile)
{
    if (gameFile != nullptr && gameFile[0] != 0)
        return gameFile;
    return ProgramFolder() + "/" + kDefaultGameFile;
}

// The compiled game's link, unless another is in use already (one a test
// installed stays). A link that binds no routine and carries no data is no
// compiled game: whatever link is in use stays.
void InstallLink()
{
    if (CodeLink_Current != nullptr && CodeLink_Current != g_ownLink)
        return;
    auto* link = new CompiledCodeLink{};
    CompiledCode_FillLink(link);
    if (link->functions == nullptr && link->gameData == nullptr) {
        delete link;
        return;
    }
    delete g_ownLink;
    g_ownLink = link;
    CodeLink_Current = g_ownLink;
}

void ReadOptionsIni(const std::string& gamePath)
{
    std::string iniPath = Wad_IniPathFor(gamePath.c_str());
    if (iniPath.empty())
        return;
    DebugConsole->Output("Checking if INIFile exists at %s\n", iniPath.c_str());
    struct stat info;
    if (stat(iniPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    DebugConsole->Output("INIFile %s Exists, loading....\n", iniPath.c_str());
    const CIniFile* ini = IniFile_LoadOptions(iniPath.c_str(), Run_LaunchedByGame);
    IO_LoadVirtualKeys(*ini);
    Options_ReadIni(*ini);
}

void ReadDebugFile(const std::string& gamePath)
{
    std::string path = Wad_DebugPathFor(gamePath.c_str());
    uint32_t size = 0;
    std::string why;
    uint8_t* file = Wad_ReadContainer(path.c_str(), kDebugFileLimit, &size, &why);
    if (file != nullptr)
        DebugInfo_Scan(file, size);
    else if (!why.empty())
        MainConsole->Output("The debug file %s is not used: %s\n", path.c_str(), why.c_str());
}

// Reads the image from the link or from the file; false (load error set)
// when there is none.
bool ReadImage(const std::string& path)
{
    DebugConsole->Output("Reading File %s\n", path.c_str());
    uint32_t size = 0;
    uint8_t* image = nullptr;
    const CompiledCodeLink* link = CodeLink_Current;
    if (link != nullptr && link->gameData != nullptr) {
        // Readers patch the image in place, so the program's copy is not used
        // as it stands.
        image = static_cast<uint8_t*>(MemoryManager_Alloc(link->gameDataSize + 1, __FILE__, __LINE__, true));
        if (image != nullptr)
            memcpy(image, link->gameData, link->gameDataSize);
        size = link->gameDataSize;
    } else {
        std::string why;
        image = Wad_ReadContainer(path.c_str(), kGameFileLimit, &size, &why);
        if (image == nullptr && !why.empty()) {
            MainConsole->Output("FAILED to load File %s\n", path.c_str());
            return Wad_Fail("FORM", "%s", why.c_str());
        }
    }
    if (image == nullptr) {
        MainConsole->Output("FAILED to load File %s\n", path.c_str());
        std::string text = "Unable to find game!!: " + path;
        return Wad_FailText(text.c_str());
    }
    DebugConsole->Output("Loaded File %s(%d)\n", path.c_str(), int32_t(size));
    if (size >= 4 && (memcmp(image, "FORM", 4) == 0 || memcmp(image, "MROF", 4) == 0))
        DebugConsole->Output("IFF wad found\n");
    if (Wad_Image == g_ownImage)
        Wad_Image = nullptr;
    MemoryManager_Free(g_ownImage);
    g_ownImage = image;
    Wad_Image = image;
    Wad_Length = size;
    return true;
}

struct PrescanState {
    bool headerSeen = false;
    bool builtinsRegistered = false;
};

bool ReadStringTable(const WadChunk& chunk)
{
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its string offsets do not fit its %u bytes", chunk.size);
    Wad_StringCount = Wad_U32At(chunk.payload);
    Wad_StringOffsets = chunk.payload + 4;
    return true;
}

bool PrescanHeader(const WadChunk& chunk, PrescanState* state)
{
    DebugConsole->Output("Get Header Information\n");
    if (!GEN8_ReadStartup(chunk))
        return false;
    state->headerSeen = true;
    Variable_ConfigureNames(GameHeader.bytecode15, GameHeader.scriptObjects);
    DebugConsole->Output("InitKWLFunctions\n");
    // The registry is filled once; a second header chunk would only repeat
    // every registration.
    if (!state->builtinsRegistered)
        InitKWLFunctions();
    state->builtinsRegistered = true;
    return true;
}

bool PrescanVisit(const WadChunk& chunk, void* context)
{
    PrescanState* state = static_cast<PrescanState*>(context);
    if (chunk.size == 0)
        return true;
    if (IsHeader(chunk.tag))
        return PrescanHeader(chunk, state);
    if (!state->headerSeen)
        return Wad_Fail(chunk.tag, "the chunk comes before the game info header");
    if (memcmp(chunk.tag, "CODE", 4) == 0) {
        DebugConsole->Output("Code_Load()\n");
        CodeChunks.seen = true;
        return Code_Load(chunk);
    }
    if (memcmp(chunk.tag, "STRG", 4) == 0) {
        DebugConsole->Output("ID_STRG\n");
        return ReadStringTable(chunk);
    }
    if (memcmp(chunk.tag, "TXTR", 4) == 0) {
        Texture_PrefetchPages(chunk);
        return true;
    }
    if (memcmp(chunk.tag, "VARI", 4) == 0) {
        DebugConsole->Output("VARI_Load()\n");
        VARI_Load(chunk);
        return !Wad_LoadFailed();
    }
    return true;
}

bool LocateCode(const WadChunk& chunk, void*)
{
    if (memcmp(chunk.tag, "CODE", 4) == 0) {
        CodeChunks.spanOffset = chunk.offset;
        CodeChunks.spanSize = chunk.size;
    }
    return true;
}

// The link's variable references, counted up to their terminating null.
uint32_t LinkVariableCount(const CompiledCodeLink& link)
{
    uint32_t count = 0;
    if (link.variables != nullptr)
        while (link.variables[count] != nullptr)
            ++count;
    return count;
}

void DefineLinkVariables(const CompiledCodeLink& link, int32_t globalCount, int32_t instanceCount)
{
    Variable_InitTables(globalCount, instanceCount, 0);
    uint32_t listed = LinkVariableCount(link);
    for (uint32_t i = 0; i < listed; ++i) {
        CodeVariableRef* ref = link.variables[i];
        if (int64_t(i) < instanceCount)
            Variable_DefineName(ref->name, VARIABLE_SCOPE_INSTANCE, int32_t(i));
        if (int64_t(i) < globalCount)
            Variable_AddGlobalName(ref->name);
        if (ref->id == -1)
            ref->id = Variable_BuiltIn_Find(ref->name);
    }
}

void ResolveLinkReferences(const CompiledCodeLink& link)
{
    uint32_t listed = LinkVariableCount(link);
    for (uint32_t i = 0; i < listed; ++i)
        link.variables[i]->id = Variable_FindOrAddName(link.variables[i]->name);
    CodeLink_ResolveBuiltins(link);
}

void InitialiseEverything()
{
    DebugConsole->Output("initialise everything!\n");
    ChunkTable_ResetAll();
    Options_Defaults();
    if (GameHeader.newObjectModel)
        Camera_ResetAll();
}

void MakeGlobalObject()
{
    int32_t globalCount = CodeChunks.globalCount;
    int32_t instanceCount = CodeChunks.instanceCount;
    const CompiledCodeLink* link = CodeLink_Current;
    if (link != nullptr) {
        if (link->globalVariableCount >= 1)
            globalCount = link->globalVariableCount;
        if (link->instanceVariableCount >= 1)
            instanceCount = link->instanceVariableCount;
        DefineLinkVariables(*link, globalCount, instanceCount);
    }
    GlobalObject_Free(Wad_GlobalObject);
    Wad_GlobalObject = GlobalObject_Create(std::max(globalCount, instanceCount), GameHeader.scriptObjects);
    Extension_GlobalObjectCallback(Wad_GlobalObject);
}

struct ProcessState {
    bool result = true;
};

bool ProcessVisit(const WadChunk& chunk, void* context)
{
    ProcessState* state = static_cast<ProcessState*>(context);
    DebugConsole->Output("Process Chunk: %s   %d\n", chunk.tag, int32_t(chunk.size));
    MemoryManager_BeginLabel(chunk.tag);
    if (chunk.size == 0)
        return true;
    const ChunkReaderRow* row = ChunkTable_Find(chunk.tag);
    if (row == nullptr) {
        MainConsole->Output("unknown Chunk %s:%d\n", chunk.tag, int32_t(chunk.tagValue));
        state->result = false;
        return true;
    }
    if (row->ignored)
        return true;
    if (row->reader == nullptr) {
        DebugConsole->Output("Chunk %s skipped: nothing in this build reads it\n", chunk.tag);
        return true;
    }
    if (row->reader(chunk))
        return true;
    // A reader that gives up without saying why still ends the load.
    if (!Wad_LoadFailed())
        Wad_Fail(chunk.tag, "the chunk could not be read");
    return false;
}

}  // namespace

bool RunnerLoadGame(const char* gameFile)
{
    Wad_ClearLoadError();
    DebugConsole->Output("RunnerLoadGame: %s\n", gameFile != nullptr ? gameFile : "");
    InstallLink();
    std::string path = ChooseGamePath(gameFile);
    const CompiledCodeLink* link = CodeLink_Current;
    if (link != nullptr && link->gameData != nullptr)
        path = ProgramFolder();
    DebugConsole->Output("RunnerLoadGame() - %s\n", path.c_str());
    Wad_SetGameFile(path);
    DebugConsole->Output("VXG Game launching. Game file: %s\n", path.c_str());
    ReadOptionsIni(path);
    ReadDebugFile(path);
    if (!ReadImage(path))
        return false;
    Wad_KeepFirstGameFile(path);
    return true;
}

bool Wad_PrescanChunks(uint8_t* image, uint32_t length)
{
    Wad_Image = image;
    Wad_Length = length;
    CompiledCodeMode = true;
    if (!Wad_CheckContainer(image, length))
        return false;
    CodeChunks.spanOffset = CodeChunks.spanSize = 0;
    Wad_ForEachChunk(image, length, LocateCode, nullptr);
    PrescanState state;
    if (!Wad_ForEachChunk(image, length, PrescanVisit, &state))
        return false;
    if (!state.headerSeen)
        return Wad_Fail("GEN8", "the file has no game info header");
    return true;
}

bool Wad_ProcessChunks(uint8_t* image, uint32_t length)
{
    InitialiseEverything();
    MakeGlobalObject();
    if (image == nullptr)
        return false;
    if (!Wad_CheckContainer(image, length))
        return false;
    // Byte-code uses are confined to this image's code chunk, whatever an
    // earlier first pass saw.
    CodeChunks.spanOffset = CodeChunks.spanSize = 0;
    Wad_ForEachChunk(image, length, LocateCode, nullptr);
    ProcessState state;
    if (!Wad_ForEachChunk(image, length, ProcessVisit, &state))
        return false;
    if (GameHeader.scriptObjects)
        JS_CreateResourceObject();
    if (CodeLink_Current != nullptr)
        ResolveLinkReferences(*CodeLink_Current);
    // Byte code is checked once every name it uses is resolved.
    if (!CompiledCodeMode && !VM_VerifyCodeChunk())
        return false;
    return state.result;
}

bool LoadGameData()
{
    DebugConsole->Output("LoadGameData()\n");
    return Wad_ProcessChunks(Wad_Image, Wad_Length);
}

void Wad_ReportLoadFailure()
{
    const char* text = Wad_LoadFailed() ? Wad_LoadError() : "The game file could not be loaded";
    MainConsole->Output("%s\n", text);
    // The console has the text already; a box is shown only where one can be.
    if (ErrorDialog_CanShow())
        ShowMessageBox(text);
    if (Run_LaunchedByGame) {
        Command_EndGame();
        return;
    }
    // The run never starts: the pass goes on through the normal shut-down,
    // which frees whatever the load had built, and the process ends with
    // this code.
    Run_ExitCode = 1;
}

void Wad_Free()
{
    Path_FreeAll();
    TimeLine_FreeAll();
    GlobalObject_Free(Wad_GlobalObject);
    Wad_GlobalObject = nullptr;
    // Decodes of a file whose load never reached its pages.
    PageDecode_DropPrefetched();
    MemoryManager_Free(g_ownImage);
    g_ownImage = nullptr;
    Wad_Image = nullptr;
    Wad_Length = 0;
    if (g_ownLink != nullptr && CodeLink_Current == g_ownLink)
        CodeLink_Current = nullptr;
    delete g_ownLink;
    g_ownLink = nullptr;
    DebugInfo_Free();
    GameHeader_Reset();
    CodeChunks_Reset();
    ChunkTable_ResetAll();
    Wad_StringCount = 0;
    Wad_StringOffsets = nullptr;
    Wad_GlobalObject = nullptr;
}

