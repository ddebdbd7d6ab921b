// The allowed-path lists: folder and file entries, letter case, and paths
// that try to leave an entry.
#include <gtest/gtest.h>

#include "runner/support/AllowedPaths.h"

namespace {

struct PathCase {
    const char* path;
    bool allowed;
};

TEST(AllowedPathsTest, FoldersCoverWhatLiesBelowThemAndFilesMatchInAnyCase)
{
    WhitelistEntry* list = nullptr;
    EXPECT_FALSE(File_IsWhitelisted(list, "/anything"));
    ASSERT_NE(File_AddToWhitelist(&list, "/home/u/Saves/", true), nullptr);
    ASSERT_NE(File_AddToWhitelist(&list, "C:\\Picked\\Level.DAT", false), nullptr);
    const PathCase cases[] = {
        {"/home/u/Saves", true},
        {"/home/u/Saves/slot1.sav", true},
        {"/home/u//Saves/./deep/x", true},
        {"\\home\\u\\Saves\\win.sav", true},
        {"/home/u/saves/slot1.sav", false},  // folders compare with case
        {"/home/u/Saves2/x", false},         // a folder ends at a separator
        {"/home/u/Saves/../secret", false},  // never climbs out
        {"/home/u", false},
        {"c:/picked/level.dat", true},  // files compare without case
        {"C:/Picked/Level.DAT.bak", false},
        {"", false},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(File_IsWhitelisted(list, c.path), c.allowed) << c.path;
    EXPECT_TRUE(File_IsWhitelistedFolder(list, "/home/u/Saves/a"));
    EXPECT_FALSE(File_IsWhitelistedFolder(list, "C:/Picked/Level.DAT"));
    // Lists other tests of the program left go first: the global is replaced.
    File_ClearWhitelists();
    File_SaveWhitelist = list;
    File_ClearWhitelists();
    EXPECT_EQ(File_SaveWhitelist, nullptr);
}

TEST(AllowedPathsTest, EmptyAndClimbingEntriesAreNotAdded)
{
    WhitelistEntry* list = nullptr;
    EXPECT_EQ(File_AddToWhitelist(&list, "", true), nullptr);
    EXPECT_EQ(File_AddToWhitelist(&list, "/./", true), nullptr);
    EXPECT_EQ(File_AddToWhitelist(&list, "/a/../b", true), nullptr);
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(File_IsWhitelisted(list, "/b/c"));
}

}  // namespace
