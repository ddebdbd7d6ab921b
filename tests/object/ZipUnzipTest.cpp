/*
 * Tests zip extraction by building small archives with libzip in a fresh temporary folder and
 * passing them to Command_Unzip, which reports how many entries it wrote. The tests then check the
 * files under the save root, the fixed-size name slots filled by the call, and the messages
 * captured from stdout. Unzip_EntryNameIsSafe holds the rule for which entry paths are accepted.
 * SetUp gives each test its own folder with a save subfolder, and TearDown deletes the whole tree.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "runner/object/ZipUnzip.h"

namespace {

namespace fs = std::filesystem;

// Where the save area of the fixture would be. The engine has no save area
// yet (the file layer comes later), so the tests that extract into it wait,
// disabled, for that layer; they then point the save area here.
std::string g_saveRoot;

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ZipUnzipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX part in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/zip-unzip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        g_saveRoot = folder + "/save";
        fs::create_directories(g_saveRoot);
    }

    void TearDown() override
    {
        // This overload of remove_all reports failure through the error code instead of throwing,
        // so cleanup never ends the test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // An archive of (name, content) entries, each stored uncompressed so
    // that a test can find an entry's bytes in the file.
    std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const std::string path = folder + "/test.zip";
        int error = 0;
        // With ZIP_TRUNCATE, a second call in one test replaces the archive at the same path.
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto& [name, content] : entries) {
            // The zero flag means libzip does not take ownership of the buffer; the content is
            // read only at zip_close, while the entries are still alive.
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

TEST_F(ZipUnzipTest, DISABLED_EntriesThatWouldLeaveTheDestinationAreRefused)
{
    const std::string zip = MakeZip({
        {"../evil", "evil"},
        {"/abs", "absolute"},
        {"C:x", "drive"},
        {"good.txt", "good"},
        {"sub\\..\\..\\escape", "backslashes"},
        {"sub/inner.txt", "inner"},
    });
    // Three slots of 32 bytes each; zeroing them makes an unused slot read as an empty string.
    char names[3 * 32] = {};
    testing::internal::CaptureStdout();
    const int32_t written = Command_Unzip(zip.c_str(), "out", 3, 32, names);
    testing::internal::GetCapturedStdout();

    // Only "good.txt" and "sub/inner.txt" of the six entries pass the name rule.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(ReadFile(g_saveRoot + "/out/good.txt"), "good");
    EXPECT_EQ(ReadFile(g_saveRoot + "/out/sub/inner.txt"), "inner");
    // Each slot holds the entry's path with the destination folder in front.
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
    // ".." is refused only as a whole component, with backslash counted as a separator; a leading
    // slash or backslash, a drive colon, and an empty name are refused.
    const std::pair<const char*, bool> cases[] = {
        {"file", true},      {"a/b/c", true},     {"a..b", true},   {"..a", true},   {"./x", true},
        {"", false},         {"..", false},       {"../x", false},  {"a/../b", false}, {"a/..", false},
        {"a\\..\\b", false}, {"/x", false},       {"\\x", false},   {"C:x", false},  {"z:/x", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(Unzip_EntryNameIsSafe(name), safe) << '"' << name << '"';
    EXPECT_FALSE(Unzip_EntryNameIsSafe(nullptr));
}

TEST_F(ZipUnzipTest, DISABLED_NameSlotsAreCutToTheirSizeAndEmptyEntriesAreNotWritten)
{
    const std::string zip = MakeZip({{"empty.txt", ""}, {"folder/", ""}, {"a-long-name.txt", "x"}, {"b", "y"}});
    // Filling with '#' shows any byte written past the one slot offered.
    char names[2 * 8];
    std::memset(names, '#', sizeof names);
    // The empty file and the folder entry are not counted, so only "a-long-name.txt" and "b" make
    // 2.
    EXPECT_EQ(Command_Unzip(zip.c_str(), "d", 1, 8, names), 2);
    // An 8-byte slot holds 7 characters and the terminator, so "d/a-long-name.txt" is cut to
    // "d/a-lon".
    EXPECT_STREQ(names, "d/a-lon");
    EXPECT_EQ(names[8], '#');  // only one slot was offered
    EXPECT_FALSE(fs::exists(g_saveRoot + "/d/empty.txt"));
    EXPECT_EQ(ReadFile(g_saveRoot + "/d/b"), "y");
    // No name buffer at all is fine too.
    EXPECT_EQ(Command_Unzip(zip.c_str(), "e", 4, 8, nullptr), 2);
}

TEST_F(ZipUnzipTest, DISABLED_ADamagedEntryLeavesNoPartialFileAndKeepsTheOldOne)
{
    const std::string payload(100000, 'p');
    const std::string zip = MakeZip({{"first.txt", "first"}, {"broken.bin", payload}, {"last.txt", "last"}});
    // Damage the stored bytes of the big entry: its checksum no longer holds.
    std::string bytes = ReadFile(zip);
    // The entry is stored uncompressed, so its first 64 bytes can be found in the archive; the
    // byte 5000 in is changed.
    const size_t at = bytes.find(payload.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5000] = 'q';
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    fs::create_directories(g_saveRoot + "/out");
    // An existing file with the broken entry's name must survive the failed write.
    std::ofstream(g_saveRoot + "/out/broken.bin") << "old";

    char names[3 * 64] = {};
    testing::internal::CaptureStdout();
    const int32_t written = Command_Unzip(zip.c_str(), "out", 3, 64, names);
    const std::string logged = testing::internal::GetCapturedStdout();

    EXPECT_EQ(written, 2);
    EXPECT_NE(logged.find("read underflow detected"), std::string::npos) << logged;
    EXPECT_EQ(ReadFile(g_saveRoot + "/out/broken.bin"), "old");
    EXPECT_EQ(ReadFile(g_saveRoot + "/out/last.txt"), "last");
    // The broken entry takes no slot, so the second slot, at offset 64, names "last.txt".
    EXPECT_STREQ(names + 64, "out/last.txt");
    for (const auto& entry : fs::directory_iterator(g_saveRoot + "/out"))
        EXPECT_EQ(entry.path().string().find(".unzip-part"), std::string::npos) << entry.path();
}

TEST_F(ZipUnzipTest, UnreadableArchivesAndAMissingSaveAreaWriteNothing)
{
    testing::internal::CaptureStdout();
    // A missing archive, a file that is not a zip, and a null path each write nothing.
    EXPECT_EQ(Command_Unzip((folder + "/missing.zip").c_str(), "out", 0, 0, nullptr), 0);
    std::ofstream(folder + "/not.zip") << "not a zip archive";
    EXPECT_EQ(Command_Unzip((folder + "/not.zip").c_str(), "out", 0, 0, nullptr), 0);
    EXPECT_EQ(Command_Unzip(nullptr, "out", 0, 0, nullptr), 0);
    std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("Unable to open " + folder + "/missing.zip for decompression"), std::string::npos)
        << logged;

    const std::string zip = MakeZip({{"good.txt", "good"}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(Command_Unzip(zip.c_str(), "out", 0, 0, nullptr), 0);
    logged = testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("UNZIP: Failed to write compressed file entry :o"), std::string::npos) << logged;
    EXPECT_FALSE(fs::exists(g_saveRoot + "/out/good.txt"));
}

}  // namespace
