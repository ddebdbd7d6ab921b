/*
 * Runs a plain platform. Create builds its row of left, centre and right tiles, taking the width
 * from the active spawner. Each step moves the platform by the scroll delta and lays its tiles at
 * the new position. It then asks the ceiling test whether to break the whole row with a flash and
 * a sound, remove it quietly, or keep it.
 */
#include "game/world/Platform.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/world/PlatformRow.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(room)

namespace {

constexpr double kNoone = -4;
// Used in the play room when neither spawner exists.
constexpr double kDefaultCentres = 3;
// Outside the play room (the ending, the test room) a platform spans the
// whole play area.
constexpr double kOtherRoomCentres = 20;

game::Value CentreTiles(CInstance* self, CInstance* other)
{
    if (!game::Equal(game::Get(self, bv::room), rm::game))
        return kOtherRoomCentres;
    // The platform spawner is checked before the boss spawner, and the first one that exists
    // supplies the count.
    for (const int32_t spawner : {obj::o_PlatformSpawner, obj::o_BossPlatformSpawner})
        if (game::Call(bi::instance_exists, self, other, {spawner}).Bool())
            return game::GetOf(spawner, gv::mPlatformTileCount);
    return kDefaultCentres;
}

}  // namespace

void kwl_Object_o_Platform_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::platformWidth, 0);
    // mTiles starts as kNoone before Build fills the row.
    game::Set(self, gv::mTiles, kNoone);
    platform_row::Build(self, other, CentreTiles(self, other).Real(),
                        {obj::o_TileL, obj::o_TileC, obj::o_TileR});
}

void kwl_Object_o_Platform_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dy = game::CallScript(scr::get_dY, self, other).Real();
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + dy);
    // Tiles are laid after the move, so they never lag a frame behind the platform.
    platform_row::Lay(self);
    switch (platform_row::Test(self, other)) {
    case platform_row::Ceiling::kClear:
        return;
    case platform_row::Ceiling::kTouched:
        platform_row::FlashCeiling();
        platform_row::DestroyTiles(self, other);
        platform_row::PlayBreak(self, other);
        break;
    case platform_row::Ceiling::kNoLeftTile:
        // Nothing could ever meet the ceiling again: the rest of the row
        // goes quietly instead of riding on for ever.
        platform_row::DestroyTiles(self, other);
        break;
    }
    // Reached only after kTouched or kNoLeftTile; kClear returns before this.
    game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_Platform_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
