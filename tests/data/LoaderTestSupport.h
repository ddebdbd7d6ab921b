// Shared helpers of the loader tests: a fixture that puts the loader and its
// neighbours back to a clean state and captures the consoles, a small
// stand-in for the variable-name tables, and byte helpers over data files.
#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/Script.h"
#include "runner/data/DataFile.h"
#include "runner/run/ChunkTable.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/TextureTable.h"
#include "runner/object/Object.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/room/RoomTable.h"
#include "runner/object/VariableNames.h"
#include "runner/startup/GameLoad.h"
#include "runner/core/MainState.h"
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

// The real variable-name tables, emptied, with the built-in variables "x"
// and "y" as built-ins 0 and 1.
inline bool NoGetter(CInstance*, int32_t, RValue*) { return false; }
inline void ResetVariableNames()
{
    Variable_ResetNames();
    Variable_BuiltIn_Clear();
    Variable_BuiltIn_Add("x", NoGetter, nullptr);
    Variable_BuiltIn_Add("y", NoGetter, nullptr);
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
        ResetVariableNames();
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
        // What the load built, freed as the shut-down frees it.
        Room_FreeAll();
        ObjectLists_Free();
        Object_FreeAll();
        Wad_Free();
        Wad_ClearLoadError();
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
    // The main console holds no more than the platform service's start
    // attempt (the sample game has an app id and no service library is
    // present; a later load in the same process only notes the earlier
    // attempt) and the object preparation's timing.
    void ExpectQuietMainConsole() const
    {
        EXPECT_THAT(MainText(),
                    ::testing::MatchesRegex("(steamfile:.*\nSteam_Init\nERROR: Failed to load libsteam_api\\.so error [0-9]+\n"
                                            "Failed LoadSteamLib\\(\\) call: Error loading libsteam_api\\.so\n"
                                            "SteamInit failed: Error loading libsteam_api\\.so\n|Steam already initialised\n)?"
                                            "(Collision Event time\\(microsecs\\)=[0-9]+\n)?"));
    }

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
