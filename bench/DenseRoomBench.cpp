// The densest room of a run: endless mode in room `game` of the game built
// from content/ (data.win beside the program), through the real start-up,
// entered as the endless buttons enter it (isEndless, hasPlayedEndless,
// level -1, then the room) with the seed pinned. The real generator lays
// the course while the run scrolls, in fixed steps of 1/60 s, and the
// distance counter raises the spawner's state as the run passes its
// distances, up to state 7 (orb chains of four, flyers, bullet spawners);
// from 875 m two bullet spawners may ride at once. The bench runs there,
// lets the room fill for 300 frames and then steps and draws 600 frames
// through `Run_Frame` (drawn off screen by the GL driver, no pacing).
//
// The player stays in the run as the goal leaves it: input ignored and
// invulnerable, the game's own switch. So that it keeps standing among the
// course rather than dropping out of the view, the bench puts it back on a
// platform between frames whenever it leaves the middle of the play area.
//
// Per frame: wall time (mean, p95, longest), the main thread's CPU time and
// the part of it spent in game code (compiled routines and the built-ins
// they call, sampled on the thread's CPU clock), the instance count, and
// the draw calls, program switches and texture switches the GL device sent,
// and the families of the densest state on average. The label names the
// routines (outermost compiled frames) that took the most samples.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/core/Console.h"
#include "runner/core/StackTrace.h"
#include "runner/graphics/gl/GLDevice.h"
#include "runner/object/InstanceList.h"
#include "runner/run/Frame.h"
#include "runner/startup/FrameLoop.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"

// Older C libraries name the thread of a SIGEV_THREAD_ID event only in the
// union that holds it.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(display_get_gui_width)
GAME_BUILTIN(draw_enable_drawevent)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kFrames = 600;
constexpr int kSettle = 300;
constexpr int kApproachBudget = 12000;  // frames: about 200 s of run
constexpr double kDensestState = 7;
constexpr double kTwoBulletSpawnersFrom = 875;  // m
constexpr double kSeed = 4242;
constexpr int kAll = -3;
constexpr double kDying = 3;
// The play area's band the player is kept in, and where it is put back.
constexpr double kHighest = 64;  // clear of the spike row at the top
constexpr double kLowest = 296;
constexpr double kSeatAt = 220;
constexpr double kAbovePlatform = 24;
constexpr long kSamplePeriodNs = 200000;  // of the main thread's CPU time
constexpr size_t kMostSamples = size_t(1) << 16;
constexpr size_t kTopRoutines = 4;

// Samples taken on the main thread's CPU clock: the outermost compiled
// routine open at each (null outside game code). The kernel checks a
// thread's CPU timers at its tick, so a sample comes about once a tick of
// the thread's running time rather than at the period asked for.
std::atomic<uint32_t> g_samples{0};
std::array<const char*, kMostSamples> g_outermost{};

void OnSample(int)
{
    const uint32_t n = g_samples.fetch_add(1, std::memory_order_relaxed);
    const StackTraceFrame* frame = StackTraceFrame_Head;
    while (frame != nullptr && frame->previous != nullptr)
        frame = frame->previous;
    if (n < kMostSamples)
        g_outermost[n] = frame != nullptr ? frame->name : nullptr;
}

// A CPU-time timer of the calling thread that signals that thread only,
// so the GL driver's own threads neither take nor skew the samples.
class GameCodeSampler {
public:
    bool Start()
    {
        g_samples = 0;
        struct sigaction action {};
        action.sa_handler = OnSample;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGPROF, &action, &saved_) != 0)
            return false;
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGPROF;
        event.sigev_notify_thread_id = gettid();
        if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &timer_) != 0) {
            sigaction(SIGPROF, &saved_, nullptr);
            return false;
        }
        const itimerspec period{{0, kSamplePeriodNs}, {0, kSamplePeriodNs}};
        timer_settime(timer_, 0, &period, nullptr);
        running_ = true;
        return true;
    }

    void Stop()
    {
        if (!running_)
            return;
        timer_delete(timer_);
        sigaction(SIGPROF, &saved_, nullptr);
        running_ = false;
    }

    ~GameCodeSampler() { Stop(); }

private:
    struct sigaction saved_ {};
    timer_t timer_{};
    bool running_ = false;
};

double Real(CInstance* instance, const CodeVariableRef& variable) { return game::Get(instance, variable).Real(); }

int Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

CInstance* Nth(int object, int n)
{
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, n}).Int());
}

// The ordinary platform nearest the seat line, or null.
CInstance* SeatPlatform()
{
    CInstance* best = nullptr;
    double bestDistance = 0;
    const int n = Count(obj::o_Platform);
    for (int i = 0; i < n; ++i) {
        CInstance* platform = Nth(obj::o_Platform, i);
        if (platform == nullptr || game::Get(platform, bv::object_index).Int() != obj::o_Platform)
            continue;
        const double y = Real(platform, bv::y);
        if (y < kHighest || y > kLowest)
            continue;
        const double distance = std::fabs(y - kSeatAt);
        if (best == nullptr || distance < bestDistance) {
            best = platform;
            bestDistance = distance;
        }
    }
    return best;
}

// Answers whether the player had to be put back.
bool KeepPlayerInPlay()
{
    CInstance* player = Nth(obj::o_Player, 0);
    if (player == nullptr)
        return false;
    game::Set(player, gv::mIgnoreInput, 1);
    game::Set(player, gv::mInvulnerable, 1);
    const double y = Real(player, bv::y);
    if (y >= kHighest && y <= kLowest)
        return false;
    CInstance* platform = SeatPlatform();
    if (platform == nullptr)
        return false;
    game::Set(player, bv::x, Real(platform, bv::x) + Real(platform, gv::platformWidth) / 2);
    game::Set(player, bv::y, Real(platform, bv::y) - kAbovePlatform);
    game::Set(player, gv::mCurrSpeedY, 0);
    return true;
}

// The endless entry: what the endless map's buttons set before their
// transition goes to room `game`.
bool EnterEndless()
{
    CInstance* globals = Nth(obj::o_GlobalVars, 0);
    CInstance* save = Nth(obj::o_SaveData, 0);
    if (globals == nullptr || save == nullptr)
        return false;
    game::Set(globals, gv::isEndless, 1);
    game::Set(save, gv::hasPlayedEndless, 1);
    game::Set(globals, gv::selectedLevelIndex, -1);
    game::Call(bi::random_set_seed, nullptr, nullptr, {kSeed});
    game::Call(bi::room_goto, nullptr, nullptr, {rm::game});
    Run_Frame();
    return Count(obj::o_PlatformSpawner) == 1 && Count(obj::o_DistanceCounter) == 1;
}

struct Progress {
    double state = 0;
    double meters = 0;
};

Progress Where()
{
    return {Real(Nth(obj::o_PlatformSpawner, 0), gv::mSpawnState),
            Real(Nth(obj::o_DistanceCounter, 0), gv::mBottomMeters)};
}

// Frames until the run is in the densest state with two bullet spawners
// allowed; answers the frames run, or -1 when the run stopped short.
int StepToDensest(int& reseats)
{
    for (int frame = 0; frame < kApproachBudget; ++frame) {
        if (Run_Running != 1 || Count(obj::o_PlatformSpawner) != 1 || Count(obj::o_DistanceCounter) != 1)
            return -1;
        const Progress at = Where();
        if (!game::Less(at.state, kDensestState) && !game::Less(at.meters, kTwoBulletSpawnersFrom))
            return frame;
        reseats += KeepPlayerInPlay();
        Run_Frame();
    }
    return -1;
}

int RunToDensest(int& reseats)
{
    // The course is laid in step events: the way there is not drawn, and
    // the settling frames after it redraw everything the view then shows.
    game::Call(bi::draw_enable_drawevent, nullptr, nullptr, {0});
    const int frames = StepToDensest(reseats);
    game::Call(bi::draw_enable_drawevent, nullptr, nullptr, {1});
    return frames;
}

// The families of the densest state, counted every measured frame.
struct Family {
    const char* counter;
    int object;
};
const Family kFamilies[] = {
    {"n_platforms", obj::o_Platform},  {"n_fire_platforms", obj::o_FirePlatform}, {"n_orbs", obj::o_FireOrb},
    {"n_bullet_spawners", obj::o_BulletSpawner}, {"n_bullets", obj::o_Bullet}, {"n_flyers", obj::o_BaseFlyEnemy},
    {"n_walkers", obj::o_Enemy},       {"n_shadows", obj::o_Shadow},              {"n_coins", obj::o_Coin},
};

struct FrameCounts {
    double instances = 0;
    int fewestInstances = 0;
    int mostInstances = 0;
    double families[std::size(kFamilies)] = {};
    double drawCalls = 0;
    double programSwitches = 0;
    double textureSwitches = 0;
    double cpuMs = 0;
};

void CountRoom(FrameCounts& counts)
{
    const int instances = Count(kAll);
    counts.instances += instances;
    counts.fewestInstances = std::min(counts.fewestInstances, instances);
    counts.mostInstances = std::max(counts.mostInstances, instances);
    for (size_t i = 0; i < std::size(kFamilies); ++i)
        counts.families[i] += Count(kFamilies[i].object);
}

// The game code's share of the sampled CPU time, its draw events' share,
// and the routines that took the most samples, as a label.
void ReportSamples(benchmark::State& state, double cpuMsPerFrame)
{
    const size_t taken = std::min<size_t>(g_samples, kMostSamples);
    if (taken == 0)
        return;
    std::map<std::string_view, size_t> byRoutine;
    size_t inGame = 0;
    size_t inDraw = 0;
    for (size_t i = 0; i < taken; ++i) {
        if (g_outermost[i] == nullptr)
            continue;
        const std::string_view name = g_outermost[i];
        ++inGame;
        inDraw += name.find("_Draw_") != std::string_view::npos;
        ++byRoutine[name];
    }
    const double share = double(inGame) / double(taken);
    state.counters["samples"] = double(taken);
    state.counters["game_cpu_pct"] = 100 * share;
    state.counters["game_ms"] = cpuMsPerFrame * share;
    state.counters["game_draw_ms"] = cpuMsPerFrame * double(inDraw) / double(taken);
    std::vector<std::pair<size_t, std::string_view>> ranked;
    for (const auto& [name, samples] : byRoutine)
        ranked.emplace_back(samples, name);
    std::sort(ranked.rbegin(), ranked.rend());
    std::string label;
    for (size_t i = 0; i < std::min(kTopRoutines, ranked.size()); ++i) {
        const int percent = int(std::lround(100.0 * double(ranked[i].first) / double(taken)));
        label += (i ? ", " : "") + std::string(ranked[i].second) + " " + std::to_string(percent) + "%";
    }
    state.SetLabel(label);
}

void Measure(benchmark::State& state, int& reseats)
{
    GLDevice* device = GLDevice_Get();
    game_bench::FrameTimes frames;
    FrameCounts counts;
    counts.fewestInstances = Count(kAll);
    GameCodeSampler sampler;
    const bool sampling = sampler.Start();
    for (int i = 0; i < kFrames && Run_Running == 1; ++i) {
        reseats += KeepPlayerInPlay();
        CountRoom(counts);
        const uint64_t draws = device->DrawCalls();
        const uint64_t programs = device->ProgramSwitches();
        const uint64_t textures = device->TextureSwitches();
        const double cpu = game_bench::ThreadCpuMicros();
        frames.Frame();
        counts.cpuMs += (game_bench::ThreadCpuMicros() - cpu) / 1000;
        counts.drawCalls += double(device->DrawCalls() - draws);
        counts.programSwitches += double(device->ProgramSwitches() - programs);
        counts.textureSwitches += double(device->TextureSwitches() - textures);
    }
    sampler.Stop();
    const double n = double(std::max<size_t>(frames.ms.size(), 1));
    frames.Report(state, "frame_");
    state.counters["cpu_ms"] = counts.cpuMs / n;
    if (sampling)
        ReportSamples(state, counts.cpuMs / n);
    state.counters["instances"] = counts.instances / n;
    state.counters["instances_min"] = counts.fewestInstances;
    state.counters["instances_max"] = counts.mostInstances;
    for (size_t i = 0; i < std::size(kFamilies); ++i)
        state.counters[kFamilies[i].counter] = counts.families[i] / n;
    state.counters["draw_calls"] = counts.drawCalls / n;
    state.counters["program_switches"] = counts.programSwitches / n;
    state.counters["texture_switches"] = counts.textureSwitches / n;
}

// Where the run is at the end, and the size of the GUI layer the screen
// filter tiles (a new save plays in full screen).
void ReportRun(benchmark::State& state)
{
    const Progress at = Where();
    state.counters["state"] = at.state;
    state.counters["meters"] = at.meters;
    state.counters["gui_w"] = game::Call(bi::display_get_gui_width, nullptr, nullptr).Real();
    state.counters["gui_h"] = game::Call(bi::display_get_gui_height, nullptr, nullptr).Real();
}

void BM_DenseRoom(benchmark::State& state)
{
    const std::string folder = game_bench::UseOwnSaveArea(state, "bench-dense");
    if (folder.empty())
        return;
    // The start-up's log and the game's debug messages stay out of the figures.
    DummyConsole quiet;
    tagIConsole* const saved[] = {MainConsole, DebugConsole, OutputConsole};
    MainConsole = DebugConsole = OutputConsole = &quiet;
    game_bench::KeepVideoUp();
    if (const char* failure = game_bench::EnterFirstRoom(true)) {
        state.SkipWithError(failure);
    } else {
        int reseats = 0;
        int approach = -1;
        if (EnterEndless())
            approach = RunToDensest(reseats);
        for (int i = 0; approach >= 0 && i < kSettle && Run_Running == 1; ++i) {
            reseats += KeepPlayerInPlay();
            Run_Frame();
        }
        if (approach < 0 || GLDevice_Get() == nullptr) {
            state.SkipWithError("the run did not reach the densest state");
        } else {
            for (auto _ : state)
                Measure(state, reseats);
            CInstance* player = Nth(obj::o_Player, 0);
            if (player == nullptr || game::Equal(game::Get(player, gv::mState), kDying))
                state.SkipWithError("the player died");
            ReportRun(state);
            state.counters["approach_frames"] = approach;
            state.counters["reseats"] = reseats;
        }
        game_bench::StopGame();
    }
    MainConsole = saved[0];
    DebugConsole = saved[1];
    OutputConsole = saved[2];
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DenseRoom)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
