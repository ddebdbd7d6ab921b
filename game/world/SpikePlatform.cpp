/*
 * A spike platform controller over a row of spike tiles. Create builds the row through
 * platform_row, sized by whichever spawner exists. Step moves the controller by o_GameLogic's dY
 * and re-lays the tiles; once the left tile meets o_SpikeDown or is gone, it destroys the tiles,
 * sets mTiles to noone and destroys itself. Destroy clears tiles only while mTiles is not noone,
 * so a row ended in Step is not walked twice. User event 0 arms every tile's spikes and, on its
 * first call, plays the warning and trap sounds and flashes the tiles.
 */
#include "game/world/SpikePlatform.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/DelayedAction.h"
#include "game/world/PlatformRow.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kNoone = -4;
// Written to each tile's mFlashAlpha when the trap first triggers.
constexpr double kTileFlash = 0.75;
constexpr double kWarningDelay = 0.225;
constexpr int kWarningPriority = 49;
constexpr int kTrapPriority = 50;


// Centre tiles: the spawner's own count for spike rows, else the boss
// platform spawner's count, else none.
double CentreTiles(CInstance* self, CInstance* other)
{
    if (game::Exists(self, other, obj::o_PlatformSpawner))
        return game::GetOf(obj::o_PlatformSpawner, gv::mSpikePlatformTileCount).Real();
    if (game::Exists(self, other, obj::o_BossPlatformSpawner))
        return game::GetOf(obj::o_BossPlatformSpawner, gv::mPlatformTileCount).Real();
    return 0;
}

// Setting mTiles to noone after the tiles go tells the Destroy event there is nothing left to
// clear.
void EndRow(CInstance* self, CInstance* other)
{
    platform_row::DestroyTiles(self, other);
    game::Set(self, gv::mTiles, kNoone);
}

}  // namespace

void kwl_Object_o_SpikePlatform_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::platformWidth, 0);
    game::Set(self, gv::mTiles, kNoone);
    platform_row::Build(self, other, CentreTiles(self, other),
                        {obj::o_SpikeTileL, obj::o_SpikeTileC, obj::o_SpikeTileR});
    game::Set(self, gv::mTriggered, false);
}

void kwl_Object_o_SpikePlatform_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Without a run controller the platform stays still.
    const double dy = game::Exists(self, other, obj::o_GameLogic) ? game::GetOf(obj::o_GameLogic, gv::dY).Real() : 0;
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + dy);
    platform_row::Lay(self);
    // kClear keeps the platform; in the other two cases the row ends and the controller is then
    // destroyed.
    switch (platform_row::Test(self, other)) {
    case platform_row::Ceiling::kClear:
        return;
    case platform_row::Ceiling::kTouched:
        platform_row::FlashCeiling();
        EndRow(self, other);
        platform_row::PlayBreak(self, other);
        break;
    case platform_row::Ceiling::kNoLeftTile:
        EndRow(self, other);
        break;
    }
    game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_SpikePlatform_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Equal(game::Get(self, gv::mTiles), kNoone))
        platform_row::DestroyTiles(self, other);
}

void kwl_Object_o_SpikePlatform_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Count is read once and reused by the flash loop below.
    const int32_t count = platform_row::Count(self, other);
    for (int32_t i = 0; i < count; ++i) {
        CInstance* tile = platform_row::Tile(self, other, i);
        if (tile == nullptr)
            continue;
        // A tile's mSpike holds the id of its spikes; Live turns noone or a destroyed id into
        // null.
        if (CInstance* spikes = platform_row::Live(self, other, game::Get(tile, gv::mSpike).Real()))
            game::Set(spikes, gv::mActivated, true);
    }
    // Arming repeats on every call, while the sounds and the flash happen only on the first.
    if (game::Get(self, gv::mTriggered).Bool())
        return;
    game::Run(kwl_Script_play_audio_delayed, self, other, {snd::snd_11, kWarningPriority, false, 1, kWarningDelay});
    game::Set(self, gv::mTriggered, true);
    game::CallScript(scr::play_audio, self, other, {snd::snd_15, kTrapPriority, false, 1});
    for (int32_t i = 0; i < count; ++i)
        if (CInstance* tile = platform_row::Tile(self, other, i))
            game::Set(tile, gv::mFlashAlpha, kTileFlash);
}

void kwl_Object_o_SpikePlatform_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
