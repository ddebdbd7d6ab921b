// The save sandbox: which real path a script's file name reaches for
// reading and for writing, and what it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "SandboxFixture.h"
#include "runner/core/MemoryManager.h"
#include "runner/run/Options.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

namespace {

// Adds nothing to SandboxFixture, so each test below uses its game folder, save area, root, log
// and Write/Read helpers as they are.
class SaveSandboxTest : public SandboxFixture {};

TEST_F(SaveSandboxTest, NamesResolveToTheGameFolderForReadingAndTheSaveAreaForWriting)
{
    // {name, read path, write path}; "" means refused. "@G" stands for the
    // game folder, "@S" for the save area, "@R" for the test's root.
    const struct {
        const char* name;
        const char* read;
        const char* write;
    } cases[] = {
        {"save.sav", "@G/save.sav", "@S/save.sav"},
        {"sub\\deep/./x.ini", "@G/sub/deep/x.ini", "@S/sub/deep/x.ini"},
        {"sub/../save.sav", "@G/save.sav", "@S/save.sav"},
        {"@G/abs.txt", "@G/abs.txt", "@S/abs.txt"},
        {"@S/kept.txt", "", "@S/kept.txt"},  // already in the save area: unchanged
        {"@S/../SbGame/kept.txt", "", "@S/kept.txt"},
        {"../outside.txt", "", ""},
        {"@R/data/Other/x", "", ""},        // another game's save area
        {"@S2/x", "", ""},                  // shares the save area's first letters only
        {"/etc/passwd", "", ""},
        {"", "", ""},
    };
    // Replaces only a mark at the very start of the text, and only the first mark in the list that
    // matches. Text with no mark, including "", is returned unchanged, so an expected "" still
    // means refused. For example, "@S2/x" becomes save + "2/x".
    auto expand = [&](std::string text) {
        for (const auto& [mark, with] : {std::pair<std::string, std::string>{"@S2", save + "2"},
                                         {"@G", game}, {"@S", save}, {"@R", root}}) {
            if (text.rfind(mark, 0) == 0)
                return with + text.substr(mark.size());
        }
        return text;
    };
    // Every name is checked both ways, because a name can be readable but not writable (the "@S"
    // rows) or fine for both.
    for (const auto& c : cases) {
        const std::string name = expand(c.name);
        EXPECT_EQ(SaveSandbox_ReadPath(name.c_str()), expand(c.read)) << name;
        EXPECT_EQ(SaveSandbox_WritePath(name.c_str()), expand(c.write)) << name;
    }
    // Both kinds of refusal are logged with the name as given or as resolved. The "../outside.txt"
    // case shows up in the log as root + "/outside.txt", after "..".
    EXPECT_NE(Logged().find("Error! not allowing file operation with filename '/etc/passwd'.\n"), std::string::npos);
    EXPECT_NE(Logged().find("Error! not allowing file operation with filename '" + root + "/outside.txt'.\n"),
              std::string::npos);
    // A null name is refused for both reading and writing rather than being treated as "".
    EXPECT_EQ(SaveSandbox_ReadPath(nullptr), "");
    EXPECT_EQ(SaveSandbox_WritePath(nullptr), "");
}

TEST_F(SaveSandboxTest, LinksLeadingOutOfTheirFolderAreRefused)
{
    Write(root + "/secret.txt", "secret");
    std::filesystem::create_directories(save);
    // Every link except "inside" points at the root or at something under it, which is outside
    // both the save area and the game folder.
    ASSERT_EQ(symlink(root.c_str(), (save + "/out").c_str()), 0);
    ASSERT_EQ(symlink((root + "/secret.txt").c_str(), (save + "/file").c_str()), 0);
    ASSERT_EQ(symlink((root + "/nowhere").c_str(), (save + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (game + "/up").c_str()), 0);
    ASSERT_EQ(symlink((save + "/inner").c_str(), (save + "/inside").c_str()), 0);
    // The folder is made after the link, so "inside" resolves to a real folder by the time the
    // paths are checked.
    std::filesystem::create_directories(save + "/inner");

    // Each of these is refused both when its path is resolved and when a whole file is written
    // through it.
    for (const char* name : {"out/secret.txt", "out/new.txt", "file", "dangling"}) {
        EXPECT_EQ(SaveSandbox_WritePath(name), "") << name;
        EXPECT_FALSE(LoadSave_WriteFile(name, "x", 1)) << name;
    }
    EXPECT_EQ(SaveSandbox_ReadPath("up/secret.txt"), "");
    EXPECT_EQ(SaveSandbox_WritePath("inside/x"), save + "/inside/x");  // a link that stays inside is fine
    // Nothing was written through the links. The secret keeps its text, and neither "new.txt" nor
    // the dangling link's target was created.
    EXPECT_EQ(Read(root + "/secret.txt"), "secret");
    EXPECT_FALSE(std::filesystem::exists(root + "/new.txt"));
    EXPECT_FALSE(std::filesystem::exists(root + "/nowhere"));
}

TEST_F(SaveSandboxTest, ASaveFolderNameThatIsNotOnePlainNameRefusesEveryWrite)
{
    for (const char* name : {"", ".", "..", "a/b", "..\\x", "/abs"}) {
        // Main_ResetPaths recomputes the save area from the header name, so each bad name is tried
        // as the game's own name.
        GameHeader.gameName = name;
        Main_ResetPaths();
        EXPECT_EQ(SaveSandbox_WritePath("save.sav"), "") << name;
        EXPECT_FALSE(LoadSave_WriteFile("save.sav", "x", 1)) << name;
    }
    EXPECT_NE(Logged().find("is not one plain folder name"), std::string::npos);
    // The refused names must not make the writes fall back to the data folder or the root.
    EXPECT_FALSE(std::filesystem::exists(root + "/data/save.sav"));
    EXPECT_FALSE(std::filesystem::exists(root + "/save.sav"));
}

// Opening the data file comes before its header names the save folder: the
// read is anchored in the game folder and no error is reported.
TEST_F(SaveSandboxTest, BeforeAGameIsLoadedReadsWorkAndNothingIsReported)
{
    Write(game + "/data.win", "x");
    // A null name stands for the moment before any data file has been read.
    GameHeader.gameName = nullptr;
    Main_ResetPaths();
    EXPECT_EQ(SaveSandbox_ReadPath("data.win"), game + "/data.win");
    EXPECT_EQ(Logged().find("Error!"), std::string::npos) << Logged();
    EXPECT_EQ(SaveSandbox_WritePath("save.sav"), "") << "nowhere to write yet";
}

TEST_F(SaveSandboxTest, PickedLiftedAndLaunchingPathsPass)
{
    const std::string elsewhere = root + "/picked/File.txt";
    EXPECT_EQ(SaveSandbox_ReadPath(elsewhere.c_str()), "");
    // The second argument is passed as false here and true for the write permissions below.
    File_AllowRead((root + "/picked/file.TXT").c_str(), false);  // whole names fold ASCII case
    EXPECT_EQ(SaveSandbox_ReadPath(elsewhere.c_str()), elsewhere);
    EXPECT_EQ(SaveSandbox_WritePath(elsewhere.c_str()), "");
    // "/pick" is a prefix of "/picked" but does not end at a separator, so it grants nothing.
    File_AllowWrite((root + "/pick").c_str(), true);  // a folder ends at a separator
    EXPECT_EQ(SaveSandbox_WritePath(elsewhere.c_str()), "");
    File_AllowWrite((root + "/picked").c_str(), true);  // folders compare exactly
    EXPECT_EQ(SaveSandbox_WritePath(elsewhere.c_str()), elsewhere);
    // Only the case differs, and folders compare exactly, so this is refused.
    EXPECT_EQ(SaveSandbox_WritePath((root + "/Picked/x").c_str()), "");

    // The trailing separator is part of the folder that is set. Setting "" afterwards clears it
    // again.
    SaveSandbox_SetLaunchingSaveFolder(root + "/data/Parent/");
    EXPECT_EQ(SaveSandbox_WritePath((root + "/data/Parent/p.sav").c_str()), root + "/data/Parent/p.sav");
    SaveSandbox_SetLaunchingSaveFolder("");

    // The option lets any absolute path through for both reading and writing. It is set back to
    // false so later tests keep the sandbox.
    Options_Game.fileAccess = true;
    EXPECT_EQ(SaveSandbox_WritePath("/etc/x"), "/etc/x");
    EXPECT_EQ(SaveSandbox_ReadPath("/etc/x"), "/etc/x");
    Options_Game.fileAccess = false;
}

TEST_F(SaveSandboxTest, WholeFilesReadFromTheGameAndWriteIntoTheSaveArea)
{
    Write(game + "/save.sav", "shipped");
    ASSERT_TRUE(LoadSave_WriteFile("dir/save.sav", "saved", 5));
    EXPECT_EQ(Read(save + "/dir/save.sav"), "saved");
    // The same name writes to the save area and leaves the shipped copy in the game folder
    // unchanged.
    ASSERT_TRUE(LoadSave_WriteFile("save.sav", "saved", 5));
    EXPECT_EQ(Read(game + "/save.sav"), "shipped");

    // The 99 is there to prove the size gets overwritten.
    uint32_t size = 99;
    char* data = LoadSave_ReadFile("save.sav", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, size), "shipped");
    // The read data is followed by a zero byte one past the size.
    EXPECT_EQ(data[size], '\0');
    MemoryManager_Free(data);
    data = LoadSave_ReadSaveFile("save.sav", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, size), "saved");
    MemoryManager_Free(data);
    // A missing file gives null and sets the size to 0. A refused path gives the same answer.
    EXPECT_EQ(LoadSave_ReadFile("missing", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(LoadSave_ReadFile("/etc/hostname", &size), nullptr);  // refused reads as missing

    EXPECT_TRUE(File_ExistsSavePath("save.sav"));
    EXPECT_TRUE(File_ExistsReadPath("save.sav"));
    EXPECT_FALSE(File_ExistsSavePath("dir"));  // a folder is not a file
    // Deleting acts on the save area only, so the game's copy survives.
    EXPECT_TRUE(File_Delete("save.sav"));
    EXPECT_FALSE(File_ExistsSavePath("save.sav"));
    EXPECT_TRUE(std::filesystem::exists(game + "/save.sav"));
    // Nothing but the two saves was left behind: no temporary files.
    size_t files = 0;
    // Only "dir/save.sav" should remain, because "save.sav" was deleted.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(save))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(SaveSandboxTest, ResolvedPathsThatDoNotFitAreRefused)
{
    // A 32-byte buffer is expected to be too short for the resolved path. It must then be emptied,
    // not left holding "stale".
    char out[32] = "stale";
    EXPECT_FALSE(ResolveSavePath(out, sizeof out, "save.sav"));
    EXPECT_STREQ(out, "");
    char big[2048];
    ASSERT_TRUE(ResolveSavePath(big, sizeof big, "a/b/save.sav"));
    EXPECT_EQ(std::string(big), save + "/a/b/save.sav");
    EXPECT_TRUE(std::filesystem::is_directory(save + "/a/b"));  // the folders it needs are made
    ASSERT_TRUE(ResolveReadPath(big, sizeof big, "save.sav"));
    EXPECT_EQ(std::string(big), game + "/save.sav");
    // A name of PATH_MAX characters cannot fit once the folder is put in front of it.
    const std::string longName(PATH_MAX, 'n');
    EXPECT_EQ(SaveSandbox_WritePath(longName.c_str()), "");
    EXPECT_EQ(SaveSandbox_ReadPath(longName.c_str()), "");
}

TEST_F(SaveSandboxTest, TheTemporaryFolderComesFromTheEnvironment)
{
    const char* had = getenv("TMPDIR");
    // The value is copied because setenv may overwrite the string that getenv returned.
    const std::string keep = had != nullptr ? had : "";
    setenv("TMPDIR", "/var/tmp/x", 1);
    Runner_InitTempDir();
    EXPECT_EQ(Runner_GetTempDir(), "/var/tmp/x");
    unsetenv("TMPDIR");
    Runner_InitTempDir();
    // With TMPDIR unset, the folder falls back to "/tmp".
    EXPECT_EQ(Runner_GetTempDir(), "/tmp");
    // If TMPDIR was not set before, it is left unset.
    if (had != nullptr)
        setenv("TMPDIR", keep.c_str(), 1);
}

}  // namespace
