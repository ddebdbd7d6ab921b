// Finding and reading the game file, with options.ini and the debug file
// beside it.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "runner/core/MemoryManager.h"
#include "runner/data/DebugInfoFile.h"
#include "runner/run/OptionsIni.h"
#include "runner/run/CommandLine.h"
#include "runner/support/IniFile.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

// Tests for finding and loading a game file from disk. Each fixture test gets a fresh temporary
// folder and writes a game file into it, sometimes with options.ini and a .vxdebug file beside it.
// It then calls RunnerLoadGame and checks the loaded image, the paths, the ini options, the
// DebugInfoFile fields and the log lines. The loader leaves global state (Wad_*, IniFile_Options,
// CommandLine_Options), so SetUp and TearDown both reset the options and the command line. The
// fixture-free tests check the path helpers, the bounds of debug instance names and how
// options.ini keys are read.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// A debug file: DBGI, SCPT and an INST of three entries.
std::vector<uint8_t> DebugFile()
{
    std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    AppendChunk(bytes, "DBGI", {1, 2, 3, 4});
    AppendChunk(bytes, "SCPT", {5, 6, 7, 8});
    // The test expects instanceCount 3 from the leading word and instancesSize 2 from the two
    // bytes after it, while the log shows the whole 6-byte payload length.
    AppendChunk(bytes, "INST", {3, 0, 0, 0, 9, 9});
    return bytes;
}

void WriteText(const std::string& path, const std::string& text)
{
    // The text is written without a terminating zero byte, exactly as its characters.
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

class GameFileTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array;
        // afterwards it holds the created folder's name.
        char pattern[] = "/tmp/loader-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Options left by an earlier test, such as Debug=1 from an ini file, would otherwise carry
        // into this one.
        IniFile_FreeOptions();
        ParseCommandLine(std::vector<std::string>{"runner"}, false);
    }

    void TearDown() override
    {
        LoaderTest::TearDown();
        IniFile_FreeOptions();
        ParseCommandLine(std::vector<std::string>{"runner"}, false);
        // Deletes the folder together with every file the test wrote into it.
        std::filesystem::remove_all(dir_);
    }

    std::string dir_;
};

TEST_F(GameFileTest, LoadsTheFileWithItsIniAndDebugFile)
{
    std::vector<uint8_t> bytes = datafile::DataFile_Build(SampleDesc());
    std::string path = dir_ + "/game.win";
    WriteFile(path, bytes);
    WriteText(dir_ + "/options.ini", "[DEFAULT]\nDebug=1\n");
    // The debug file is named from the game file's stem plus .vxdebug and sits in the same folder.
    WriteFile(dir_ + "/game.vxdebug", DebugFile());

    ASSERT_TRUE(RunnerLoadGame(path.c_str())) << Wad_LoadError();
    EXPECT_EQ(Wad_Length, bytes.size());
    // The loader keeps one zero byte after the image, so index Wad_Length is still readable.
    EXPECT_EQ(Wad_Image[Wad_Length], 0);
    EXPECT_STREQ(Wad_GameFileName(), path.c_str());
    EXPECT_EQ(Wad_GameFolder(), dir_);
    ASSERT_NE(IniFile_Options(), nullptr);
    EXPECT_STREQ(IniFile_Options()->ReadString("DEFAULT", "Debug", ""), "1");
    // The debug switch comes from Debug=1 in options.ini, since the command line was reset to the
    // program name alone.
    EXPECT_TRUE(CommandLine_Options.debug);
    EXPECT_EQ(DebugInfoFile.instanceCount, 3u);
    EXPECT_EQ(DebugInfoFile.instancesSize, 2u);
    EXPECT_EQ(DebugInfoFile.debugRecordsSize, 4u);
    std::string log = DebugText();
    // Each line is matched as a substring anywhere in the debug log, so their order is not
    // checked.
    for (const std::string& line : std::vector<std::string>{"RunnerLoadGame: " + path + "\n", "VXG Game launching. Game file: " + path + "\n",
                             "Checking if INIFile exists at " + dir_ + "/options.ini\n",
                             "INIFile " + dir_ + "/options.ini Exists, loading....\n",
                             std::string("Process Chunk: INST   6\n"), "Reading File " + path + "\n",
                             "Loaded File " + path + "(" + std::to_string(bytes.size()) + ")\n", "IFF wad found\n"})
        EXPECT_THAT(log, HasSubstr(line));
    // The image RunnerLoadGame left can then be prescanned and loaded as game data, which yields
    // the name from SampleDesc.
    EXPECT_TRUE(Wad_PrescanChunks(Wad_Image, Wad_Length)) << Wad_LoadError();
    EXPECT_TRUE(LoadGameData());
    EXPECT_STREQ(GameHeader.gameName, "sample");
}

TEST_F(GameFileTest, AMissingFileIsReportedByName)
{
    std::string path = dir_ + "/missing.win";
    EXPECT_FALSE(RunnerLoadGame(path.c_str()));
    EXPECT_EQ(Wad_LoadError(), "Unable to find game!!: " + path);
    EXPECT_THAT(MainText(), HasSubstr("FAILED to load File " + path + "\n"));
    // The load fails before options.ini is read, so no options object exists.
    EXPECT_EQ(IniFile_Options(), nullptr);
    Wad_ReportLoadFailure();
    // Reporting the stored failure sets the exit code to 1.
    EXPECT_EQ(Run_ExitCode, 1);
}

TEST_F(GameFileTest, AFolderIsNotAGameFile)
{
    EXPECT_FALSE(RunnerLoadGame(dir_.c_str()));
    EXPECT_THAT(Wad_LoadError(), HasSubstr("Unable to find game!!"));
}

TEST_F(GameFileTest, WithoutAGameFileDataWinBesideTheProgramIsRead)
{
    // With no path the loader looks for data.win next to the executable; the result is ignored
    // because that file may not exist.
    RunnerLoadGame(nullptr);
    char program[4096] = {};
    // readlink writes no terminator; the zeroed buffer and the size minus one leave one in place.
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    std::string expected = std::filesystem::path(program).parent_path().string() + "/data.win";
    EXPECT_STREQ(Wad_GameFileName(), expected.c_str());
}

TEST_F(GameFileTest, ADamagedDebugFileIsDropped)
{
    std::vector<uint8_t> debug = DebugFile();
    // Writes 3 into the FORM size field at offset 4, which no longer matches the file's length.
    PutU32(debug, 4, 3);
    std::string path = dir_ + "/game.win";
    WriteFile(path, datafile::DataFile_Build(SampleDesc()));
    WriteFile(dir_ + "/game.vxdebug", debug);
    ASSERT_TRUE(RunnerLoadGame(path.c_str()));
    // The game still loads, but the debug file is rejected and its pointer stays null.
    EXPECT_EQ(DebugInfoFile.file, nullptr);
    EXPECT_THAT(MainText(), HasSubstr("game.vxdebug is not used: its size field 3 does not match the file length"));
}

TEST(DebugInfoNames, AnInstanceEntryNamesOnlyWhatLiesWholeInsideTheFile)
{
    // INST: five entries; the name "ab" sits at file offset 40, and the
    // file's last byte is the 'z' of a name without its terminator.
    std::vector<uint8_t> payload(24, 0);
    payload[0] = 5;
    // 8 for FORM, 8 for the INST chunk header, 24 for the count and five entries, 4 for "ab" with
    // two zeros, and 1 for 'z': 45 bytes, so "ab" starts at 40 and 'z' is byte 44.
    const uint32_t fileSize = 8 + 8 + 24 + 4 + 1;
    const uint32_t entries[5] = {40, 0, fileSize - 1, fileSize, 0xFFFFFFFFu};
    // Each entry is stored least significant byte first after the count word; for example 40
    // becomes 40, 0, 0, 0.
    for (int i = 0; i < 5; ++i)
        for (int b = 0; b < 4; ++b)
            payload[size_t(4 + 4 * i + b)] = uint8_t(entries[i] >> (8 * b));
    payload.insert(payload.end(), {'a', 'b', 0, 0, 'z'});
    std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    AppendChunk(bytes, "INST", payload);
    ASSERT_EQ(bytes.size(), fileSize);
    // The scan is given a block from the memory manager holding a copy of the bytes.
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(bytes.size(), __FILE__, __LINE__, false));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_TRUE(DebugInfo_Scan(block, uint32_t(bytes.size())));
    EXPECT_STREQ(DebugInfo_InstanceName(0), "ab");
    // Index 1 holds offset 0, 2 points at the unterminated 'z', 3 at the end of the file and 4 far
    // past it; 5 and 1000 are beyond the count of five.
    for (uint32_t n : {1u, 2u, 3u, 4u, 5u, 1000u})
        EXPECT_EQ(DebugInfo_InstanceName(n), nullptr) << n;
    DebugInfo_Free();
    // After DebugInfo_Free even the valid entry gives no name.
    EXPECT_EQ(DebugInfo_InstanceName(0), nullptr);
}

TEST(GameFilePaths, IniAndDebugFilesSitBesideTheGame)
{
    struct {
        const char* game;
        const char* ini;
        const char* debug;
    } const cases[] = {
        {"dir/game.win", "dir/options.ini", "dir/game.vxdebug"},
        {"/a.b/game", "/a.b/options.ini", "/a.b/game.vxdebug"},
        {"game.win", "", "game.vxdebug"},
        {"C:\\games\\game.win", "C:\\games/options.ini", "C:\\games\\game.vxdebug"},
    };
    // The ini path is the folder plus "/options.ini", or empty when the game has no folder; the
    // debug path replaces the final extension with .vxdebug. The dot in "/a.b" is not taken as an
    // extension, and a backslash folder gets a forward slash before options.ini.
    for (const auto& c : cases) {
        EXPECT_EQ(Wad_IniPathFor(c.game), c.ini) << c.game;
        EXPECT_EQ(Wad_DebugPathFor(c.game), c.debug) << c.game;
    }
}

// In the cases, "True" and "7" turn an orientation on. Debug is set only by "1", while "True" and
// "0" leave it alone; Trace=0 clears trace and Trace=2 sets it.
TEST(OptionsIni, ReadsOrientationsAndTheDebugAndTraceKeys)
{
    // -1: the switch was left alone; 0 or 1: it was set to that.
    struct {
        const char* text;
        bool landscape, portrait, landscapeFlipped, portraitFlipped;
        int debug, trace;
    } const cases[] = {
        {"", false, false, false, false, -1, -1},
        {"[DEFAULT]\nOrientLandscape=True\nOrientPortrait=7\nDebug=True\n", true, true, false, false, -1, -1},
        {"[DEFAULT]\nTrace=0\nDebug=0\n", false, false, false, false, -1, 0},
        {"[DEFAULT]\nOrientLandscapeFlipped=1\nOrientPortraitFlipped=False\nDebug=1\nTrace=2\n", false, false,
         true, false, 1, 1},
    };
    for (const auto& c : cases) {
        CIniFile ini;
        ini.SetText(c.text);
        // Each case from both starting states, so that "left alone" shows.
        for (bool before : {false, true}) {
            // The chained assignment gives debug and trace the same starting value.
            CommandLine_Options.debug = CommandLine_Options.trace = before;
            Options_ReadIni(ini);
            const IniOrientations& o = Options_IniOrientations;
            EXPECT_EQ(o.landscape, c.landscape) << c.text;
            EXPECT_EQ(o.portrait, c.portrait) << c.text;
            EXPECT_EQ(o.landscapeFlipped, c.landscapeFlipped) << c.text;
            EXPECT_EQ(o.portraitFlipped, c.portraitFlipped) << c.text;
            EXPECT_EQ(CommandLine_Options.debug, c.debug == -1 ? before : c.debug == 1) << c.text;
            EXPECT_EQ(CommandLine_Options.trace, c.trace == -1 ? before : c.trace == 1) << c.text;
        }
    }
    // Options_ReadIni changed the global command-line options, and this test has no fixture to
    // restore them.
    ParseCommandLine(std::vector<std::string>{"runner"}, false);
}

}  // namespace
