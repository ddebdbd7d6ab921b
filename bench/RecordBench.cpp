// Input recording and playback against the step they belong to: one game
// step (`DoAStep`) in an empty room without a display, with nothing
// recorded, while recording (one 5,086-byte record written unbuffered each
// step) and while playing back (one record read each step); and the
// recorder's and the playback's own per-step cost alone. The record and
// playback files lie in the system's temporary folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/data/DataFile.h"
#include "runner/run/PrepareGame.h"
#include "runner/data/WadImage.h"
#include "runner/run/CommandLine.h"
#include "runner/startup/GameLoad.h"
#include "runner/run/InputRecord.h"
#include "runner/run/InputRecording.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/run/Step.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

// Steps a playback file holds before the bench opens it again.
constexpr int64_t kPlaybackSteps = 4096;

// The enum values are the benchmark arguments registered below and are cast back from
// state.range(0), so 0, 1 and 2 must keep matching kNothing, kRecording and kPlayback.
enum Mode { kNothing = 0, kRecording = 1, kPlayback = 2 };

// The process id keeps benchmark processes that run at the same time from sharing files; with pid
// 4321 and "step.rec" the path is /tmp/record-bench-4321-step.rec.
std::string TempFile(const char* name) { return "/tmp/record-bench-" + std::to_string(getpid()) + "-" + name; }

// Writes kPlaybackSteps copies of one encoded record, so the file holds 4096 times
// INPUT_RECORD_SIZE bytes and every played step reads the same input.
void WritePlaybackFile(const std::string& path)
{
    std::vector<uint8_t> record(INPUT_RECORD_SIZE);
    // The state starts zeroed, and one held key plus a mouse position give the record some input
    // beyond the default state.
    IO_StepState step{};
    step.keyDown[39] = 1;
    step.mouseX = 100;
    InputRecord_Encode(step, record.data());
    FILE* file = std::fopen(path.c_str(), "wb");
    for (int64_t i = 0; i < kPlaybackSteps; ++i)
        std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
}

// Both flags come from the one mode, so recording and playback are never on together.
// IO_OpenRecording then acts on these options, and calling it again during playback reopens the
// file at its first record.
void SetMode(Mode mode, const std::string& record, const std::string& playback)
{
    CommandLine_Options.record = mode == kRecording;
    CommandLine_Options.recordFile = record;
    CommandLine_Options.playback = mode == kPlayback;
    CommandLine_Options.playbackFile = playback;
    IO_OpenRecording();
}

// The smallest game this bench loads: one room in the room order with a single instance layer and
// no instances.
datafile::DataFileDesc EmptyRoomGame()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    datafile::RoomDesc room;
    room.name = "r_empty";
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0}};
    desc.rooms = {room};
    return desc;
}

void BM_EmptyRoomStep(benchmark::State& state)
{
    // Each mode sets up and tears down the whole runner, so all three modes start from the same
    // state.
    const Mode mode = Mode(state.range(0));
    DummyConsole quiet;
    // The quiet console keeps runner output out of the timings, and the saved one is put back on
    // both exits.
    tagIConsole* savedMain = MainConsole;
    MainConsole = &quiet;
    ParseCommandLine(std::vector<std::string>{"runner"}, false);
    Runner_InitSubsystems();
    std::vector<uint8_t> image = datafile::DataFile_Build(EmptyRoomGame());
    if (!Wad_PrescanChunks(image.data(), uint32_t(image.size())) || !LoadGameData() || !PrepareGame()) {
        state.SkipWithError(Wad_LoadError());
        MainConsole = savedMain;
        return;
    }
    const std::string record = TempFile("step.rec"), playback = TempFile("step-playback.rec");
    WritePlaybackFile(playback);
    IO_Init();
    SetMode(mode, record, playback);
    Run_Start();
    int64_t steps = 0;
    for (auto _ : state) {
        DoAStep();
        // Every 4096th playback step reopens the file with the timer paused, so reads never pass
        // its end. Step 4096 reopens it, and step 4097 reads the first record again.
        if (mode == kPlayback && ++steps % kPlaybackSteps == 0) {
            state.PauseTiming();
            SetMode(mode, record, playback);
            state.ResumeTiming();
        }
    }
    Run_End();
    Runner_StopIO();
    ShutdownRunner();
    Runner_ResetGlobals();
    // Resetting the options keeps later benchmarks in this process from inheriting the record or
    // playback flags.
    CommandLine_Options = CommandLineOptions{};
    std::remove(record.c_str());
    std::remove(playback.c_str());
    MainConsole = savedMain;
}
BENCHMARK(BM_EmptyRoomStep)->Arg(kNothing)->Arg(kRecording)->Arg(kPlayback)->Unit(benchmark::kMicrosecond);

void BM_RecordStep(benchmark::State& state)
{
    const std::string record = TempFile("alone.rec");
    // This times the recorder alone: no game is loaded, and each iteration is one IO_RecordStep.
    SetMode(kRecording, record, "");
    for (auto _ : state)
        IO_RecordStep();
    // One record per iteration, so the reported rate is record bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(INPUT_RECORD_SIZE));
    IO_CloseRecording();
    CommandLine_Options = CommandLineOptions{};
    std::remove(record.c_str());
}
BENCHMARK(BM_RecordStep)->Unit(benchmark::kMicrosecond);

void BM_PlaybackStep(benchmark::State& state)
{
    const std::string playback = TempFile("alone-playback.rec");
    WritePlaybackFile(playback);
    SetMode(kPlayback, "", playback);
    int64_t steps = 0;
    for (auto _ : state) {
        IO_PlaybackStep();
        if (++steps % kPlaybackSteps == 0) {
            state.PauseTiming();
            SetMode(kPlayback, "", playback);
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(INPUT_RECORD_SIZE));
    IO_CloseRecording();
    CommandLine_Options = CommandLineOptions{};
    std::remove(playback.c_str());
}
BENCHMARK(BM_PlaybackStep)->Unit(benchmark::kMicrosecond);

}  // namespace
