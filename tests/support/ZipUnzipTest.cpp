#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "runner/support/ZipUnzip.h"
#include "runner/support/Json.h"
#include "tests/common/CallBuiltin.h"
#include "tests/support/SandboxFixture.h"

namespace {

namespace fs = std::filesystem;

// The fixture's save area, where every entry lands.
std::string g_saveRoot;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A game folder with its save area (SandboxFixture.h); the archives lie in
// the game folder.
class ZipUnzipTest : public SandboxFixture {
protected:
    void SetUp() override
    {
        SandboxFixture::SetUp();
        folder = root;
        g_saveRoot = save;
        fs::create_directories(g_saveRoot);
    }

    // An archive of (name, content) entries, each stored uncompressed so
    // that a test can find an entry's bytes in the file.
    std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries,
                        const std::string& where = std::string())
    {
        const std::string path = (where.empty() ? game : where) + "/test.zip";
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto& [name, content] : entries) {
            zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
            const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(index, 0) << name << ": " << zip_strerror(archive);
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    std::string folder;
};

TEST_F(ZipUnzipTest, EntriesThatWouldLeaveTheDestinationAreRefused)
{
    const std::string zip = MakeZip({
        {"../evil", "evil"},
        {"/abs", "absolute"},
        {"C:x", "drive"},
        {"good.txt", "good"},
        {"sub\\..\\..\\escape", "backslashes"},
        {"sub/inner.txt", "inner"},
    });
    char names[3 * 32] = {};
    const int32_t written = Command_Unzip(zip.c_str(), "out", 3, 32, names);

    EXPECT_EQ(written, 2);
    EXPECT_EQ(ReadFile(g_saveRoot + "/out/good.txt"), "good");
    EXPECT_EQ(ReadFile(g_saveRoot + "/out/sub/inner.txt"), "inner");
    EXPECT_STREQ(names, "out/good.txt");
    EXPECT_STREQ(names + 32, "out/sub/inner.txt");
    EXPECT_STREQ(names + 64, "");
    // Nothing landed outside the destination, anywhere under the test folder.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name != "evil" && name != "abs" && name != "escape" && name.find(':') == std::string::npos)
            << entry.path();
    }
}

TEST_F(ZipUnzipTest, EntryNameRules)
{
    const std::pair<const char*, bool> cases[] = {
        {"file", true},      {"a/b/c", true},     {"a..b", true},   {"..a", true},   {"./x", true},
        {"", false},         {"..", false},       {"../x", false},  {"a/../b", false}, {"a/..", false},
        {"a\\..\\b", false}, {"/x", false},       {"\\x", false},   {"C:x", false},  {"z:/x", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(Unzip_EntryNameIsSafe(name), safe) << '"' << name << '"';
    EXPECT_FALSE(Unzip_EntryNameIsSafe(nullptr));
}

TEST_F(ZipUnzipTest, NameSlotsAreCutToTheirSizeAndEmptyEntriesAreNotWritten)
{
    const std::string zip = MakeZip({{"empty.txt", ""}, {"folder/", ""}, {"a-long-name.txt", "x"}, {"b", "y"}});
    char names[2 * 8];
    std::memset(names, '#', sizeof names);
    EXPECT_EQ(Command_Unzip(zip.c_str(), "d", 1, 8, names), 4);  // the empty two count as unpacked
    EXPECT_STREQ(names, "d/a-lon");
    EXPECT_EQ(names[8], '#');  // only one slot was offered
    EXPECT_FALSE(fs::exists(g_saveRoot + "/d/empty.txt"));
    EXPECT_EQ(ReadFile(g_saveRoot + "/d/b"), "y");
    // No name buffer at all is fine too.
    EXPECT_EQ(Command_Unzip(zip.c_str(), "e", 4, 8, nullptr), 4);
}

TEST_F(ZipUnzipTest, ADamagedEntryLeavesNoPartialFileAndKeepsTheOldOne)
{
    const std::string payload(100000, 'p');
    const std::string zip = MakeZip({{"first.txt", "first"}, {"broken.bin", payload}, {"last.txt", "last"}});
    // Damage the stored bytes of the big entry: its checksum no longer holds.
    std::string bytes = ReadFile(zip);
    const size_t at = bytes.find(payload.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5000] = 'q';
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    fs::create_directories(g_saveRoot + "/out");
    std::ofstream(g_saveRoot + "/out/broken.bin") << "old";

    char names[3 * 64] = {};
    const int32_t written = Command_Unzip(zip.c_str(), "out", 3, 64, names);
    const std::string logged = Logged();

    EXPECT_EQ(written, 2);
    EXPECT_NE(logged.find("read underflow detected"), std::string::npos) << logged;
    EXPECT_EQ(ReadFile(g_saveRoot + "/out/broken.bin"), "old");
    EXPECT_EQ(ReadFile(g_saveRoot + "/out/last.txt"), "last");
    EXPECT_STREQ(names + 64, "out/last.txt");
    // No temporary file is left beside them.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(g_saveRoot + "/out"))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"broken.bin", "first.txt", "last.txt"}));
}

TEST_F(ZipUnzipTest, UnreadableArchivesAndAMissingSaveAreaWriteNothing)
{
    EXPECT_EQ(Command_Unzip((folder + "/missing.zip").c_str(), "out", 0, 0, nullptr), 0);
    std::ofstream(game + "/not.zip") << "not a zip archive";
    EXPECT_EQ(Command_Unzip((game + "/not.zip").c_str(), "out", 0, 0, nullptr), 0);
    EXPECT_EQ(Command_Unzip(nullptr, "out", 0, 0, nullptr), 0);
    std::string logged = Logged();
    EXPECT_NE(logged.find("Unable to open " + folder + "/missing.zip for decompression"), std::string::npos)
        << logged;

    // A save-folder name that is not one plain name gives no save area.
    const std::string zip = MakeZip({{"good.txt", "good"}});
    const char* name = GameHeader.gameName;
    GameHeader.gameName = "";
    EXPECT_EQ(Command_Unzip(zip.c_str(), "out", 0, 0, nullptr), 0);
    GameHeader.gameName = name;
    logged = Logged();
    EXPECT_NE(logged.find("UNZIP: Failed to write compressed file entry :o"), std::string::npos) << logged;
    EXPECT_FALSE(fs::exists(g_saveRoot + "/out/good.txt"));
}

// An archive the game saved is taken before the game's own of that name;
// an archive outside both folders is not opened.
TEST_F(ZipUnzipTest, TheSaveAreasArchiveComesBeforeTheGamesAndOthersAreRefused)
{
    MakeZip({{"which.txt", "bundled"}});
    MakeZip({{"which.txt", "saved"}}, g_saveRoot);
    EXPECT_EQ(Command_Unzip("test.zip", "a", 0, 0, nullptr), 1);
    EXPECT_EQ(ReadFile(g_saveRoot + "/a/which.txt"), "saved");
    fs::remove(g_saveRoot + "/test.zip");
    EXPECT_EQ(Command_Unzip("test.zip", "b", 0, 0, nullptr), 1);
    EXPECT_EQ(ReadFile(g_saveRoot + "/b/which.txt"), "bundled");
    const std::string outside = MakeZip({{"which.txt", "outside"}}, folder);
    EXPECT_EQ(Command_Unzip(outside.c_str(), "c", 0, 0, nullptr), 0);
    EXPECT_FALSE(fs::exists(g_saveRoot + "/c"));
}

// zip_unzip answers the entries it unpacked, not the archive's count: of
// six entries, three that would leave the folder are refused and a damaged
// one fails, so two count. An empty entry needs no file and counts.
TEST_F(ZipUnzipTest, TheBuiltInAnswersTheEntriesUnpacked)
{
    for (int32_t i = 0; i < JsonCsvZipBuiltins.count; ++i)
        Function_Register(JsonCsvZipBuiltins.entries[i].name, JsonCsvZipBuiltins.entries[i].function,
                          JsonCsvZipBuiltins.entries[i].argc);
    const std::string payload(100000, 'p');
    const std::string zip = MakeZip({{"../up.txt", "up"},
                                     {"good.txt", "good"},
                                     {"/abs.txt", "absolute"},
                                     {"broken.bin", payload},
                                     {"C:drive.txt", "drive"},
                                     {"sub/inner.txt", "inner"}});
    std::string bytes = ReadFile(zip);
    const size_t at = bytes.find(payload.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5000] = 'q';
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;

    EXPECT_EQ(BuiltinNumber("zip_unzip", {TextArg("test.zip"), TextArg("out")}), 2.0);
    EXPECT_EQ(ReadFile(g_saveRoot + "/out/good.txt"), "good");
    EXPECT_EQ(ReadFile(g_saveRoot + "/out/sub/inner.txt"), "inner");
    EXPECT_FALSE(fs::exists(g_saveRoot + "/out/broken.bin"));

    MakeZip({{"folder/", ""}, {"empty.txt", ""}, {"full.txt", "full"}});
    EXPECT_EQ(BuiltinNumber("zip_unzip", {TextArg("test.zip"), TextArg("second")}), 3.0);
    EXPECT_EQ(BuiltinNumber("zip_unzip", {TextArg("missing.zip"), TextArg("third")}), 0.0);
}

}  // namespace
