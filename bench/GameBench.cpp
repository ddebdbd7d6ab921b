/*
 * Starts the built game through the runner's real start-up off screen and unpaced, moves it to a
 * room, and stops and resets it so one process can start it again and again. It also times frames
 * by wall clock and by CPU clock. LoadGame is the common core: EnterFirstRoom and StartGame each
 * run it and one frame. EnterFirstRoom then makes the persistent managers, and StartGame goes to
 * the named room and runs one more frame. StopGame undoes any of them, and LoadGame calls it
 * itself when start-up leaves the game not running. FrameTimes gathers each frame's TimedFrame
 * wall time with CPU deltas around it, and Report turns them into counters.
 */
#include "bench/GameBench.h"

#include <SDL.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "runner/core/CodeLink.h"
#include "runner/room/CommandInstance.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/startup/FrameLoop.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(room_goto)

namespace game_bench {

std::string UseOwnSaveArea(benchmark::State& state, const char* tag)
{
    // mkdtemp needs a writable, terminated buffer ending in XXXXXX, so the pattern is copied into
    // a vector with its terminator; on success the Xs are replaced in place.
    const std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return std::string();
    }
    setenv("XDG_DATA_HOME", folder.data(), 1);
    // Main_ResetPaths follows setenv, so the runner's paths come from the new XDG_DATA_HOME.
    Main_ResetPaths();
    return folder.data();
}

void UseOffscreenDrivers()
{
    // The overwrite flag 0 keeps any driver the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void KeepVideoUp()
{
    UseOffscreenDrivers();
    // SDL_WasInit limits the start-up and GL load to the first call in the process; later calls
    // only set the driver variables again.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_LoadLibrary(nullptr);
    }
}

const char* LoadGame(bool fixedStep)
{
    UseOffscreenDrivers();
    // The previous start's code link goes: the data file links its own.
    CodeLink_Current = nullptr;
    std::vector<std::string> arguments{"runner", "-game", GAME_DATA_FILE};
    if (fixedStep)
        arguments.push_back("--fixed-step");
    ParseCommandLine(arguments, false);
    if (!Runner_InitSubsystems())
        return "the subsystems did not start";
    FrameDisplay.pacing = false;
    StartupSequence();
    // The subsystems started above are shut down before the failure is answered, so the next
    // LoadGame begins from reset globals.
    if (Run_Running != 1) {
        StopGame();
        return "the game did not start";
    }
    return nullptr;
}

const char* EnterFirstRoom(bool fixedStep)
{
    if (const char* failure = LoadGame(fixedStep))
        return failure;
    Run_Frame();
    MakeManagers();
    return nullptr;
}

bool StartGame(int room, bool fixedStep)
{
    if (LoadGame(fixedStep) != nullptr)
        return false;
    // The first frame finishes the start-up room. room_goto is followed by a second frame, and
    // only then is the game checked for still running.
    Run_Frame();
    game::Call(bi::room_goto, nullptr, nullptr, {room});
    Run_Frame();
    return Run_Running == 1;
}

void MakeManagers()
{
    // A manager is made only where none exists, so a room that already made some gets no
    // duplicates.
    for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_DtUpdater, obj::o_GlobalVars})
        if (!game::Call(bi::instance_exists, nullptr, nullptr, {manager}).Bool())
            Command_InstanceCreate(manager, 0, 0);
}

void StopGame()
{
    // The game ends before I/O stops and the runner shuts down, and the globals are reset last,
    // ready for the next LoadGame.
    Run_End();
    Runner_StopIO();
    ShutdownRunner();
    Runner_ResetGlobals();
}

int64_t WallMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

double ThreadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // A double keeps the sub-microsecond part for the small per-frame deltas that Frame sums.
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double ProcessCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double TimedFrame()
{
    const auto start = std::chrono::steady_clock::now();
    Run_Frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void FrameTimes::Frame()
{
    // The process clock is read outside the thread clock, so the process interval encloses both
    // the thread interval and the frame.
    const double cpu = ProcessCpuMicros();
    const double mainCpu = ThreadCpuMicros();
    ms.push_back(TimedFrame());
    mainCpuMs += (ThreadCpuMicros() - mainCpu) / 1000;
    processCpuMs += (ProcessCpuMicros() - cpu) / 1000;
}

double FrameTimes::Mean() const
{
    if (ms.empty())
        return 0;
    double sum = 0;
    for (const double m : ms)
        sum += m;
    return sum / double(ms.size());
}

void FrameTimes::Report(benchmark::State& state, const std::string& prefix, bool withCount) const
{
    // No frames means no counters, which also keeps sorted.back() and the percentile index off an
    // empty vector.
    if (ms.empty())
        return;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    if (withCount)
        state.counters[prefix + "frames"] = double(ms.size());
    state.counters[prefix + "mean_ms"] = Mean();
    // The index is floor((n - 1) * 0.95): for 600 frames, 599 * 0.95 = 569.05, so sorted[569].
    state.counters[prefix + "p95_ms"] = sorted[size_t(double(sorted.size() - 1) * 0.95)];
    state.counters[prefix + "max_ms"] = sorted.back();
    // Only frames run through Frame() add CPU time; frames put in with Add leave processCpuMs at
    // 0, and these counters are then left out.
    if (processCpuMs > 0) {
        state.counters[prefix + "all_cpu_ms"] = processCpuMs / double(ms.size());
        state.counters[prefix + "main_cpu_ms"] = mainCpuMs / double(ms.size());
    }
}

}  // namespace game_bench
