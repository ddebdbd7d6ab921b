// Frame pacing of the main loop: 600 frames at game speed 60 through
// `Run_Frame` with a room of five instances and no display (every frame sleeps
// to its deadline). Reports the mean and standard deviation of the
// interval between the starts of consecutive steps and the CPU time each
// frame costs while the game itself does almost nothing, for the default
// sleep margin and for shorter ones (the argument, in milliseconds), and
// how many intervals were more than a millisecond off the mean.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/core/Console.h"
#include "runner/data/DataFile.h"
#include "runner/run/PrepareGame.h"
#include "runner/data/WadImage.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/startup/GameLoad.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/startup/FrameLoop.h"
#include "runner/run/Step.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

constexpr int kFrames = 600;
constexpr int kInstances = 5;

datafile::DataFileDesc IdleGame()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.gameSpeed = 60.0f;
    datafile::ObjectDesc object;
    object.name = "o_idle";
    desc.objects = {object};
    datafile::RoomDesc room;
    room.name = "r_idle";
    room.speed = 60;
    for (int i = 0; i < kInstances; ++i)
        room.instances.push_back({.x = 10 * i, .y = 10, .object = 0, .id = 100001 + i});
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0}};
    for (int i = 0; i < kInstances; ++i)
        room.layers[0].instances.push_back(100001 + i);
    desc.rooms = {room};
    desc.header.lastInstanceId = 100100;
    return desc;
}

int64_t CpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int64_t WallMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void BM_FramePacing(benchmark::State& state)
{
    DummyConsole quiet;
    tagIConsole* savedMain = MainConsole;
    MainConsole = &quiet;
    ParseCommandLine(std::vector<std::string>{"runner"}, false);
    CommandLine_Options.sleepMargin = int32_t(state.range(0));
    Runner_InitSubsystems();
    std::vector<uint8_t> image = datafile::DataFile_Build(IdleGame());
    if (!Wad_PrescanChunks(image.data(), uint32_t(image.size())) || !LoadGameData() || !PrepareGame()) {
        state.SkipWithError(Wad_LoadError());
        return;
    }
    Run_Start();
    std::vector<int64_t> starts;
    starts.reserve(kFrames);
    int64_t cpu = 0;
    int64_t wall = 0;
    for (auto _ : state) {
        const int64_t cpu0 = CpuMicros();
        const int64_t wall0 = WallMicros();
        for (int i = 0; i < kFrames && Run_Running == 1; ++i) {
            Run_Frame();
            starts.push_back(Step_Time);
        }
        cpu = CpuMicros() - cpu0;
        wall = WallMicros() - wall0;
    }
    double sum = 0.0;
    for (size_t i = 1; i < starts.size(); ++i)
        sum += double(starts[i] - starts[i - 1]);
    const double intervals = double(starts.size() - 1);
    const double mean = sum / intervals;
    double squares = 0.0;
    int64_t longest = 0;
    int offByAMillisecond = 0;
    for (size_t i = 1; i < starts.size(); ++i) {
        const double d = double(starts[i] - starts[i - 1]) - mean;
        squares += d * d;
        longest = std::max(longest, starts[i] - starts[i - 1]);
        if (std::abs(d) > 1000.0)
            ++offByAMillisecond;
    }
    state.counters["interval_max_ms"] = double(longest) / 1000.0;
    // On a busy machine a handful of frames whose wake-up the system put off
    // by milliseconds make most of the deviation: counted, they show as that.
    state.counters["intervals_off_1ms"] = offByAMillisecond;
    state.counters["interval_mean_ms"] = mean / 1000.0;
    state.counters["interval_sd_ms"] = std::sqrt(squares / intervals) / 1000.0;
    state.counters["cpu_per_frame_us"] = double(cpu) / double(starts.size());
    state.counters["core_percent"] = 100.0 * double(cpu) / double(wall);
    Run_End();
    ShutdownRunner();
    Runner_ResetGlobals();
    image.clear();
    MainConsole = savedMain;
}

BENCHMARK(BM_FramePacing)->Arg(10)->Arg(2)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
