// Files are opened beneath the folder they were allowed in: a folder of the
// save area swapped for a link to an outside folder, over and over, while
// the game writes into it never lets a byte out, whichever way the files
// are opened (the kernel's openat2 or the part-by-part walk). Reads of a
// pipe fail at once instead of waiting for a writer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FileScriptTest.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureTable.h"
#include "runner/support/OpenBeneath.h"

namespace {

using Clock = std::chrono::steady_clock;

// Swaps two names in one folder with renameat2(RENAME_EXCHANGE) as fast as
// it can until it is destroyed.
class Swapper {
public:
    Swapper(const std::string& folder, const char* first, const char* second)
        : folder_(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
        thread_ = std::thread([this, first, second] {
            while (!stop_.load()) {
                if (renameat2(folder_, first, folder_, second, RENAME_EXCHANGE) == 0)
                    swaps_.fetch_add(1);
            }
        });
    }
    ~Swapper()
    {
        stop_.store(true);
        thread_.join();
        close(folder_);
    }
    long Swaps() const { return swaps_.load(); }

private:
    int folder_;
    std::atomic<bool> stop_{false};
    std::atomic<long> swaps_{0};
    std::thread thread_;
};

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The real folder of the pair, wherever the swaps left it.
std::string RealFolderOf(const std::string& save)
{
    return std::filesystem::is_symlink(save + "/sub") ? save + "/link" : save + "/sub";
}

// Which way names are opened: the kernel's call (false) or the walk (true).
class SaveRaceTest : public FileScriptTest, public ::testing::WithParamInterface<bool> {
public:
    void SetUp() override
    {
        FileScriptTest::SetUp();
        OpenBeneath_UseWalk(GetParam());
        outside = root + "/outside";
        std::filesystem::create_directories(outside);
        std::filesystem::create_directories(save + "/sub");
        ASSERT_EQ(symlink(outside.c_str(), (save + "/link").c_str()), 0);
    }
    void TearDown() override
    {
        OpenBeneath_UseWalk(false);
        FileScriptTest::TearDown();
    }

    // One round of the game's saves: a text file, a buffer and an ini file.
    void WriteThree(double buffer)
    {
        const double text = CallReal("file_text_open_write", {Str("sub/f.txt")});
        if (text >= 1) {
            CallShow("file_text_write_string", {Real(text), Str("text")});
            CallShow("file_text_close", {Real(text)});
        }
        CallReal("buffer_save", {Real(buffer), Str("sub/f.bin")});
        CallShow("ini_open", {Str("sub/f.ini")});
        CallShow("ini_write_string", {Str("s"), Str("k"), Str("v")});
        CallShow("ini_close");
    }

    std::string outside;
};

TEST_P(SaveRaceTest, AFolderSwappedForALinkNeverLetsAWriteOut)
{
    const double buffer = CallReal("buffer_create", {Real(16), Real(BUFFER_KIND_GROW), Real(1)});
    ASSERT_GE(buffer, 0);
    CallReal("buffer_write", {Real(buffer), Real(BUFFER_U8), Real(65)});
    long swaps = 0;
    {
        Swapper swapper(save, "sub", "link");
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(2500);
        while (Clock::now() < end)
            WriteThree(buffer);
        swaps = swapper.Swaps();
    }
    EXPECT_GT(swaps, 1000);
    EXPECT_EQ(Names(outside), std::vector<std::string>()) << "written outside the save area";
    // The writes that got through landed in the real folder, whole, and no
    // temporary file was left anywhere.
    const std::string real = RealFolderOf(save);
    std::vector<std::string> inside = Names(real);
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<std::string>{"f.bin", "f.ini", "f.txt"}));
    EXPECT_EQ(Read(real + "/f.bin"), "A");
    EXPECT_EQ(Read(real + "/f.txt"), "text");
}

// The image writer and the archive extractor under the same race: a
// sprite saved as a PNG and an archive unpacked into "sub/" land in the
// real folder or nowhere, and leave no temporary file behind.
TEST_P(SaveRaceTest, PngsAndUnzippedFilesNeverGoOut)
{
    const uint8_t pixels[4 * 4 * 4] = {255, 0, 0, 255};
    ASSERT_TRUE(Image_WritePNGFile((game + "/s.png").c_str(), pixels, 4, 4));
    int error = 0;
    zip_t* archive = zip_open((game + "/a.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    static const char kEntry[] = "zipped";
    ASSERT_GE(zip_file_add(archive, "z.txt", zip_source_buffer(archive, kEntry, sizeof kEntry - 1, 0), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
    Sprite_Init();
    const double sprite = CallReal("sprite_add", {Str("s.png"), Real(1), Real(0), Real(0), Real(0), Real(0)});
    long swaps = 0;
    int rounds = 0;
    {
        Swapper swapper(save, "sub", "link");
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(2500);
        for (; Clock::now() < end; ++rounds) {
            CallShow("sprite_save", {Real(sprite), Real(0), Str("sub/f.png")});
            CallReal("zip_unzip", {Str("a.zip"), Str("sub")});
        }
        swaps = swapper.Swaps();
    }
    Sprite_FreeAll();
    Texture_FreeAll();
    ASSERT_GE(sprite, 0);
    EXPECT_GT(swaps, 1000);
    EXPECT_GT(rounds, 10);
    EXPECT_EQ(Names(outside), std::vector<std::string>()) << "written outside the save area";
    const std::string real = RealFolderOf(save);
    std::vector<std::string> inside = Names(real);
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<std::string>{"f.png", "z.txt"}));
    EXPECT_EQ(Read(real + "/z.txt"), "zipped");
    EXPECT_EQ(Read(real + "/f.png").substr(1, 3), "PNG");
}

INSTANTIATE_TEST_SUITE_P(BothWays, SaveRaceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Walk" : "Openat2"; });

// OpenBeneath itself, both ways: what opens and what is refused.
TEST(OpenBeneath, LinksAndWaysOutAreRefusedEitherWay)
{
    char pattern[] = "/tmp/beneath-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    std::filesystem::create_directories(root + "/top/a/b");
    std::filesystem::create_directories(root + "/out");
    SandboxFolders::Write(root + "/top/a/b/f", "f");
    SandboxFolders::Write(root + "/out/g", "g");
    ASSERT_EQ(symlink((root + "/out").c_str(), (root + "/top/a/up").c_str()), 0);
    ASSERT_EQ(symlink((root + "/top/a/b/f").c_str(), (root + "/top/a/b/inner").c_str()), 0);
    ASSERT_EQ(symlink("b", (root + "/top/a/rel").c_str()), 0);
    const int top = open((root + "/top").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    const struct {
        const char* rest;
        bool opens;
    } cases[] = {
        {"a/b/f", true},  {"a//b/./f", true}, {"", true},          {"a/b", true},
        {"a/up/g", false}, {"a/b/inner", false}, {"a/rel/f", false}, {"a/../a/b/f", false},
        {"../out/g", false}, {"/etc/hostname", false}, {"a/b/missing", false},
    };
    for (const bool walk : {false, true}) {
        OpenBeneath_UseWalk(walk);
        for (const auto& c : cases) {
            const int fd = OpenBeneath(top, c.rest, O_RDONLY, 0);
            EXPECT_EQ(fd >= 0, c.opens) << c.rest << (walk ? " (walk)" : " (openat2)");
            if (fd >= 0)
                close(fd);
        }
        // Folders are made part by part and never through a link.
        const int made = OpenFolderBeneath(top, walk ? "a/new1/deeper" : "a/new2/deeper", O_RDONLY, true);
        EXPECT_GE(made, 0);
        if (made >= 0)
            close(made);
        EXPECT_LT(OpenFolderBeneath(top, "a/up/made", O_RDONLY, true), 0);
        EXPECT_FALSE(std::filesystem::exists(root + "/out/made"));
    }
    OpenBeneath_UseWalk(false);
    EXPECT_TRUE(std::filesystem::is_directory(root + "/top/a/new1/deeper"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/top/a/new2/deeper"));
    close(top);
    std::filesystem::remove_all(root);
}

// Pipes in the game folder and the save area, read by the built-ins that
// read whole files; each gives its failure answer at once. Should one wait
// after all, a watchdog opens the pipes for writing so that the test ends
// and fails instead of hanging.
class PipeReadTest : public FileScriptTest {};

TEST_F(PipeReadTest, ReadsOfAPipeFailAtOnce)
{
    std::filesystem::create_directories(save);
    std::vector<std::string> pipes;
    for (const std::string& folder : {game, save})
        for (const char* name : {"/pipe.bin", "/pipe.csv", "/pipe.txt", "/pipe.ini", "/pipe.zip", "/pipe.map"}) {
            const std::string path = folder + (folder == save ? "/s" + std::string(name + 1) : std::string(name));
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
            pipes.push_back(path);
        }
    std::atomic<bool> done{false};
    std::atomic<bool> fired{false};
    std::thread watchdog([&] {
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
        while (!done.load()) {
            if (Clock::now() > limit) {
                fired.store(true);
                for (const std::string& pipe : pipes) {
                    const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                        close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const Clock::time_point start = Clock::now();
    for (const std::string prefix : {"", "s"}) {
        const std::string bin = prefix + "pipe.bin", csv = prefix + "pipe.csv", txt = prefix + "pipe.txt";
        EXPECT_EQ(CallReal("buffer_load", {Str(bin.c_str())}), -1) << bin;
        EXPECT_EQ(CallReal("load_csv", {Str(csv.c_str())}), -1) << csv;
        EXPECT_EQ(CallReal("file_text_open_read", {Str(txt.c_str())}), -1) << txt;
        EXPECT_EQ(CallReal("file_bin_open", {Str(bin.c_str()), Real(0)}), -1) << bin;
        EXPECT_EQ(CallReal("file_exists", {Str(bin.c_str())}), 0) << bin;
        const std::string zip = prefix + "pipe.zip", map = prefix + "pipe.map";
        EXPECT_EQ(CallReal("zip_unzip", {Str(zip.c_str()), Str("out")}), 0) << zip;
        EXPECT_EQ(CallReal("gamepad_add_hardware_mapping_from_file", {Str(map.c_str())}), 0) << map;
        CallShow("ini_open", {Str((prefix + "pipe.ini").c_str())});
        EXPECT_EQ(CallShow("ini_read_string", {Str("s"), Str("k"), Str("none")}), "\"none\"");
        CallShow("ini_close");
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    done.store(true);
    watchdog.join();
    EXPECT_FALSE(fired.load()) << "a read waited on a pipe";
    EXPECT_LT(seconds, 5.0);
    EXPECT_NE(Logged().find("Error! '" + game + "/pipe.bin' is not a regular file: it is not read.\n"),
              std::string::npos)
        << Logged();
    for (const std::string& pipe : {save + "/spipe.csv", game + "/pipe.zip", game + "/pipe.map"})
        EXPECT_NE(Logged().find("Error! '" + pipe + "' is not a regular file: it is not read.\n"), std::string::npos)
            << pipe;
}

}  // namespace
