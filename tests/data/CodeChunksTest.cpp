// Byte code older than version 15: opcode conversion and the older
// function and variable records.
#include <gmock/gmock.h>

#include "runner/object/CodeChunks.h"
#include "runner/run/GraphicsStart.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;

namespace {

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t at = 0;
    for (uint32_t w : words)
        PutU32(bytes, (at++) * 4, w);
    return bytes;
}

TEST(OldOpcodes, ConvertOneWordAtATime)
{
    struct {
        uint32_t old;
        uint32_t converted;
    } const cases[] = {
        {0x12000000, 0x15000200},  // old comparison 18: opcode 21, kind 2
        {0x11000000, 0x15000100},
        {0x16000000, 0x15000600},
        {0x1F000000, 0x1F000000},
        {0x00000000, 0x00000000},
        {0x01000000, 0x05000000},
        {0x17ABCDEF, 0x16ABCDEF},  // low bits kept
        {0xBD00FFFF, 0xBC00FFFF},  // 29 becomes 28; flags kept (bit 30 clear: no operand)
        {0x92000000, 0x95008200},  // flag bits count in the comparison kind: 0x92 - 16
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> code = Words({c.old});
        ASSERT_TRUE(Code_ConvertOldOpcodes(code.data(), uint32_t(code.size())));
        EXPECT_EQ(U32(code, 0), c.converted) << std::hex << c.old;
    }
}

TEST(OldOpcodes, OperandsAreSteppedOverNotConverted)
{
    // Bit 30 with type 0: an eight-byte operand follows.
    std::vector<uint8_t> code = Words({0x52000000, 0x12000000, 0x12000000, 0x12000000});
    ASSERT_TRUE(Code_ConvertOldOpcodes(code.data(), uint32_t(code.size())));
    EXPECT_EQ(code, Words({0x55004200, 0x12000000, 0x12000000, 0x15000200}));
}

TEST(OldOpcodes, AnOperandCutOffByTheEndIsRefused)
{
    std::vector<uint8_t> code = Words({0x52000000, 0x12000000});
    EXPECT_FALSE(Code_ConvertOldOpcodes(code.data(), uint32_t(code.size())));
}

// The byte code of code entry `index` in a file older than version 15.
uint32_t OldByteCodeOffset(const std::vector<uint8_t>& bytes, uint32_t index)
{
    return U32(bytes, FindChunk(bytes, "CODE").payload + 4 + 4 * index) + 8;
}

TEST_F(LoaderTest, OlderFilesConvertTheirCodeAndPatchTheirUses)
{
    datafile::DataFileDesc desc = SampleDesc();
    desc.header.bytecodeVersion = 14;
    desc.variables.push_back({"lives", -1, 0, {}});  // three records: 36 bytes, enough to be read
    std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
    // The first use of the function is a call in the old numbering.
    PutU32(bytes, OldByteCodeOffset(bytes, 0), 0xDA020000);
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    int32_t function = -1;
    Function_Find("show_debug_message", &function);
    uint32_t code0 = OldByteCodeOffset(image_, 0);
    uint32_t code1 = OldByteCodeOffset(image_, 1);
    EXPECT_EQ(U32(image_, code0), 0xD9020000u);  // opcode 26 became 25
    EXPECT_EQ(U32(image_, code0 + 4), uint32_t(function));
    EXPECT_EQ(U32(image_, code1 + 4), uint32_t(function));
    EXPECT_EQ(U32(image_, code1 + 12), 0x50000000u | 100000u);  // "hp", first in the flat list
    EXPECT_EQ(U32(image_, code0 + 12), 0xA0000000u | 100000u);
    EXPECT_EQ(U32(image_, code0 + 28), 0xA0000000u | 100001u);  // "score"
    EXPECT_EQ(Variable_FindOrAddName("lives"), 100002);  // the flat list holds hp, score, lives
    EXPECT_EQ(Variable_FindOrAddName("next"), 100003);
}

TEST(GraphicsStart, DisplayCodesChooseTheMode)
{
    struct {
        int32_t resolution, frequency, depth;
        int32_t width, height, hz, bits;
    } const cases[] = {
        {1, 1, 1, 320, 240, 60, 16},
        {4, 3, 2, 1024, 768, 85, 32},
        {6, 5, 2, 1600, 1200, 120, 32},
        {0, 6, 3, -1, -1, -1, -1},
        {7, 0, 0, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        DisplayMode mode = Display_ModeForCodes(c.resolution, c.frequency, c.depth);
        EXPECT_EQ(mode.width, c.width);
        EXPECT_EQ(mode.height, c.height);
        EXPECT_EQ(mode.frequency, c.hz);
        EXPECT_EQ(mode.bitsPerPixel, c.bits);
    }
}

TEST_F(LoaderTest, GraphicsStartStopsWhenTheDeviceCannotStart)
{
    // No window is open here, so the device cannot start and nothing after
    // it runs; a started device is exercised by the runner's own tests.
    ASSERT_TRUE(Load(datafile::DataFile_Build(SampleDesc())));
    EXPECT_FALSE(Graphics_InitDevice());
    EXPECT_THAT(DebugText(), ::testing::HasSubstr("GR_D3D_Init()\n"));
    EXPECT_THAT(DebugText(), ::testing::Not(::testing::HasSubstr("Sprite_InitTextures()")));
}

}  // namespace

namespace {

TEST_F(LoaderTest, AFunctionWithoutUsesMustStillBeKnown)
{
    datafile::DataFileDesc desc = SampleDesc();
    desc.functions.push_back({"no_such_function", {}});
    EXPECT_FALSE(Load(datafile::DataFile_Build(desc)));
    EXPECT_STREQ(Wad_LoadError(), "Error on load\nUnable to find function no_such_function\n");
}

}  // namespace
