// The options chunk in both layouts, its constants and the runner's own
// settings among them, start values, and damaged chunks refused.
#include <gmock/gmock.h>

#include <cstring>
#include <functional>

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Constants.h"
#include "runner/core/Error.h"
#include "runner/data/DataFile.h"
#include "runner/run/ChunkTable.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/object/Collision.h"
#include "runner/run/CommandLine.h"
#include "runner/startup/GameLoad.h"
#include "runner/run/Options.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

using ::testing::HasSubstr;

namespace {

// Every test starts and ends with no data file loaded and only the program name on the command
// line, because the loader, the command line and the options all live in globals that the next
// test would otherwise inherit; TearDown also calls Options_Defaults so the game options go back
// to their start values.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        ParseCommandLine(std::vector<std::string>{"runner"}, false);
    }
    void TearDown() override
    {
        Clean();
        ParseCommandLine(std::vector<std::string>{"runner"}, false);
        Options_Defaults();
    }
    // Undoes what a load leaves behind: the image, the recorded load error, the chunk table, the
    // header, the constants and the code link. The loops below call it before each case so that
    // one case's file cannot feed the next.
    static void Clean()
    {
        Wad_Free();
        Wad_ClearLoadError();
        ChunkTable_Restore();
        GameHeader_Reset();
        Code_Constant_Free();
        CodeLink_Current = nullptr;
    }
    // The bytes are kept in image_ so they outlive the call while the loader reads them by
    // pointer. If the prescan fails, LoadGameData is never reached.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        image_ = bytes;
        return Wad_PrescanChunks(image_.data(), uint32_t(image_.size())) && LoadGameData();
    }
    bool Load(const datafile::DataFileDesc& desc) { return Load(datafile::DataFile_Build(desc)); }

    std::vector<uint8_t> image_;
};

// Walks the chunks after the 8-byte file header. Each chunk is a 4-byte tag, then a little-endian
// 32-bit size, then that many payload bytes. For example, a first chunk at 8 with size 16 puts the
// next one at 8 + 8 + 16 = 32. Returns the payload offset of the first chunk with the tag, or 0 if
// there is none.
uint32_t PayloadOf(const std::vector<uint8_t>& bytes, const char* tag)
{
    for (size_t at = 8; at + 8 <= bytes.size();) {
        uint32_t size = uint32_t(bytes[at + 4]) | uint32_t(bytes[at + 5]) << 8 | uint32_t(bytes[at + 6]) << 16 |
                        uint32_t(bytes[at + 7]) << 24;
        if (memcmp(bytes.data() + at, tag, 4) == 0)
            return uint32_t(at + 8);
        at += 8 + size;
    }
    return 0;
}

// Every option set away from its start value, read back in both layouts.
TEST_F(OptionsTest, BothLayoutsGiveEveryOption)
{
    // Each value differs from its start value, so a field the reader skipped would show up as a
    // failed check.
    datafile::OptionsDesc o;
    o.fullScreen = 1;
    o.flag1 = 1;
    o.audioSetting = 1;
    o.flag3 = 1;
    o.showCursor = 0;
    o.scale = 75;
    o.flag5 = 1;
    o.flag6 = 1;
    o.windowColour = 0x102030;
    o.changeDisplayMode = 1;
    o.colourDepth = 2;
    o.resolution = 4;
    o.frequency = 5;
    o.flag8 = 1;
    o.vertexSync = 3;
    o.altEnterFullScreen = 0;
    o.keyFlag1 = 0;
    o.keyFlag5 = 0;
    o.priority = 2;
    o.freezeWhenInactive = 1;
    o.progressFlag = 0;
    o.flag17 = 1;
    o.loadingValue = 7;
    o.flag18 = 1;
    o.flag20 = 1;
    o.errorsFatal = 1;
    o.flag22 = 1;
    o.flag23 = 1;
    using G = const GameOptions&;
    // The checks are grouped so a failure message's index names the group. loadingValue is written
    // as 7 but expected back as 1, its start value. keyFlag1 and keyFlag5 become keyFlags[0] and
    // [4], while [1] and [3] keep their true start value.
    const std::function<bool(G)> checks[] = {
        [](G g) { return g.fullScreen && g.flag1 && g.flag3 && g.flag5 && g.flag6 && g.flag8; },
        [](G g) { return g.audioSetting == 1 && !g.showCursor && g.scale == 75 && g.windowColour == 0x102030; },
        [](G g) { return g.changeDisplayMode && g.colourDepth == 2 && g.resolution == 4 && g.frequency == 5; },
        [](G g) { return g.vertexSync == 3 && !g.altEnterFullScreen && g.priority == 2; },
        [](G g) { return !g.keyFlags[0] && g.keyFlags[1] && g.keyFlags[3] && !g.keyFlags[4]; },
        [](G g) { return g.freezeWhenInactive && !g.progressFlag && g.flag17 && g.loadingValue == 1; },
        [](G g) { return g.flag18 && g.flag20 && g.everyErrorFatal && g.flag22 && g.flag23; },
        [](G g) { return g.loadingImage == nullptr; },
    };
    // Both layouts must give the same GameOptions from the same description. Clean runs first
    // because the previous pass left its file loaded.
    for (bool flagged : {true, false}) {
        Clean();
        datafile::DataFileDesc desc;
        desc.options = o;
        desc.options.flaggedLayout = flagged;
        ASSERT_TRUE(Load(desc)) << Wad_LoadError();
        for (size_t i = 0; i < std::size(checks); ++i)
            EXPECT_TRUE(checks[i](Options_Game)) << (flagged ? "flagged " : "words ") << i;
        // errorsFatal also reaches the error module's global, not only Options_Game.
        EXPECT_TRUE(Error_EveryErrorFatal);
    }
}

TEST_F(OptionsTest, FlaggedOnlyBitsAndTheObjectModel)
{
    struct Case {
        bool flagged;
        int32_t objectModel;
        uint8_t version;
        bool tree;       // collision tree expected
        bool late;       // flag 23 expected
        bool access;     // file access expected
    };
    // The collision tree, with its second flag and both Collision getters, comes only from the
    // flagged layout with object model 2. fileAccess is read only in the flagged layout. flag23 is
    // read in both layouts, but in the flagged one only from byte-code version 5 on.
    const Case cases[] = {
        {true, 2, 17, true, true, true},
        {true, 1, 17, false, true, true},
        {true, 1, 4, false, false, true},  // flag 23 needs byte-code version 5 or later
        {false, 2, 17, false, true, false},
    };
    for (const Case& c : cases) {
        Clean();
        datafile::DataFileDesc desc;
        desc.header.objectModel = c.objectModel;
        desc.options.flaggedLayout = c.flagged;
        desc.options.flag23 = 1;
        desc.options.fileAccess = 1;
        std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
        // The byte-code version byte of the header, changed after writing so
        // that the rest of the header keeps its newer layout.
        bytes.at(PayloadOf(bytes, "GEN8") + 1) = c.version;
        ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
        EXPECT_EQ(Options_Game.collisionTree, c.tree) << c.flagged << c.objectModel;
        EXPECT_EQ(Options_Game.collisionSecond, c.tree);
        EXPECT_EQ(Collision_TreeOption(), c.tree);
        EXPECT_EQ(Collision_RoundOption(), c.tree);
        EXPECT_EQ(Options_Game.flag23, c.late) << int(c.version);
        EXPECT_EQ(Options_Game.fileAccess, c.access);
    }
}

// The command line's "-inawindow" beats the chunk's full-screen setting.
TEST_F(OptionsTest, InAWindowForcesFullScreenOff)
{
    ParseCommandLine(std::vector<std::string>{"runner", "-inawindow"}, false);
    datafile::DataFileDesc desc;
    desc.options.fullScreen = 1;
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();
    EXPECT_FALSE(Options_Game.fullScreen);
}

// Dialogs stay off through the prescan and come back on only once LoadGameData has processed the
// chunks.
TEST_F(OptionsTest, NoErrorsLastsUntilTheChunksAreProcessed)
{
    ParseCommandLine(std::vector<std::string>{"runner", "-noerrors"}, false);
    EXPECT_FALSE(Error_DialogsAllowed);
    image_ = datafile::DataFile_Build(datafile::DataFileDesc{});
    ASSERT_TRUE(Wad_PrescanChunks(image_.data(), uint32_t(image_.size())));
    EXPECT_FALSE(Error_DialogsAllowed);  // the first pass still reports without dialogs
    ASSERT_TRUE(LoadGameData()) << Wad_LoadError();
    EXPECT_TRUE(Error_DialogsAllowed);
}

TEST_F(OptionsTest, ConstantsCarryTheRunnerSettingsAndTheGameConstants)
{
    ParseCommandLine(std::vector<std::string>{"runner", "-sleepmargin", "3"}, false);
    datafile::DataFileDesc desc;
    // The "@@" names are runner settings and are kept out of the constant list. Of these five, the
    // three others are counted, in their given order. VersionMajor and VersionMinor also fill the
    // version fields.
    desc.options.constants = {{"VersionMajor", "4"}, {"@@SleepMargin", "7"}, {"VersionMinor", "12"},
                              {"@@DrawColour", "0xFF00FF80"}, {"speed_max", "3.5"}};
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();
    EXPECT_EQ(CommandLine_Options.sleepMargin, 7);  // the chunk is read after the command line
    EXPECT_TRUE(Options_Game.drawColourGiven);
    EXPECT_EQ(Options_Game.drawColour, 0xFF00FF80u);
    EXPECT_EQ(Options_Game.versionMajor, 4);
    EXPECT_EQ(Options_Game.versionMinor, 12);
    ASSERT_EQ(Options_ConstantCount(), 3);
    EXPECT_STREQ(Options_ConstantName(0), "VersionMajor");
    EXPECT_STREQ(Options_ConstantName(2), "speed_max");
    EXPECT_STREQ(Options_ConstantValue(2), "3.5");
    // An index at or past the count gives null, not a name.
    EXPECT_EQ(Options_ConstantName(3), nullptr);
    EXPECT_TRUE(Options_PrepareConstants());
    // The constant is found under its upper-case spelling after preparing.
    EXPECT_NE(Code_Constant_Find("SPEED_MAX"), nullptr);

    // A decimal text gives its value and "0x" reads as hexadecimal. "0X80" gives 0.
    const struct {
        const char* text;
        uint32_t colour;
    } colours[] = {
        {"4278190335", 4278190335u},
        {"0x80", 0x80u},
        {"0X80", 0u},  // only a lower-case prefix reads as hexadecimal
    };
    // Each pass reloads with only the colour constant, so the counted list is empty.
    for (const auto& c : colours) {
        desc.options.constants = {{"@@DrawColour", c.text}};
        ASSERT_TRUE(Load(desc)) << Wad_LoadError();
        EXPECT_EQ(Options_Game.drawColour, c.colour) << c.text;
        EXPECT_EQ(Options_ConstantCount(), 0);
    }
}

// The fields are changed first so the test sees Options_Defaults put them back, including the
// dialog flag that "-noerrors" clears.
TEST_F(OptionsTest, DefaultsAreTheStartValues)
{
    Options_Game.scale = 5;
    Options_Game.showCursor = false;
    Error_DialogsAllowed = false;
    Options_Defaults();
    const GameOptions& g = Options_Game;
    EXPECT_TRUE(g.showCursor);
    EXPECT_EQ(g.scale, 100);
    EXPECT_EQ(g.windowColour, 0xFFFFFFu);
    EXPECT_TRUE(g.altEnterFullScreen);
    for (bool key : g.keyFlags)
        EXPECT_TRUE(key);
    EXPECT_EQ(g.priority, 0);
    EXPECT_FALSE(g.freezeWhenInactive);
    EXPECT_TRUE(g.progressFlag);
    EXPECT_EQ(g.loadingAlpha, 255);
    EXPECT_EQ(g.loadingValue, 1);
    EXPECT_FALSE(g.fullScreen);
    EXPECT_TRUE(Error_DialogsAllowed);  // "-noerrors" lasts only until here
    EXPECT_EQ(Options_ConstantCount(), 0);
    int32_t resolution, frequency, depth;
    // With the start values, no display mode request is reported.
    EXPECT_FALSE(Options_DisplayModeRequest(&resolution, &frequency, &depth));
}

// Writes a little-endian word. at() throws if the word would run past the end.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = uint8_t(value >> (8 * i));
}

TEST_F(OptionsTest, DamagedChunksAreRefused)
{
    // Offsets differ by layout. In the flagged one, 4 is the version, 52 the loading image, 60 the
    // constant count, and 64 and 68 the first constant's name and value, as in the hand-made chunk
    // below. The words layout keeps the loading image at 104 and the count at 140.
    struct Case {
        bool flagged;
        uint32_t at;  // payload offset of the word to change
        uint32_t value;
        const char* message;
    };
    const Case cases[] = {
        {true, 4, 3, "version 3"},
        {true, 60, 0x20000000, "constants do not fit"},
        {true, 64, 0xFFFFFF00, "outside the file"},
        {true, 68, 0xFFFFFF00, "outside the file"},
        {true, 52, 0xFFFFFF00, "loading image"},
        {false, 140, 1000, "constants do not fit"},
        {false, 104, 0x7FFFFFFF, "loading image"},
    };
    for (const Case& c : cases) {
        Clean();
        datafile::DataFileDesc desc;
        desc.options.flaggedLayout = c.flagged;
        // One constant, so there are name and value offsets to damage. Each message must also name
        // the chunk.
        desc.options.constants = {{"a", "1"}};
        std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
        PutWord(bytes, PayloadOf(bytes, "OPTN") + c.at, c.value);
        EXPECT_FALSE(Load(bytes)) << c.at;
        EXPECT_THAT(Wad_LoadError(), HasSubstr(c.message)) << c.at;
        EXPECT_THAT(Wad_LoadError(), HasSubstr("OPTN")) << c.at;
    }
}

// An options chunk laid out by hand in the flagged layout, appended to a
// file whose own options chunk holds the start values.
TEST_F(OptionsTest, HandMadeFlaggedChunkReadsAtTheDocumentedOffsets)
{
    std::vector<uint8_t> bytes = datafile::DataFile_Build(datafile::DataFileDesc{});
    // The new chunk's payload starts after its own 8-byte tag and size header, which are appended
    // at the current end of the file.
    const uint32_t payload = uint32_t(bytes.size()) + 8;
    // Twenty words, 80 bytes: 72 bytes of fields, then words 18 and 19 hold the text that both the
    // loading image and the constant name point to.
    std::vector<uint32_t> w(20, 0);
    w[0] = 0x80000000;         // flagged
    w[1] = 2;                  // its version
    // These are bits 4, 9, 15 and 21 of the flag word. Every other bit is zero, so full screen and
    // the progress flag read false.
    w[2] = (1u << 4) | (1u << 9) | (1u << 15) | (1u << 21);  // cursor, Alt+Enter, freeze, errors fatal
    w[4] = 150;                // scale at +16
    w[5] = 0xABCDEF;           // window colour at +20
    w[8] = 3;                  // frequency at +32
    w[10] = 1;                 // priority at +40
    w[13] = payload + 72;      // loading image at +52: the text below
    w[14] = 9;                 // loading value at +56
    w[15] = 1;                 // one constant at +60
    w[16] = payload + 72;      // name
    w[17] = 0;                 // no value text
    // "kX" is padded with zeros to a whole word, and word 19 stays zero.
    memcpy(&w[18], "kX\0\0", 4);
    std::vector<uint8_t> chunk(w.size() * 4);
    memcpy(chunk.data(), w.data(), chunk.size());
    bytes.insert(bytes.end(), {'O', 'P', 'T', 'N'});
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(chunk.size() >> (8 * i)));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    // Rewrites the size in the file header so it covers the appended chunk: the whole file minus
    // the 8-byte header.
    PutWord(bytes, 4, uint32_t(bytes.size() - 8));
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    const GameOptions& g = Options_Game;
    EXPECT_TRUE(g.showCursor);
    EXPECT_TRUE(g.altEnterFullScreen);
    EXPECT_TRUE(g.freezeWhenInactive);
    EXPECT_TRUE(g.everyErrorFatal);
    EXPECT_FALSE(g.fullScreen);
    // progressFlag starts true, so false shows this chunk's flags were read.
    EXPECT_FALSE(g.progressFlag);
    EXPECT_EQ(g.scale, 150);
    EXPECT_EQ(g.windowColour, 0xABCDEFu);
    EXPECT_EQ(g.frequency, 3);
    EXPECT_EQ(g.priority, 1);
    // The chunk gives 9, yet the loading value stays 1, as in the layout test.
    EXPECT_EQ(g.loadingValue, 1);
    // The loading image is a pointer into the loaded image, not a copy.
    EXPECT_EQ(g.loadingImage, Wad_Image + payload + 72);
    ASSERT_EQ(Options_ConstantCount(), 1);
    EXPECT_STREQ(Options_ConstantName(0), "kX");
    // A value offset of 0 reads as an empty text.
    EXPECT_STREQ(Options_ConstantValue(0), "");
}

}  // namespace
