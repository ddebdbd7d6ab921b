// The entry's path helpers.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "runner/data/GameHeader.h"
#include "runner/run/CommandLine.h"
#include "runner/core/ProgramPaths.h"

namespace {

TEST(MainTest, TheGameDirectoryIsTheGameFilesFolderWithATrailingSlash)
{
    const struct {
        const char* game;
        const char* folder;
    } cases[] = {{"/games/one/data.win", "/games/one/"}, {"/data.win", "/"}, {"data.win", "/"}};
    // Main_ResetPaths follows each parse before the folder is read. A bare file name yields "/".
    for (const auto& c : cases) {
        ParseCommandLine(std::vector<std::string>{"runner", "-game", c.game}, false);
        Main_ResetPaths();
        EXPECT_EQ(GetGameDirectory(), c.folder) << c.game;
    }
    // A command line without -game is restored so later tests do not inherit the last game path.
    ParseCommandLine(std::vector<std::string>{"runner"}, false);
    Main_ResetPaths();
}

TEST(MainTest, TheSaveAreaIsTheGamesFolderUnderTheLocalDataFolder)
{
    const char* saved = getenv("XDG_DATA_HOME");
    // The value is copied because setenv may overwrite the string getenv returned.
    std::string keep = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    Main_ResetPaths();
    GameHeader.gameName = nullptr;
    EXPECT_EQ(GetSavePrePend(), "");  // no game name yet
    GameHeader.gameName = "Mini";
    // The prepend is XDG_DATA_HOME, then the game name, each followed by a slash.
    EXPECT_EQ(GetSavePrePend(), "/tmp/xdg/Mini/");
    GameHeader.gameName = nullptr;
    Main_ResetPaths();
    // The variable is put back as it was, or removed if it was unset.
    if (saved != nullptr)
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
