#pragma once
// While alive, the run is headless and counts as started by another game,
// as the real start-up records them: no dialog is shown, and a raised error
// ends that game (its report shown, a pending end of game) and returns to
// its caller instead of ending the process. What it changed is put back
// when it ends, and a quit that a fatal report posted is dropped.

#include "runner/platform/EventPump.h"
#include "runner/run/CommandLine.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"

class ErrorsReturn {
public:
    ErrorsReturn()
        : m_headless(CommandLine_Options.headlessNoDialogs),
          m_launched(Run_LaunchedByGame),
          m_roomChangeCode(Run_RoomChangeCode),
          m_exitCode(Run_ExitCode)
    {
        CommandLine_Options.headlessNoDialogs = true;
        Run_LaunchedByGame = true;
    }
    ~ErrorsReturn()
    {
        CommandLine_Options.headlessNoDialogs = m_headless;
        Run_LaunchedByGame = m_launched;
        Run_RoomChangeCode = m_roomChangeCode;
        Run_ExitCode = m_exitCode;
        EventPump_DiscardQuit();
    }
    ErrorsReturn(const ErrorsReturn&) = delete;
    ErrorsReturn& operator=(const ErrorsReturn&) = delete;

private:
    bool m_headless;
    bool m_launched;
    int32_t m_roomChangeCode;
    int32_t m_exitCode;
};
