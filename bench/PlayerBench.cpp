// One frame of play in the game built from content/ (data.win beside the
// runner), step and draw through the real main loop (`Run_Frame`, no frame
// wait): the player of room `temp` standing on a floor among 60 wall
// tiles, with 20 enemies, 10 fire orbs, 10 bullets and 10 spikes out of its
// reach (every hazard test still looks at them all); and the same with a
// boss fight on (an o_Boss with 12 shells and 6 spiked parts). Reports the
// time of a frame and the share of it spent inside the game's compiled
// routines (built-ins they call included), sampled from another thread
// every 20 microseconds: the innermost routine frame is set exactly while
// game code runs.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/core/Console.h"
#include "runner/core/StackTrace.h"
#include "runner/room/CommandInstance.h"
#include "runner/run/Frame.h"
#include "runner/startup/FrameLoop.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(room_goto)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kSettleFrames = 3000;

// Counts, from another thread, how often the main thread is inside game
// code.
class GameCodeSampler {
public:
    explicit GameCodeSampler(StackTraceFrame* const* head) : head_(head) {}

    void Start()
    {
        running_ = true;
        thread_ = std::thread([this] {
            while (running_.load(std::memory_order_relaxed)) {
                ++samples_;
                if (__atomic_load_n(head_, __ATOMIC_RELAXED) != nullptr)
                    ++inside_;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
    }
    void Stop()
    {
        running_ = false;
        thread_.join();
    }
    double Share() const { return samples_ > 0 ? double(inside_) / double(samples_) : 0; }

private:
    StackTraceFrame* const* head_;
    std::atomic<bool> running_{false};
    std::thread thread_;
    int64_t samples_ = 0;
    int64_t inside_ = 0;
};

CInstance* Place(int object, double px, double py)
{
    CInstance* made = Command_InstanceCreate(object, float(px), float(py));
    if (made != nullptr) {
        game::Set(made, bv::x, px);
        game::Set(made, bv::y, py);
    }
    return made;
}

// A floor of 36 tiles under the player and two ledges of 12 above it.
void PlaceWorld()
{
    for (int i = 0; i < 36; ++i)
        Place(obj::o_Wall, 16.0 * i, 200);
    for (int i = 0; i < 12; ++i) {
        Place(obj::o_Wall, 40 + 16.0 * i, 120);
        Place(obj::o_Wall, 330 + 16.0 * i, 120);
    }
    // What the hazards' own create events set, for the hazard tests to read.
    for (int i = 0; i < 20; ++i)
        game::Set(Place(obj::o_Enemy, 20 + 25.0 * i, 60), gv::mDead, 0);
    for (int i = 0; i < 10; ++i) {
        game::Set(Place(obj::o_FireOrb, 30 + 50.0 * i, 30), gv::mIgnoreCollision, 0);
        Place(obj::o_Bullet, 40 + 50.0 * i, 90);
        Place(i % 2 == 0 ? obj::o_SpikeUp : obj::o_SpikeDown, 20 + 50.0 * i, 10);
    }
}

void PlaceBoss()
{
    Place(obj::o_Boss, 280, 0);
    for (int i = 0; i < 12; ++i)
        Place(i % 2 == 0 ? obj::o_BossTopShell : obj::o_BossBottomShell, 60 + 40.0 * i, -40);
    for (int i = 0; i < 6; ++i)
        Place(obj::o_BossSpikePart, 100 + 70.0 * i, -80);
}

void PlayerFrame(benchmark::State& state, bool boss)
{
    const std::string folder = game_bench::UseOwnSaveArea(state, "bench-player");
    if (folder.empty())
        return;
    DummyConsole quiet;
    tagIConsole* savedOutput = OutputConsole;
    OutputConsole = &quiet;
    if (const char* failure = game_bench::LoadGame()) {
        state.SkipWithError(failure);
    } else {
        Run_Frame();
        game::Call(bi::room_goto, nullptr, nullptr, {rm::temp});
        Run_Frame();
        PlaceWorld();
        if (boss)
            PlaceBoss();
        // The room's player, standing on the floor in the play area's middle.
        game::SetOf(obj::o_Player, bv::x, 284);
        game::SetOf(obj::o_Player, bv::y, 199);
        // Frames run unpaced, so their time is short: it may take a while to land.
        for (int i = 0; i < kSettleFrames && game::GetOf(obj::o_Player, gv::mState).Real() != 0; ++i)
            Run_Frame();
        if (!game::Call(bi::instance_exists, nullptr, nullptr, {obj::o_Player}).Bool() ||
            game::GetOf(obj::o_Player, gv::mState).Real() != 0) {
            state.SkipWithError("the player is not standing");
        } else {
        GameCodeSampler sampler(&StackTraceFrame_Head);
        sampler.Start();
        const auto start = std::chrono::steady_clock::now();
        int64_t frames = 0;
        for (auto _ : state) {
            Run_Frame();
            ++frames;
        }
        const double micros =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        sampler.Stop();
        state.counters["frame_us"] = micros / double(frames);
        state.counters["game_code_percent"] = 100 * sampler.Share();
        state.counters["game_code_us"] = sampler.Share() * micros / double(frames);
        }
        game_bench::StopGame();
    }
    OutputConsole = savedOutput;
    std::filesystem::remove_all(folder);
}

void BM_PlayerFrame(benchmark::State& state) { PlayerFrame(state, false); }
void BM_BossFightFrame(benchmark::State& state) { PlayerFrame(state, true); }

BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BossFightFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

}  // namespace
