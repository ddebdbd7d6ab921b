// Unpacking of '@' files: moves stay inside the folder, never overwrite and
// leave anything refused where it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runner/run/AtFiles.h"

namespace {

namespace fs = std::filesystem;

class AtFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The unpacked folder sits inside a parent of its own, so any move that escaped it would
        // show up in parent_.
        char parent[] = "/tmp/runner-at-XXXXXX";
        ASSERT_NE(mkdtemp(parent), nullptr);
        parent_ = parent;
        folder_ = parent_ / "game";
        fs::create_directory(folder_);
        // File_MoveAtSigns resolves names against this directory descriptor.
        fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd_, 0);
    }

    void TearDown() override
    {
        close(fd_);
        fs::remove_all(parent_);
    }

    void Write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path parent_;
    fs::path folder_;
    int fd_ = -1;
};

TEST_F(AtFilesTest, EachAtSignBecomesAFolder)
{
    Write(folder_ / "a@b@c.txt", "deep");
    Write(folder_ / "x@y.txt", "one");
    Write(folder_ / "plain.txt", "stays");
    // The return value counts the files moved; the name without an '@' is not counted.
    EXPECT_EQ(Runner_UnpackFlatFiles(folder_.c_str()), 2);
    EXPECT_EQ(Read(folder_ / "a" / "b" / "c.txt"), "deep");
    EXPECT_EQ(Read(folder_ / "x" / "y.txt"), "one");
    EXPECT_FALSE(fs::exists(folder_ / "a@b@c.txt"));
    EXPECT_TRUE(fs::exists(folder_ / "plain.txt"));
}

TEST_F(AtFilesTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    // Each name would give a leading '..', an empty first or middle component, a '.' component, an
    // empty last component, or '..' components.
    const char* names[] = {"..@escape.txt", "@abs.txt", "a@@b.txt", "a@.@b.txt", "trailing@", "a@..@..@x"};
    for (const char* name : names) {
        Write(folder_ / name, "stay");
        EXPECT_EQ(File_MoveAtSigns(fd_, name), AtSignMove_Refused) << name;
        EXPECT_EQ(Read(folder_ / name), "stay") << name;
    }
    EXPECT_FALSE(fs::exists(parent_ / "escape.txt"));
    // One component of 2,100 characters is refused as well.
    EXPECT_EQ(File_MoveAtSigns(fd_, std::string(2100, 'a').append("@b").c_str()), AtSignMove_Refused);
}

TEST_F(AtFilesTest, AnExistingFileIsNeverOverwritten)
{
    Write(folder_ / "d" / "f.txt", "old");
    Write(folder_ / "d@f.txt", "new");
    // Neither file changes, so the existing target keeps "old" and the source keeps "new".
    EXPECT_EQ(File_MoveAtSigns(fd_, "d@f.txt"), AtSignMove_TargetExists);
    EXPECT_EQ(Read(folder_ / "d" / "f.txt"), "old");
    EXPECT_EQ(Read(folder_ / "d@f.txt"), "new");
}

TEST_F(AtFilesTest, ALinkedFolderIsNotFollowedOutOfTheFolder)
{
    fs::create_directory(parent_ / "outside");
    fs::create_directory_symlink(parent_ / "outside", folder_ / "link");
    Write(folder_ / "link@f.txt", "stay");
    EXPECT_EQ(File_MoveAtSigns(fd_, "link@f.txt"), AtSignMove_Failed);
    EXPECT_FALSE(fs::exists(parent_ / "outside" / "f.txt"));
    EXPECT_EQ(Read(folder_ / "link@f.txt"), "stay");
}

TEST_F(AtFilesTest, HiddenReadOnlyFoldersAndLinksStayWhereTheyAre)
{
    Write(folder_ / ".hidden@f.txt", "h");
    Write(folder_ / "ro@f.txt", "r");
    chmod((folder_ / "ro@f.txt").c_str(), 0444);
    fs::create_directory(folder_ / "dir@sub");
    fs::create_symlink(folder_ / "ro@f.txt", folder_ / "ln@f.txt");
    // Nothing moves: a hidden name, a read-only file, a folder and a link all stay where they are.
    EXPECT_EQ(Runner_UnpackFlatFiles(folder_.c_str()), 0);
    for (const char* name : {".hidden@f.txt", "ro@f.txt", "dir@sub", "ln@f.txt"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder_ / name))) << name;
}

}  // namespace
