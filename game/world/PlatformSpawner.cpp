#include "game/world/PlatformSpawner.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/world/LevelSetup.h"
#include "game/foundation/WithEach.h"
#include "game/world/ReadOrZero.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(layer_background_get_id)
GAME_BUILTIN(layer_background_sprite)
GAME_BUILTIN(layer_get_id)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kSimulatedStep = 0.0167;  // s: one step at 60 steps per second
constexpr double kPreScroll = 1.7;         // s of simulated scrolling before the first frame
constexpr double kOpeningPreScroll = 2.1;  // s, on story level 0

struct Default {
    const CodeVariableRef* variable;
    double value;
};

// The generator's state at the start of a level, in the order it is set.
const Default kDefaults[] = {
    {&gv::mElapsed, 0},
    {&gv::mSpawnBuffer, 20},
    {&gv::mDistElapsed, 0},
    {&gv::mDistSpawnInterval, 55.11},
    {&gv::mLeftBound, -79},
    {&gv::mRightBound, 79},
    {&gv::mFirstSpawn, 1},
    {&gv::mCoinSpawnChance, 0.1},
    {&gv::mEnemySpawnChance, 0.1},
    {&gv::mTotalPlatformsSpawned, 0},
    {&gv::mPreviousSpawnX, 0},
    {&gv::mPlatformTileCount, 3},
    {&gv::mSpikePlatformTileCount, 3},
    {&gv::mFireChainCount, 3},
    {&gv::mFireRotationSpeed, 140},
    {&gv::mMaxFirePlatformCount, 3},
    {&gv::mConsecutiveSpawnedSpikes, 0},
    {&gv::mConsecutiveSpawnedFire, 0},
    {&gv::mSpawnState, 0},
};

// The level's backdrop; levels not listed keep the room's own.
struct Backdrop {
    int first;
    int last;
    int sprite;
};
const Backdrop kBackdrops[] = {
    {-1, -1, spr::spr_147}, {8, 13, spr::spr_141},  {14, 19, spr::spr_142},
    {20, 23, spr::spr_143}, {24, 25, spr::spr_144}, {26, 26, spr::spr_145},
};

void DressBackground(CInstance* self, CInstance* other, const game::Value& level)
{
    for (const Backdrop& backdrop : kBackdrops) {
        for (int n = backdrop.first; n <= backdrop.last; ++n) {
            if (!game::Equal(level, n))
                continue;
            const game::Value layer = game::Call(bi::layer_get_id, self, other, {"Background"});
            const game::Value element = game::Call(bi::layer_background_get_id, self, other, {layer});
            game::Call(bi::layer_background_sprite, self, other, {element, backdrop.sprite});
            return;
        }
    }
}

bool IsEndless(CInstance* self, CInstance* other) { return game::CallScript(scr::is_endless, self, other).Bool(); }

// One run of the level's generator script, with the spawner as self.
void RunGenerator(CInstance* self, CInstance* other)
{
    game::CallScript(game::Get(self, gv::mPlatformUpdateFunc).Int(), self, other);
}

void MoveWorld(CInstance* self, CInstance* other, double by)
{
    player_with::Each(self, other, obj::o_Scrollables, [by](CInstance* scrolled, CInstance*) {
        game::Set(scrolled, bv::y, game::Get(scrolled, bv::y).Real() + by);
        return true;
    });
    player_with::Each(self, other, obj::o_BaseFlyEnemy, [by](CInstance* flyer, CInstance*) {
        game::Set(flyer, gv::mActualY, game::Get(flyer, gv::mActualY).Real() + by);
        return true;
    });
}

// The generator runs over simulated time with the controller's plain
// scroll speed (no ramp, no factors), so the first real frame already
// shows the level's opening.
void PreScroll(CInstance* self, CInstance* other, double duration)
{
    double t = 0;
    while (game::Less(t, duration)) {
        const double dt = game::Global(gv::dt).Real();
        t += dt;
        RunGenerator(self, other);
        MoveWorld(self, other, dt * world::ReadOrZero(obj::o_GameLogic, gv::scrollSpeed).Real());
    }
}

}  // namespace

void kwl_Object_o_PlatformSpawner_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    for (const Default& entry : kDefaults)
        game::Set(self, *entry.variable, entry.value);
    const bool endless = IsEndless(self, other);
    const game::Value level = endless ? game::Value(-1) : world::ReadOrZero(obj::o_GlobalVars, gv::selectedLevelIndex);
    game::Run(kwl_Script_platform_spawner_var_setup, self, other, {level});
    DressBackground(self, other, level);
    game::Set(self, gv::mSpikeModifier, 1);

    game::SetGlobal(gv::dt, kSimulatedStep);
    player_with::Each(self, other, obj::o_GameLogic, [](CInstance* logic, CInstance*) {
        game::Set(logic, gv::dY, game::Global(gv::dt).Real() * game::Get(logic, gv::scrollSpeed).Real());
        return true;
    });
    const bool opening = game::Equal(level, 0) && !endless;
    PreScroll(self, other, opening ? kOpeningPreScroll : kPreScroll);
}

void kwl_Object_o_PlatformSpawner_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // At most one stage a step; past the last distance the stage stays.
    const game::Value state = game::Get(self, gv::mSpawnState);
    const game::Value distances = game::Get(self, gv::mSpawnStateDist);
    if (game::Less(state, game::Call(bi::array_length_1d, self, other, {distances})) &&
        !game::Less(world::ReadOrZero(obj::o_DistanceCounter, gv::mBottomMeters),
                    game::Get(self, gv::mSpawnStateDist, state.Int())))
        game::Set(self, gv::mSpawnState, state.Real() + 1);
    RunGenerator(self, other);
}

void kwl_Object_o_PlatformSpawner_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
