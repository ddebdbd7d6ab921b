// Shared helpers of the loader tests: a fixture that puts the loader and its
// neighbours back to a clean state and captures the consoles, a small
// stand-in for the variable-name tables, and byte helpers over data files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/Script.h"
#include "runner/data/ChunkTable.h"
#include "runner/data/DataFile.h"
#include "runner/data/DataServices.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/TextureTable.h"
#include "runner/run/MainState.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace loader_test {

inline uint32_t U32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | bytes.at(at + i);
    return v;
}

inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = uint8_t(v >> (8 * i));
}

struct ChunkPlace {
    uint32_t payload = 0;  // file offset of the payload
    uint32_t size = 0;
};

// The first chunk with `tag`, found by walking the container.
inline ChunkPlace FindChunk(const std::vector<uint8_t>& bytes, const char* tag)
{
    for (size_t at = 8; at + 8 <= bytes.size(); at += 8 + U32(bytes, at + 4))
        if (memcmp(bytes.data() + at, tag, 4) == 0)
            return {uint32_t(at + 8), U32(bytes, at + 4)};
    ADD_FAILURE() << "no chunk " << tag;
    return {};
}

// Appends a chunk and keeps the FORM size right.
inline void AppendChunk(std::vector<uint8_t>& bytes, const char* tag, const std::vector<uint8_t>& payload)
{
    bytes.insert(bytes.end(), tag, tag + 4);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(payload.size() >> (8 * i)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    PutU32(bytes, 4, uint32_t(bytes.size() - 8));
}

// The file offset of code entry `index`'s byte code (version 15 and later).
inline uint32_t ByteCodeOffset(const std::vector<uint8_t>& bytes, uint32_t index)
{
    ChunkPlace code = FindChunk(bytes, "CODE");
    uint32_t record = U32(bytes, code.payload + 4 + 4 * index);
    return record + 12 + U32(bytes, record + 12);
}

// `count` instructions of 8 bytes: a push of an int operand (four bytes)
// whose top bits are `operandTop`; valid byte code whatever the loader
// writes into the operand.
inline std::vector<uint8_t> Instructions(int count, uint32_t operandTop = 0)
{
    std::vector<uint8_t> code(size_t(count) * 8);
    for (int i = 0; i < count; ++i) {
        PutU32(code, size_t(i) * 8, 0xC0020000);
        PutU32(code, size_t(i) * 8 + 4, operandTop);
    }
    return code;
}

// A stand-in for the variable-name tables with their documented answers:
// scopes -1 and -5 define slot + 100000, -6 looks the name up; the flat
// list numbers names from 100000 in the order first asked; the names in
// `builtIns` are built-in variables 0, 1, ...
struct VariableNamesDouble {
    struct Define {
        std::string name;
        int32_t scope;
        int32_t slot;
    };
    static inline std::vector<Define> defines;
    static inline std::vector<std::string> flat;
    static inline std::vector<std::string> globals;
    static inline std::vector<std::string> builtIns = {"x", "y"};
    static inline int32_t initCalls = 0;
    static inline int32_t initGlobal = -1;
    static inline int32_t initInstance = -1;

    static void Install()
    {
        defines.clear();
        flat.clear();
        globals.clear();
        initCalls = 0;
        initGlobal = initInstance = -1;
        DataServices.Variable_InitTables = [](int32_t g, int32_t i, int32_t) {
            ++initCalls;
            initGlobal = g;
            initInstance = i;
        };
        DataServices.Variable_DefineName = DefineName;
        DataServices.Variable_FindOrAddName = FindOrAddName;
        DataServices.Variable_BuiltIn_Find = BuiltInFind;
        DataServices.Variable_AddGlobalName = [](const char* name) { globals.push_back(name); };
    }

    static int32_t BuiltInFind(const char* name)
    {
        for (size_t i = 0; i < builtIns.size(); ++i)
            if (builtIns[i] == name)
                return int32_t(i);
        return -1;
    }

    static int32_t DefineName(const char* name, int32_t scope, int32_t slot)
    {
        if (scope == -6) {
            for (const Define& d : defines)
                if (d.name == name)
                    return d.slot + 100000;
            return BuiltInFind(name);
        }
        defines.push_back({name, scope, slot});
        return slot + 100000;
    }

    static int32_t FindOrAddName(const char* name)
    {
        int32_t builtIn = BuiltInFind(name);
        if (builtIn >= 0)
            return builtIn;
        for (size_t i = 0; i < flat.size(); ++i)
            if (flat[i] == name)
                return int32_t(100000 + i);
        flat.push_back(name);
        return int32_t(100000 + flat.size() - 1);
    }
};

inline void NoBuiltin(RValue&, CInstance*, CInstance*, int, RValue*) {}

// The built-ins the test files call, registered by the first pass.
inline void RegisterTestBuiltins()
{
    Function_Register("draw_self", NoBuiltin, 0);
    Function_Register("show_debug_message", NoBuiltin, 1);
    Function_Register("instance_create", NoBuiltin, 3);
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        savedMain_ = MainConsole;
        savedDebug_ = DebugConsole;
        main_ = new TErrStreamConsole();
        debug_ = new TErrStreamConsole();
        MainConsole = main_;
        DebugConsole = debug_;
        Fresh();
    }

    // Back to a clean loader with the test services installed.
    void Fresh()
    {
        Clean();
        DataServices.InitKWLFunctions = RegisterTestBuiltins;
        VariableNamesDouble::Install();
    }

    void TearDown() override
    {
        Clean();
        MainConsole = savedMain_;
        DebugConsole = savedDebug_;
        delete main_;
        delete debug_;
    }

    static void Clean()
    {
        // The load makes a texture of every page.
        Texture_FreeAll();
        Wad_Free();
        Wad_ClearLoadError();
        DataServices_Reset();
        ChunkTable_Restore();
        Function_ClearTable();
        Script_Reset();
        CodeLink_Current = nullptr;
        Run_ExitCode = 0;
    }

    // Both passes over a copy of `bytes`, kept in `image_`.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        image_ = bytes;
        if (!Wad_PrescanChunks(image_.data(), uint32_t(image_.size())))
            return false;
        return LoadGameData();
    }

    std::string MainText() const { return main_->Text(); }
    std::string DebugText() const { return debug_->Text(); }

    std::vector<uint8_t> image_;
    TErrStreamConsole* main_ = nullptr;
    TErrStreamConsole* debug_ = nullptr;
    tagIConsole* savedMain_ = nullptr;
    tagIConsole* savedDebug_ = nullptr;
};

// A small game: two code entries with byte code, a script, global and
// game-end code, a function and two variables used across both entries,
// three rooms in the order.
inline datafile::DataFileDesc SampleDesc()
{
    datafile::DataFileDesc desc;
    desc.header.gameName = "sample";
    desc.header.configName = "Cfg";
    desc.header.projectName = "proj";
    desc.header.displayName = "Sample Game";
    desc.header.gameId = 77;
    desc.header.lastInstanceId = 100500;
    desc.header.lastTileId = 10000020;
    desc.header.windowWidth = 640;
    desc.header.windowHeight = 480;
    desc.header.infoFlags = 0x1011;
    desc.header.optionLow = 0x4;
    desc.header.optionHigh = 0x2000000;
    desc.header.steamAppId = 480;
    desc.header.roomOrder = {2, 0, 1};
    desc.header.gameSpeed = 30.0f;
    desc.code = {{.name = "kwl_Script_a", .byteCode = Instructions(4, 0xA0000000)},
                 {.name = "kwl_GlobalScript_0", .byteCode = Instructions(2, 0x50000000)}};
    desc.scripts = {datafile::ScriptDesc{"a", 0}};
    desc.globalScripts = {1};
    desc.gameEndScripts = {0};
    desc.functions = {{"show_debug_message", {{0, 0}, {1, 0}, {0, 16}}}};
    desc.globalVariableCount = 1;
    desc.instanceVariableCount = 1;
    desc.variables = {{"hp", -1, 0, {{1, 8}, {0, 8}}}, {"score", -5, 0, {{0, 24}}}};
    return desc;
}

// The sample as a game compiled into the program ships it: code entries
// without byte code, and so without uses.
inline datafile::DataFileDesc CompiledSampleDesc()
{
    datafile::DataFileDesc desc = SampleDesc();
    for (datafile::CodeDesc& code : desc.code)
        code.byteCode.clear();
    for (datafile::FunctionDesc& function : desc.functions)
        function.uses.clear();
    for (datafile::VariableDesc& variable : desc.variables)
        variable.uses.clear();
    return desc;
}

}  // namespace loader_test
