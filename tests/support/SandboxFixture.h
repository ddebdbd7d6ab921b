#pragma once
// A game in a fresh temporary folder as a player would have it: the game
// file in <root>/game, the local data folder at <root>/data (through
// XDG_DATA_HOME, so the save area is <root>/data/SbGame), and the process
// started in the game's folder. Main-console lines are collected. Every
// setting is put back and the folder removed when the test ends.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/run/CommandLine.h"
#include "runner/core/ProgramPaths.h"

struct SandboxFolders {
    void Enter()
    {
        char pattern[] = "/tmp/sandbox-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        game = root + "/game";
        save = root + "/data/SbGame";
        std::filesystem::create_directories(game);
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        ASSERT_EQ(chdir(game.c_str()), 0);
        const char* xdg = getenv("XDG_DATA_HOME");
        hadXdg = xdg != nullptr;
        oldXdg = hadXdg ? xdg : "";
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        oldGameFile = CommandLine_Options.gameFile;
        CommandLine_Options.gameFile = game + "/data.win";
        oldName = GameHeader.gameName;
        GameHeader.gameName = "SbGame";
        Main_ResetPaths();
        oldMain = MainConsole;
        MainConsole = &log;
    }

    void Leave()
    {
        MainConsole = oldMain;
        GameHeader.gameName = oldName;
        CommandLine_Options.gameFile = oldGameFile;
        Main_ResetPaths();
        if (hadXdg)
            setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string Logged() const { return log.Text() != nullptr ? log.Text() : ""; }

    std::string root, game, save;
    TErrStreamConsole log;

    std::string oldCwd, oldXdg, oldGameFile;
    bool hadXdg = false;
    const char* oldName = nullptr;
    tagIConsole* oldMain = nullptr;
};

class SandboxFixture : public ::testing::Test, public SandboxFolders {
protected:
    void SetUp() override { Enter(); }
    void TearDown() override { Leave(); }
};
