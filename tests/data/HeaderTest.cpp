// The game info header: fields by byte-code version, the option bits, the
// window flags and what the header switches on elsewhere.
#include <gmock/gmock.h>

#include <string>

#include "runner/object/GarbageCollector.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableNames.h"
#include "runner/run/CommandLine.h"
#include "runner/core/GameSpeed.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;

namespace {

TEST_F(LoaderTest, RoomOrderIsReadWhereEachVersionKeepsIt)
{
    for (uint8_t version : {8, 9, 10, 11, 12, 13, 14, 17}) {
        datafile::DataFileDesc desc;
        desc.header.bytecodeVersion = version;
        desc.header.roomOrder = {5, 6};
        ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << int(version) << ": " << Wad_LoadError();
        EXPECT_EQ(GameHeader.roomOrder, (std::vector<int32_t>{5, 6})) << int(version);
        EXPECT_EQ(GameHeader.bytecode15, version >= 15) << int(version);
        Fresh();
    }
}

TEST_F(LoaderTest, OptionBitsFollowTheVersionAndTheSignOfTheLowWord)
{
    struct {
        uint8_t version;
        uint32_t low;
        uint32_t high;
        uint64_t expected;
    } const cases[] = {
        {17, 0x4, 0x2000000, 0x0200000000000004ull},
        {17, 0x80000004, 0, 0xFFFFFFFF80000004ull},  // bit 31 fills the upper word
        {11, 0x4, 0, ~0ull},                          // before 12: every bit set
    };
    for (const auto& c : cases) {
        datafile::DataFileDesc desc;
        desc.header.bytecodeVersion = c.version;
        desc.header.optionLow = c.low;
        desc.header.optionHigh = c.high;
        ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
        EXPECT_EQ(GameHeader.optionBits, c.expected) << int(c.version) << " " << c.low;
        Fresh();
    }
}

TEST_F(LoaderTest, InAWindowClearsFullScreenAfterBothReads)
{
    CommandLine_Options.inAWindow = true;
    const bool loaded = Load(datafile::DataFile_Build(SampleDesc()));
    CommandLine_Options.inAWindow = false;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(GameHeader.infoFlags, 0x1010u);
}

TEST_F(LoaderTest, GameSpeedIsSetOnlyWithTheNewerObjectModel)
{
    for (int32_t model : {1, 2}) {
        GameSpeed.SetFPS(5.0);
        datafile::DataFileDesc desc = SampleDesc();
        desc.header.objectModel = model;
        ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
        EXPECT_EQ(GameSpeed.GetFPS(), model >= 2 ? 30.0 : 5.0);
        EXPECT_EQ(GameHeader.gameSpeed, model >= 2 ? 30.0 : 0.0);
        EXPECT_EQ(GameHeader.newObjectModel, model >= 2);
        Wad_Free();
    }
}

TEST_F(LoaderTest, ScriptObjectFlagBuildsTheRuntimeObjects)
{
    datafile::DataFileDesc desc = SampleDesc();
    desc.header.infoFlags = 0x8000;
    // Slots 0 and 1 are the objects' own: the game's variables sit above.
    desc.globalVariableCount = desc.instanceVariableCount = 3;
    for (datafile::VariableDesc& variable : desc.variables)
        variable.id = 2;
    desc.variables.push_back({"arguments", -1, -6, {}});
    ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
    // The global object: the global scope, in the oldest generation as a
    // collector root, sized for the larger variable count.
    ASSERT_NE(Wad_GlobalObject, nullptr);
    EXPECT_EQ(Variable_GlobalObject, Wad_GlobalObject);
    EXPECT_EQ(GC_Header(Wad_GlobalObject)->m_generation, GC_GENERATIONS - 1);
    EXPECT_EQ(Wad_GlobalObject->m_slotCount, 3);
    GC_StopThread();
    // "arguments" is the instance name of slot 10000000.
    EXPECT_EQ(Variable_Slot_FindInstance("arguments"), 10000000);
}

TEST_F(LoaderTest, WithScriptObjectsAVariableOnTheObjectsOwnSlotsIsRefused)
{
    // Slot 0 of an object is its prototype, read by the name "prototype";
    // slot 1 its element store, whose name no script can spell; the global
    // object keeps the globals by slot, so both tables are checked.
    const struct {
        const char* name;
        int32_t scope;
        int32_t slot;
        bool loads;
    } cases[] = {
        {"hp", -1, 0, false},        {"hp", -1, 1, false},          {"score", -5, 0, false},
        {"score", -5, 1, false},     {"\x01prototype", -1, 0, true}, {"mp", -1, 2, true},
        {"prototype", -1, 0, true},  {"prototype", -5, 0, true},     {"prototype", -1, 1, false},
        {"prototype", -5, 1, false}, {"\x01" "elements", -5, 1, true},
    };
    for (const auto& c : cases) {
        datafile::DataFileDesc desc = SampleDesc();
        desc.header.infoFlags = 0x8000;
        desc.globalVariableCount = desc.instanceVariableCount = 3;
        for (datafile::VariableDesc& variable : desc.variables)
            variable.id = 2;
        desc.variables.push_back({c.name, c.scope, c.slot, {}});
        EXPECT_EQ(Load(datafile::DataFile_Build(desc)), c.loads) << c.name << " " << c.slot << ": " << Wad_LoadError();
        if (!c.loads) {
            EXPECT_NE(std::string(Wad_LoadError()).find("which objects keep for themselves"), std::string::npos)
                << Wad_LoadError();
        }
        GC_StopThread();
        Clean();
        ResetVariableNames();
    }
}

TEST_F(LoaderTest, AShortOldHeaderIsReadOnlyAsFarAsItGoes)
{
    // Version 7: 48 bytes, the room order count at +36, nothing after it.
    std::vector<uint8_t> payload(48, 0);
    payload[1] = 7;
    PutU32(payload, 44, 2);
    std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    AppendChunk(bytes, "GEN8", payload);
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    EXPECT_FALSE(GameHeader.steam);
    EXPECT_EQ(GameHeader.windowWidth, 0u);
    EXPECT_TRUE(GameHeader.roomOrder.empty());
    EXPECT_EQ(GameHeader.optionBits, ~0ull);
}

TEST_F(LoaderTest, OlderHeaderTagsSelectTheOlderFormatNumber)
{
    std::vector<uint8_t> bytes = datafile::DataFile_Build(SampleDesc());
    memcpy(bytes.data() + 8, "GEN7", 4);
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    EXPECT_EQ(GameHeader.formatNumber, HEADER_FORMAT_GEN7);
    EXPECT_EQ(GameHeader.windowWidth, 640u);
}

}  // namespace
