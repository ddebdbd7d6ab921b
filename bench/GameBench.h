#pragma once
// What every game bench does the same way: the game built from content/
// (its data.win beside the runner) started off screen through the real
// start-up, unpaced; a wall clock; and the frame times of a phase reported
// as Google Benchmark counters.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace game_bench {

// The off-screen video and dummy audio drivers, unless the caller's
// environment names others.
void UseOffscreenDrivers();
// Video and the GL driver loaded once for the process, as the tests keep
// them, rather than once per start.
void KeepVideoUp();

// A new empty save area for this run: XDG_DATA_HOME pointed at a fresh
// folder under the temporary folder, named after `tag`, and the runner's
// paths made anew: the folder, for the bench to remove at its end; empty
// (the bench skipped with the reason) when no folder could be made.
std::string UseOwnSaveArea(benchmark::State& state, const char* tag);

// The built game through the real start-up (command line, subsystems, the
// start-up sequence), unpaced; `fixedStep` runs the clock in fixed steps.
// Answers why it did not start (the runner already stopped again where its
// subsystems had started), or nullptr once it runs.
const char* LoadGame(bool fixedStep = false);
// LoadGame, its first frame, then the managers the first room makes (see
// MakeManagers): the failure as LoadGame answers it.
const char* EnterFirstRoom(bool fixedStep = false);
// LoadGame, its first frame, then `room` entered and its first frame run:
// true when the game still runs.
bool StartGame(int room, bool fixedStep = false);
// The managers the first room makes (persistent from room to room), each
// made where the game has none.
void MakeManagers();
// The game ended and the runner's state reset for the next start.
void StopGame();

// Monotonic wall time and the calling thread's CPU time, in microseconds.
int64_t WallMicros();
double ThreadCpuMicros();
// The CPU time of every thread of the process (the rasteriser's with the
// main thread's), in microseconds: on a shared machine it moves less with
// the load than wall time does.
double ProcessCpuMicros();
// One `Run_Frame`, its wall time in milliseconds.
double TimedFrame();

// The total and longest wall time of timed runs, in microseconds.
struct WallTally {
    int64_t total = 0;
    int64_t longest = 0;

    // Runs `work` and adds its wall time.
    template <typename Work>
    void Time(Work&& work)
    {
        const int64_t start = WallMicros();
        work();
        const int64_t spent = WallMicros() - start;
        total += spent;
        longest = spent > longest ? spent : longest;
    }
};

// The frame times of one phase of a bench, in milliseconds.
struct FrameTimes {
    std::vector<double> ms;
    // The CPU time of the process and of the main thread over the frames
    // Frame() ran.
    double processCpuMs = 0;
    double mainCpuMs = 0;

    void Add(double frameMs) { ms.push_back(frameMs); }
    // Runs one frame and keeps its wall time and the process's CPU time.
    void Frame();
    // The mean frame time; 0 without frames.
    double Mean() const;
    // <prefix>frames, <prefix>mean_ms, <prefix>p95_ms, <prefix>max_ms and,
    // where Frame() ran them, <prefix>all_cpu_ms and <prefix>main_cpu_ms
    // (the process's and the main thread's CPU time a frame); `withCount` false leaves out the frame count. Nothing without
    // frames.
    void Report(benchmark::State& state, const std::string& prefix, bool withCount = true) const;
};

}  // namespace game_bench
