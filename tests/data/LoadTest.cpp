// Both chunk passes over files made by the writer and over the hand-made
// fixture: what the header configures, the kept lists, the patched byte
// code and the log lines.
#include <gmock/gmock.h>

#include <iterator>

#include "datafile/HandMadeDataFile.h"
#include "runner/object/CodeChunks.h"
#include "runner/object/CodeIndexList.h"
#include "runner/object/VariableNames.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;
using ::testing::HasSubstr;

namespace {

// Tests that drive Load from LoaderTest over files built from SampleDesc and over the hand-made
// fixture. They check the header fields, the kept script and code lists, the bytecode words
// patched in image_, the log lines, and chunk readers swapped with ChunkTable_Set. Fresh resets
// the loader between loads within one test, and Wad_Free is shown to drop the image and what was
// read from it.
TEST_F(LoaderTest, WriterFileConfiguresTheHeader)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(SampleDesc()))) << Wad_LoadError();
    EXPECT_STREQ(GameHeader.gameName, "sample");
    EXPECT_STREQ(GameHeader.configName, "Cfg");
    EXPECT_STREQ(GameHeader.projectName, "proj");
    EXPECT_STREQ(GameHeader.displayName, "Sample Game");
    EXPECT_EQ(GameHeader.gameId, 77u);
    EXPECT_EQ(GameHeader.lastInstanceId, 100500u);
    EXPECT_EQ(GameHeader.lastTileId, 10000020u);
    EXPECT_EQ(GameHeader.windowWidth, 640u);
    EXPECT_EQ(GameHeader.windowHeight, 480u);
    EXPECT_EQ(GameHeader.displayWidth, 640u);
    EXPECT_EQ(GameHeader.infoFlags, 0x1011u);
    EXPECT_TRUE(GameHeader.steam);
    EXPECT_EQ(GameHeader.optionBits, 0x0200000000000004ull);
    EXPECT_EQ(GameHeader.steamAppId, 480u);
    EXPECT_EQ(GameHeader.roomOrder, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(GameHeader.gameSpeed, 30.0);
    // Three rooms in the order put the game speed at +172 + 12.
    EXPECT_EQ(GameHeader.gameSpeedField - GameHeader.payload, 184);
    EXPECT_TRUE(GameHeader.bytecode15);
    EXPECT_TRUE(GameHeader.newObjectModel);
    EXPECT_EQ(GameHeader.formatNumber, HEADER_FORMAT_GEN8);
    // The game name is read in place from the image, while the config name is expected to lie
    // outside it.
    EXPECT_TRUE(Wad_Contains(GameHeader.gameName));
    EXPECT_FALSE(Wad_Contains(GameHeader.configName));
}

TEST_F(LoaderTest, WriterFileKeepsScriptsAndCodeLists)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(SampleDesc()))) << Wad_LoadError();
    EXPECT_STREQ(Script_GetName(0), "a");
    ASSERT_EQ(Wad_GlobalInitCode.count, 1u);
    EXPECT_EQ(Wad_GlobalInitCode.At(0), 1u);
    ASSERT_EQ(Wad_GameEndCode.count, 1u);
    EXPECT_EQ(Wad_GameEndCode.At(0), 0u);
    EXPECT_GT(Wad_StringCount, 0u);
    EXPECT_EQ(CodeChunks.count, 2u);
    EXPECT_TRUE(CodeChunks.seen);
}

TEST_F(LoaderTest, UsesOfFunctionsAndVariablesGetTheirIndexes)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(SampleDesc()))) << Wad_LoadError();
    int32_t function = -1;
    ASSERT_TRUE(Function_Find("show_debug_message", &function));
    // Start offsets of code entries 0 and 1 in image_; the words after them are read once the load
    // has patched them.
    uint32_t code0 = ByteCodeOffset(image_, 0);
    uint32_t code1 = ByteCodeOffset(image_, 1);
    struct {
        uint32_t word;
        uint32_t expected;
    } const cases[] = {
        {code0 + 4, uint32_t(function)},       // function uses: the whole word
        {code0 + 20, uint32_t(function)},
        {code1 + 4, uint32_t(function)},       // its distance back to code0 + 16 wraps
        {code1 + 12, 0x50000000u | 100000u},   // "hp": top four bits kept
        {code0 + 12, 0xA0000000u | 100000u},   // reached by a negative distance
        {code0 + 28, 0xA0000000u | 100000u},   // "score", global slot 0
    };
    // Each word is read back from image_ at its offset after the load.
    for (const auto& c : cases)
        EXPECT_EQ(U32(image_, c.word), c.expected) << "word at " << c.word;
    EXPECT_STREQ(Variable_GetName(nullptr, VARSCOPE_INSTANCE, 100000), "hp");
    EXPECT_STREQ(Variable_GetName(nullptr, VARSCOPE_GLOBAL, 100000), "score");
    // Each name lives only in its own scope's table.
    EXPECT_EQ(Variable_FindGlobalName("hp"), -1);
    EXPECT_EQ(Variable_Slot_FindInstance("score"), -1);
}

TEST_F(LoaderTest, PassesWriteTheirLogLines)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(SampleDesc()))) << Wad_LoadError();
    std::string log = DebugText();
    for (const char* line :
         {"Get Header Information\n", "InitKWLFunctions\n", "Code_Load()\n", "ID_STRG\n", "VARI_Load()\n",
          "got 1 global variables\n", "got 1 instance variables\n", "got 0 local variables\n",
          "LoadGameData()\n", "initialise everything!\n", "Process Chunk: GEN8   ", "Process Chunk: STRG   ",
          "Process Chunk: OBJT   ", "Process Chunk: ROOM   "})
        EXPECT_THAT(log, HasSubstr(line));
    // A good load writes nothing to the main console.
    ExpectQuietMainConsole();

    // A chunk that nothing in the build reads is passed over with its line.
    Fresh();
    // With its reader removed, ROOM is still walked but only logged.
    ChunkTable_Set("ROOM", nullptr, nullptr);
    ASSERT_TRUE(Load(datafile::DataFile_Build(SampleDesc()))) << Wad_LoadError();
    EXPECT_THAT(DebugText(), HasSubstr("Chunk ROOM skipped: nothing in this build reads it\n"));
}

TEST_F(LoaderTest, HandMadeFileLoads)
{
    std::vector<uint8_t> bytes(std::begin(datafile_test::kHandMadeDataFile),
                               std::end(datafile_test::kHandMadeDataFile));
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    // Both pointers lead into the loaded image at the fixture's known offsets.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(GameHeader.gameName), image_.data() + datafile_test::kHandMadeTextFix);
    EXPECT_EQ(GameHeader.payload, image_.data() + datafile_test::kHandMadeHeaderPayload);
    EXPECT_EQ(GameHeader.windowWidth, 640u);
    EXPECT_EQ(GameHeader.lastInstanceId, 100001u);
    EXPECT_EQ(GameHeader.roomOrder, (std::vector<int32_t>{0}));
    EXPECT_EQ(GameHeader.gameSpeed, 60.0);
    EXPECT_EQ(GameHeader.optionBits, 4u);
    EXPECT_STREQ(Script_GetName(0), "fix");
    EXPECT_EQ(Script_GetByIndex(0)->codeIndex, 0);
    EXPECT_EQ(Wad_StringCount, 4u);
    // Its variable chunk holds only the three counts: under 32 bytes, passed over.
    EXPECT_THAT(DebugText(), Not(HasSubstr("got 1 global variables")));
    EXPECT_THAT(DebugText(), HasSubstr("Process Chunk: VARI   12\n"));
}

TEST_F(LoaderTest, TheContainerTagIsNotTested)
{
    std::vector<uint8_t> bytes = datafile::DataFile_Build(SampleDesc());
    // The first four bytes are overwritten; the load still succeeds.
    std::copy_n("MROF", 4, bytes.begin());
    EXPECT_TRUE(Load(bytes)) << Wad_LoadError();
    EXPECT_STREQ(GameHeader.gameName, "sample");
}

TEST_F(LoaderTest, UnknownChunkIsReportedAndTheWalkGoesOn)
{
    // Static, so the capture-less lambda can count reads; it is reset because it outlives each
    // run.
    static int objectReads;
    objectReads = 0;
    // The comma operator counts the read and then reports success.
    ChunkTable_Set("OBJT", [](const WadChunk&) { return ++objectReads, true; }, nullptr);
    std::vector<uint8_t> bytes = datafile::DataFile_Build(SampleDesc());
    AppendChunk(bytes, "ZZZZ", {1, 2, 3, 4});
    AppendChunk(bytes, "OBJT", {0, 0, 0, 0});
    AppendChunk(bytes, "OBJT", {});
    EXPECT_FALSE(Load(bytes));
    // The unknown chunk makes Load return false without setting the load-failed state, and the
    // walk goes on to the later chunks.
    EXPECT_FALSE(Wad_LoadFailed());
    EXPECT_THAT(MainText(), HasSubstr("unknown Chunk ZZZZ:1515870810\n"));
    // The writer's own object chunk and the appended one; the empty one is
    // passed over.
    EXPECT_EQ(objectReads, 2);
    // The empty chunk is logged with length 0 but not handed to the reader.
    EXPECT_THAT(DebugText(), HasSubstr("Process Chunk: OBJT   0\n"));
}

TEST_F(LoaderTest, AReaderThatFailsEndsTheLoad)
{
    // A reader returning false stops the walk at its chunk.
    ChunkTable_Set("OBJT", [](const WadChunk&) { return false; }, nullptr);
    EXPECT_FALSE(Load(datafile::DataFile_Build(SampleDesc())));
    EXPECT_STREQ(Wad_LoadError(), "The game file is damaged: chunk OBJT: the chunk could not be read");
    // The walk stopped there: the chunks after it were not read.
    EXPECT_THAT(DebugText(), ::testing::Not(HasSubstr("Process Chunk: ROOM")));
}

TEST_F(LoaderTest, FreeForgetsTheImage)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(SampleDesc())));
    const uint8_t* inside = image_.data() + 20;
    EXPECT_TRUE(Wad_Contains(inside));
    // A pointer one past the end counts as inside, one further does not.
    EXPECT_TRUE(Wad_Contains(image_.data() + image_.size()));
    EXPECT_FALSE(Wad_Contains(image_.data() + image_.size() + 1));
    // Freeing clears the header payload and the script list as well as the image.
    Wad_Free();
    EXPECT_FALSE(Wad_Contains(inside));
    EXPECT_EQ(GameHeader.payload, nullptr);
    EXPECT_EQ(Script_GetCount(), 0);
}

}  // namespace

namespace {

TEST_F(LoaderTest, TheVariableNameTablesTakeTheFilesNames)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(SampleDesc()))) << Wad_LoadError();
    EXPECT_EQ(Variable_FindGlobalName("score"), 0);
    EXPECT_EQ(Variable_Slot_FindInstance("hp"), 0);
    EXPECT_TRUE(Variable_TableScheme());
    // The global "score" use keeps the same tagged value the name tables give it.
    EXPECT_EQ(U32(image_, ByteCodeOffset(image_, 0) + 12), 0xA0000000u | 100000u);
}

}  // namespace
