#include "game/world/LevelFinish.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/PlayerStates.h"
#include "game/foundation/WithEach.h"
#include "game/world/PlatformRow.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kShakeIntensity = 0.01;
constexpr double kShakeTime = 0.25;
constexpr int kBreakPriority = 500;
constexpr double kBreakPitch = 0.8;
constexpr double kFallMargin = 32;
// Without a player nothing can fall out of the play area: the level
// finishes after this much game time instead of waiting for ever.
constexpr double kNoPlayerWait = 2;

template <typename Body>
void With(CInstance* self, CInstance* other, int32_t object, Body&& body)
{
    player_with::Each(self, other, object, [&](CInstance* each, CInstance* caller) {
        body(each, caller);
        return true;
    });
}

void Destroy(CInstance* self, CInstance* other) { game::Call(bi::instance_destroy, self, other); }

void Debris(CInstance* self, CInstance* other)
{
    game::Run(kwl_Script_instance_create, self, other,
              {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_Debris});
}

// A platform goes with every tile of its row, whatever its own Destroy
// event has already removed.
void DestroyWithRow(CInstance* self, CInstance* other)
{
    Destroy(self, other);
    const int32_t count = platform_row::Count(self, other);
    for (int32_t i = 0; i < count; ++i)
        game::Call(bi::instance_destroy, self, other, {game::Get(self, gv::mTiles, i)});
}

void Finish(CInstance* self, CInstance* other)
{
    game::CallScript(scr::finish_level, self, other);
    Destroy(self, other);
}

}  // namespace

void kwl_Object_o_LevelFinishAnimation_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
    game::CallScript(scr::camera_shake, self, other, {kShakeIntensity, kShakeTime, true});
    game::CallScript(scr::play_audio, self, other, {snd::snd_08, kBreakPriority, false, kBreakPitch});
    With(self, other, obj::o_SpikeUp, Destroy);
    // Every tile leaves its debris before anything of the level goes.
    With(self, other, obj::o_BaseTile, Debris);
    With(self, other, obj::o_BaseSpikeTile, Debris);
    With(self, other, obj::o_Platform, DestroyWithRow);
    With(self, other, obj::o_Enemy, Destroy);
    With(self, other, obj::o_SpikePlatform, DestroyWithRow);
    With(self, other, obj::o_FirePlatform, DestroyWithRow);
    With(self, other, obj::o_Flag, Destroy);
}

void kwl_Object_o_LevelFinishAnimation_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Call(bi::instance_exists, self, other, {obj::o_Player}).Bool()) {
        const game::Value waited = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
        game::Set(self, gv::mElapsed, waited);
        if (!game::Less(waited, kNoPlayerWait))
            Finish(self, other);
        return;
    }
    // A dying player is not finishing the level, however far it falls.
    if (game::Equal(game::GetOf(obj::o_Player, gv::mState), player_state::kDie))
        return;
    const double bottom = game::CallScript(scr::get_gamespace_bottom, self, other).Real();
    if (game::Greater(game::GetOf(obj::o_Player, bv::y), bottom + kFallMargin))
        Finish(self, other);
}

void kwl_Object_o_LevelFinishAnimation_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
