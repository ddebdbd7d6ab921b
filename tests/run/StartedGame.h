#pragma once
// A writer-made game started in this process by the real start-up, with
// its code entries bound to routines of the test, so that a test can push
// SDL events between frames and see what the routines saw. Frames run with
// fixed steps (every clock the game reads moves one step per frame) and
// without waiting.

#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/data/WadImage.h"
#include "runner/platform/EventPump.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/startup/FrameLoop.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

class StartedGame {
public:
    ~StartedGame()
    {
        if (started_)
            Stop();
        if (!path_.empty()) {
            unlink(path_.c_str());
            rmdir(folder_.c_str());
        }
    }

    // Writes the game, binds its code entries to `pairs` (in the order of
    // the game's code entries) and starts it.
    void Start(const datafile::DataFileDesc& desc, const std::vector<CompiledFunctionPair>& pairs)
    {
        char folder[] = "/tmp/started-game-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/game.win";
        const std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
        FILE* file = fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        pairs_ = pairs;
        ParseCommandLine(std::vector<std::string>{"runner", "-game", path_, "--fixed-step"}, false);
        KeepVideoUp();
        ASSERT_TRUE(Runner_InitSubsystems());
        static CodeVariableRef* const noVariables[] = {nullptr};
        static CodeBuiltinRef* const noBuiltins[] = {nullptr};
        link_ = CompiledCodeLink{nullptr, 0, 0, 0, int32_t(pairs_.size()), noVariables, noBuiltins, pairs_.data(), nullptr};
        CodeLink_Current = &link_;
        FrameDisplay.pacing = false;
        StartupSequence();
        started_ = true;
        ASSERT_EQ(Run_ExitCode, 0) << Wad_LoadError();
        ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    }

    void Stop()
    {
        started_ = false;
        Run_End();
        Runner_StopIO();
        ShutdownRunner();
        Runner_ResetGlobals();
        FrameDisplay.pacing = true;
    }

    // Each frame as the main loop runs it, with the events pushed before it
    // pumped in first.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            ProcessMessages();
            memcpy(PointerTable_Game, PointerTable_Window, sizeof(PointerTable_Game));
            Run_Frame();
        }
    }

private:
    std::string folder_;
    std::string path_;
    std::vector<CompiledFunctionPair> pairs_;
    CompiledCodeLink link_{};
    bool started_ = false;
};
