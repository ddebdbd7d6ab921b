#include "runner/startup/Entry.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/EngineGlobals.h"
#include "runner/core/StackTrace.h"
#include "runner/core/Thread.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/graphics/Screenshot.h"
#include "runner/platform/EventPump.h"
#include "runner/platform/Window.h"
#include "runner/run/AtFiles.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputState.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Registrations.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/startup/FrameLoop.h"
#include "runner/support/IniFile.h"

namespace {

// Headless runs end on a crash with the script call stack on standard
// output instead of waiting on a system dialog. Only async-signal-safe
// calls are made here.
void WriteText(const char* text) { (void)!write(STDOUT_FILENO, text, strlen(text)); }

void HeadlessCrash(int signal, siginfo_t* info, void*)
{
    WriteText("\nException detected during headless!\nKWL stack frame is!\n");
    for (StackTraceFrame* frame = StackTraceFrame_Head; frame != nullptr; frame = frame->previous) {
        if (frame->name != nullptr)
            WriteText(frame->name);
        WriteText("\n");
    }
    char line[96];
    snprintf(line, sizeof line, "Exception happened code=%08x address=%p\n", unsigned(signal),
             info != nullptr ? info->si_addr : nullptr);
    WriteText(line);
    Debug_RemoveTokenFileAtCrash();
    _exit(1);
}

// Once per process: a later pass must not take SIGSEGV back from the
// interpreter's stack guard, which hands every fault that is not an
// overflow on to this report.
void InstallHeadlessCrashHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action {};
    action.sa_sigaction = HeadlessCrash;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(signal, &action, nullptr);
}

std::string FullPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

void RunFrames()
{
    // A quit that came while start-up waited (the splash, a signal) ends
    // the run before its first frame.
    while (Run_Running == 1 && !Run_QuitRequested) {
        memcpy(PointerTable_Game, PointerTable_Window, sizeof(PointerTable_Game));
        Run_Frame();
        if (CommandLine_Options.frameLimit >= 0 && Frame.framesRun >= CommandLine_Options.frameLimit)
            Run_Running = 0;
        ProcessMessages();
    }
}

// `--screenshot FILE`: the last frame drawn, written once the frames end.
// A frame that was asked for and cannot be written fails the run.
void SaveScreenshot()
{
    const std::string& path = CommandLine_Options.screenshotFile;
    if (path.empty() || Frame.framesRun <= 0)
        return;
    if (!Graphics_SaveScreenshot(path.c_str()) && Run_ExitCode == 0)
        Run_ExitCode = 1;
}

// One pass: find the game, start it, run frames, take everything down.
// False when the pass could not start at all.
bool RunPass(const std::vector<std::string>& arguments)
{
    Run_Relaunch = false;
    Main_ResetPaths();
    EventPump_DiscardQuit();
    const bool beside = CommandLine_GameFileBesideProgram();
    ParseCommandLine(arguments, beside);
    if (!CommandLine_Options.automationError.empty()) {
        std::printf("%s\n", CommandLine_Options.automationError.c_str());
        std::fflush(stdout);
        Run_ExitCode = 1;
        return false;
    }
    if (!beside && !CommandLine_Options.gameFileGiven) {
        Main_PrintUsage();
        return false;
    }
    if (CommandLine_Options.headlessCrash)
        InstallHeadlessCrashHandlers();
    if (CommandLine_Options.gameFileGiven && !CommandLine_Options.gameFile.empty())
        CommandLine_Options.gameFile = FullPath(CommandLine_Options.gameFile);
    if (!Runner_InitSubsystems())
        return false;
    Run_PassStarted = true;
    Graphics_SetScreenshotWanted(!CommandLine_Options.screenshotFile.empty());
    StartupSequence();
    SDLWindow_SetKeyboardFocus();
    RunFrames();
    SaveScreenshot();
    Run_End();
    Runner_StopIO();
    Window_PostQuit();
    ShutdownRunner();
    if (!Run_StoppedAfterCreationCode)
        Runner_PrepareRelaunch();
    Runner_ResetGlobals();
    return true;
}

}  // namespace

int Runner_Main(int argc, char** argv)
{
    Run_ExitCode = 0;
    // The process-wide tables are built before the entry; asking also
    // keeps their construction in the linked program.
    if (!EngineGlobals_Constructed()) {
        std::printf("The engine's global tables were not constructed\n");
        return 1;
    }
    Registrations_Make();
    Thread_MarkMain(true);
    Runner_UnpackFlatFiles();
    std::vector<std::string> arguments(argv, argv + argc);
    do {
        if (!RunPass(arguments))
            break;
        Run_FirstPass = false;
        if (Run_Relaunch) {
            std::vector<std::string> next{arguments.empty() ? std::string("runner") : arguments[0]};
            next.insert(next.end(), Run_RelaunchArguments.begin(), Run_RelaunchArguments.end());
            arguments.swap(next);
        }
    } while (Run_Relaunch);
    IniFile_FreeOptions();
    return Run_ExitCode;
}
