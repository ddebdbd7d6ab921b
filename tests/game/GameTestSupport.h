#pragma once
// The game as its tests meet it: the real start-up (command line, start-up
// sequence, load with the link the game installs) over the built data.win,
// or over a small file made from the game's own description, whose code
// entries are the whole routine table so that the link binds them as it
// binds the real file's.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/data/WadImage.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/Description.h"
#include "tests/game/GamePaths.h"

namespace game_test {

inline std::string ReadText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The writer's description of the game, as the build generated it.
inline datafile::DataFileDesc GameDescription()
{
    datafile::DataFileDesc desc;
    std::string error;
    EXPECT_TRUE(datafile::Description_Parse(ReadText(GAME_DESCRIPTION_FILE), desc, error)) << error;
    return desc;
}

// The code entry of a routine in the game's table, or -1.
inline int32_t CodeIndexOf(const datafile::DataFileDesc& desc, const std::string& name)
{
    for (size_t i = 0; i < desc.code.size(); ++i)
        if (desc.code[i].name == name)
            return int32_t(i);
    return -1;
}

// Starts and stops the runner in this process, as `runner -game FILE` does.
class GameRunTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (started_)
            StopGame();
        if (!folder_.empty()) {
            unlink(ownFile_.c_str());
            rmdir(folder_.c_str());
        }
    }

    // The built game.
    void StartGame() { StartFile(GAME_DATA_FILE); }

    // A file written from `desc` into a folder of the test's own.
    void StartGame(const datafile::DataFileDesc& desc) { StartGame(datafile::DataFile_Build(desc)); }

    // A file of bytes already built: a suite that starts the same game
    // many times builds it once (under the sanitizers the writer's art
    // costs more than the start).
    void StartGame(const std::vector<uint8_t>& bytes)
    {
        char folder[] = "/tmp/runner-game-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        ownFile_ = folder_ + "/game.win";
        FILE* file = fopen(ownFile_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        StartFile(ownFile_);
    }

    void StartFile(const std::string& path)
    {
        CodeLink_Current = nullptr;
        std::vector<std::string> args{"runner", "-game", path};
        args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
        ParseCommandLine(args, false);
        KeepVideoUp();
        ASSERT_TRUE(Runner_InitSubsystems());
        FrameDisplay.pacing = false;
        Run_ExitCode = 0;
        StartupSequence();
        started_ = true;
        ASSERT_EQ(Run_ExitCode, 0) << Wad_LoadError();
        ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    }

    void StopGame()
    {
        started_ = false;
        Run_End();
        Runner_StopIO();
        ShutdownRunner();
        Runner_ResetGlobals();
        FrameDisplay.pacing = true;
    }

    // Further command-line options for the start ("--fixed-step", ...).
    std::vector<std::string> extraArgs_;
    bool started_ = false;
    std::string folder_;
    std::string ownFile_;
};

}  // namespace game_test
