// Finding and reading the game file, with options.ini and the debug file
// beside it.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "runner/data/DebugInfoFile.h"
#include "runner/data/OptionsIni.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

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
    AppendChunk(bytes, "INST", {3, 0, 0, 0, 9, 9});
    return bytes;
}

// An ini object over a map of "section/key" texts.
std::map<std::string, std::string> g_ini;
std::string g_iniPath;

const char* ReadIni(void*, const char* section, const char* key)
{
    auto it = g_ini.find(std::string(section) + "/" + key);
    return it == g_ini.end() ? nullptr : it->second.c_str();
}

const IniLookup kIni = {nullptr, ReadIni};

class GameFileTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        char pattern[] = "/tmp/loader-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        g_ini.clear();
        g_iniPath.clear();
        DataServices.IniFile_Load = [](const char* path) {
            g_iniPath = path;
            return &kIni;
        };
    }

    void TearDown() override
    {
        LoaderTest::TearDown();
        std::filesystem::remove_all(dir_);
    }

    std::string dir_;
};

TEST_F(GameFileTest, LoadsTheFileWithItsIniAndDebugFile)
{
    static bool debugMode;
    debugMode = false;
    DataServices.Option_SetDebugMode = [](bool on) { debugMode = on; };
    g_ini["DEFAULT/Debug"] = "1";
    std::vector<uint8_t> bytes = datafile::DataFile_Build(SampleDesc());
    std::string path = dir_ + "/game.win";
    WriteFile(path, bytes);
    WriteFile(dir_ + "/options.ini", {'[', 'x', ']', '\n'});
    WriteFile(dir_ + "/game.vxdebug", DebugFile());

    ASSERT_TRUE(RunnerLoadGame(path.c_str())) << Wad_LoadError();
    EXPECT_EQ(Wad_Length, bytes.size());
    EXPECT_EQ(Wad_Image[Wad_Length], 0);
    EXPECT_STREQ(Wad_GameFileName(), path.c_str());
    EXPECT_EQ(Wad_GameFolder(), dir_);
    EXPECT_EQ(g_iniPath, dir_ + "/options.ini");
    EXPECT_TRUE(debugMode);
    EXPECT_EQ(DebugInfoFile.instanceCount, 3u);
    EXPECT_EQ(DebugInfoFile.instancesSize, 2u);
    EXPECT_EQ(DebugInfoFile.debugRecordsSize, 4u);
    std::string log = DebugText();
    for (const std::string& line : std::vector<std::string>{"RunnerLoadGame: " + path + "\n", "VXG Game launching. Game file: " + path + "\n",
                             "Checking if INIFile exists at " + dir_ + "/options.ini\n",
                             "INIFile " + dir_ + "/options.ini Exists, loading....\n",
                             std::string("Process Chunk: INST   6\n"), "Reading File " + path + "\n",
                             "Loaded File " + path + "(" + std::to_string(bytes.size()) + ")\n", "IFF wad found\n"})
        EXPECT_THAT(log, HasSubstr(line));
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
    EXPECT_EQ(g_iniPath, "");
    Wad_ReportLoadFailure();
    EXPECT_EQ(exitCode_, 1);
}

TEST_F(GameFileTest, AFolderIsNotAGameFile)
{
    EXPECT_FALSE(RunnerLoadGame(dir_.c_str()));
    EXPECT_THAT(Wad_LoadError(), HasSubstr("Unable to find game!!"));
}

TEST_F(GameFileTest, WithoutAGameFileDataWinBesideTheProgramIsRead)
{
    RunnerLoadGame(nullptr);
    char program[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    std::string expected = std::filesystem::path(program).parent_path().string() + "/data.win";
    EXPECT_STREQ(Wad_GameFileName(), expected.c_str());
}

TEST_F(GameFileTest, ADamagedDebugFileIsDropped)
{
    std::vector<uint8_t> debug = DebugFile();
    PutU32(debug, 4, 3);
    std::string path = dir_ + "/game.win";
    WriteFile(path, datafile::DataFile_Build(SampleDesc()));
    WriteFile(dir_ + "/game.vxdebug", debug);
    ASSERT_TRUE(RunnerLoadGame(path.c_str()));
    EXPECT_EQ(DebugInfoFile.file, nullptr);
    EXPECT_THAT(DebugText(), HasSubstr("The debug file is damaged and is not used\n"));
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
    for (const auto& c : cases) {
        EXPECT_EQ(Wad_IniPathFor(c.game), c.ini) << c.game;
        EXPECT_EQ(Wad_DebugPathFor(c.game), c.debug) << c.game;
    }
}

TEST(OptionsIni, ReadsOrientationsAndTheDebugAndTraceKeys)
{
    static bool flags[4];
    static int debug;
    static int trace;
    DataServices_Reset();
    DataServices.Display_SetAllowedOrientations = [](bool l, bool p, bool lf, bool pf) {
        flags[0] = l, flags[1] = p, flags[2] = lf, flags[3] = pf;
    };
    // -1: the switch was left alone; 0 or 1: it was set to that.
    DataServices.Option_SetDebugMode = [](bool on) { debug = on ? 1 : 0; };
    DataServices.Option_SetTrace = [](bool on) { trace = on ? 1 : 0; };
    struct {
        std::map<std::string, std::string> keys;
        bool landscape, portrait, landscapeFlipped, portraitFlipped;
        int debug, trace;
    } const cases[] = {
        {{}, false, false, false, false, -1, -1},
        {{{"DEFAULT/OrientLandscape", "True"}, {"DEFAULT/OrientPortrait", "7"}, {"DEFAULT/Debug", "True"}},
         true, true, false, false, -1, -1},
        {{{"DEFAULT/Trace", "0"}, {"DEFAULT/Debug", "0"}}, false, false, false, false, -1, 0},
        {{{"DEFAULT/OrientLandscapeFlipped", "1"}, {"DEFAULT/OrientPortraitFlipped", "False"},
          {"DEFAULT/Debug", "1"}, {"DEFAULT/Trace", "2"}},
         false, false, true, false, 1, 1},
    };
    for (const auto& c : cases) {
        g_ini = c.keys;
        debug = trace = -1;
        Options_ReadIni(kIni);
        EXPECT_EQ(flags[0], c.landscape);
        EXPECT_EQ(flags[1], c.portrait);
        EXPECT_EQ(flags[2], c.landscapeFlipped);
        EXPECT_EQ(flags[3], c.portraitFlipped);
        EXPECT_EQ(debug, c.debug);
        EXPECT_EQ(trace, c.trace);
    }
    DataServices_Reset();
}

}  // namespace
