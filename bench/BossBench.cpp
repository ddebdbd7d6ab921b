// A whole final-boss fight and its defeat in the game built from content/
// (data.win beside the program), frame by frame through `Run_Frame` (step
// and draw, drawn off screen) with the clock in fixed steps: the spawner
// raises the 20-segment boss, the controller runs its patterns while the
// boss platform spawner lays platforms and bullet spawners (the bench
// scrolls the world by 100 px/s from the straight charges on), the 18 shells are broken one every 20
// frames once the straight charges have begun, and the defeat runs to the
// ending room. Until the effects land, the bench throws the defeat's 210
// black particles itself (what the explosions' particle bursts make: ten
// for each of 19 segments, twenty at the head) when the explosions begin.
// Reports the frames, the mean, 95th percentile and longest frame against
// the 16.7 ms of a frame at 60 Hz, for the fight and for the defeat.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/InstanceList.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/startup/FrameLoop.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(random_range)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

constexpr int kFrameLimit = 20000;
constexpr int kBlackParticles = 210;
constexpr double kScrollPerFrame = -100.0 / 60.0;

bool Has(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }
int CountOf(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }
CInstance* FirstOf(int object)
{
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Int());
}

CInstance* Make(int object, double px, double py)
{
    CInstance* made = Command_InstanceCreate(object, float(px), float(py));
    return made;
}

using Phase = game_bench::FrameTimes;

void ThrowBlackParticles(CInstance* boss)
{
    const double bx = game::Get(boss, bv::x).Real();
    const double by = game::Get(boss, bv::y).Real();
    for (int i = 0; i < kBlackParticles; ++i) {
        CInstance* speck = Make(obj::o_BossBlackParticle, bx, by);
        game::Set(speck, gv::velX, game::Call(bi::random_range, nullptr, nullptr, {-50, 50}));
        game::Set(speck, gv::velY, game::Call(bi::random_range, nullptr, nullptr, {-50, 50}));
    }
}

void BM_FinalBossFight(benchmark::State& state)
{
    game_bench::KeepVideoUp();
    for (auto _ : state) {
        if (const char* failure = game_bench::EnterFirstRoom(true)) {
            state.SkipWithError(failure);
            break;
        }
        // The final level: the room's run controller makes the spawner in
        // its first step, and the level set-up there resets the boss
        // globals for the selected level (level 0 would send the beaten
        // boss to the level map instead of the ending).
        game::SetOf(obj::o_GlobalVars, gv::selectedLevelIndex, 26);
        game::Call(bi::room_goto, nullptr, nullptr, {rm::game});
        Run_Frame();
        game::Call(bi::random_set_seed, nullptr, nullptr, {2026});
        game::SetGlobal(gv::bossLength, 20);
        game::SetGlobal(gv::isFinalBoss, true);
        game::SetGlobal(gv::topOffset, 0);
        game::SetOf(obj::o_SaveData, gv::playSound, 1);
        // The room's own run controller and player, which its creation made:
        // a second controller lays a second world (spawner, spikes, counters)
        // whose player dies, and each death adds the colour pass that redraws
        // the whole screen, a frame the game never shows.
        CInstance* logic = Has(obj::o_GameLogic) ? FirstOf(obj::o_GameLogic) : Make(obj::o_GameLogic, 0, 0);
        game::Set(logic, gv::scrollSpeedModifier, 1);
        game::Set(logic, gv::destroyedBossShells, 0);
        game::Set(logic, gv::pauseScrolling, 0);
        game::Set(logic, gv::topOffset, 0);
        CInstance* player = Has(obj::o_Player) ? FirstOf(obj::o_Player) : Make(obj::o_Player, 284.5, -5000);
        game::Set(player, bv::x, 284.5);
        game::Set(player, bv::y, -5000);
        game::Set(player, gv::mCharacterName, "Player");
        game::Set(player, bv::sprite_index, spr::s_Player_idle);
        game::Set(player, gv::mState, 4);
        game::Set(player, gv::mInnerState, 1);
        Make(obj::o_BossSpawner, 0, 0);

        Phase fight;
        Phase defeat;
        bool thrown = false;
        for (int frame = 0; frame < kFrameLimit && Run_CurrentRoomIndex == rm::game; ++frame) {
            CInstance* controller = FirstOf(obj::o_BossController);
            const double row = controller != nullptr ? game::Get(controller, gv::mState).Real() : 0;
            // The level scrolls again from the first charge on, and stops for the defeat.
            game::Set(logic, gv::dY, row >= 2 && row != 7 ? kScrollPerFrame : 0);
            if (row >= 2 && row != 7 && frame % 20 == 0) {
                CInstance* shell = Has(obj::o_BossTopShell) ? FirstOf(obj::o_BossTopShell) : FirstOf(obj::o_BossBottomShell);
                if (shell != nullptr)
                    game::Call(bi::instance_destroy, shell, shell);
            }
            if (!thrown && Has(obj::o_BossNodeDeath)) {
                ThrowBlackParticles(FirstOf(obj::o_Boss));
                thrown = true;
            }
            (row == 7 ? defeat : fight).Frame();
        }
        state.PauseTiming();
        fight.Report(state, "fight_");
        defeat.Report(state, "defeat_");
        state.counters["reached_ending"] = Run_CurrentRoomIndex == rm::ending ? 1 : 0;
        state.counters["black_particles"] = thrown ? kBlackParticles : 0;
        (void)CountOf;
        game_bench::StopGame();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FinalBossFight)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
