#include "game/foundation/FrameTime.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(delta_time)

namespace {

constexpr double kLongestStep = 0.025;  // seconds; a slow machine runs slower, not in bigger jumps
constexpr double kPlayerIdle = 0;

// An idle player with the stop-time perk who can be hurt stops time, unless
// the game logic has stopped the scrolling already.
bool PlayerStopsTime(CInstance* self)
{
    if (!game::Call(bi::instance_exists, self, self, {obj::o_Player}).Bool())
        return false;
    if (game::Call(bi::instance_exists, self, self, {obj::o_GameLogic}).Bool() && game::GetOf(obj::o_GameLogic, gv::pauseScrolling).Bool())
        return false;
    const int count = int(game::Call(bi::instance_number, self, self, {obj::o_Player}).Real());
    bool stops = false;
    for (int i = 0; i < count; ++i) {
        const int32_t player = int32_t(game::Call(bi::instance_find, self, self, {obj::o_Player, double(i)}).Real());
        if (game::GetOf(player, gv::mStopsTime).Bool() && game::Equal(game::GetOf(player, gv::mState).Real(), kPlayerIdle) &&
            !game::GetOf(player, gv::mInvulnerable).Bool())
            stops = true;
    }
    return stops;
}

}  // namespace

void kwl_Object_o_DtUpdater_Create_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
    game::SetGlobal(gv::dt, 0);
    game::SetGlobal(gv::dt2, 0);
    game::SetGlobal(gv::pause, 0);
    game::SetGlobal(gv::dtModifier, 1);
}

void kwl_Object_o_DtUpdater_Step_1(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Held to [0, 0.025] exactly: a clock that went backwards gives no
    // negative time, and a value within the comparison margin above the
    // cap does not slip through.
    const double dt2 = std::clamp(game::Get(self, bv::delta_time).Real() / 1000000, 0.0, kLongestStep);
    game::SetGlobal(gv::dt2, dt2);
    if (game::Global(gv::pause).Bool())
        game::SetGlobal(gv::dt, 0);
    else
        game::SetGlobal(gv::dt, dt2 * game::Global(gv::dtModifier).Real());
    if (PlayerStopsTime(self))
        game::SetGlobal(gv::dt, 0);
}

void kwl_Object_o_DtUpdater_Other_4(CInstance*, CInstance*)
{
    GAME_ROUTINE();
    game::SetGlobal(gv::dtModifier, 1);
}

void kwl_Object_o_DtUpdater_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
