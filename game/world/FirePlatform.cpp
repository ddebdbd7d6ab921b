/*
 * Runs a fire platform. Create builds a tile row with three centre tiles through platform_row and
 * creates an orb chain at the platform. Each Step adds o_GameLogic's scroll to y, lays the tiles,
 * and puts the chain at the row's middle 5 px down. It then asks platform_row about the ceiling
 * and destroys the platform unless the answer is clear. Destroy removes the chain if it still
 * lives, and the tiles unless EndRow already did.
 */
#include "game/world/FirePlatform.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/world/PlatformRow.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kNoone = -4;
constexpr double kCentreTiles = 3;
constexpr double kChainDrop = 5;

// The row ends with the platform: marked gone first, so that the Destroy
// event leaves it alone.
void EndRow(CInstance* self, CInstance* other)
{
    platform_row::DestroyTiles(self, other);
    game::Set(self, gv::mTiles, kNoone);
}

}  // namespace

void kwl_Object_o_FirePlatform_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Read each step to centre the chain at x plus half this width.
    game::Set(self, gv::platformWidth, 0);
    game::Set(self, gv::mTiles, kNoone);
    platform_row::Build(self, other, kCentreTiles, {obj::o_FireTileL, obj::o_FireTileC, obj::o_FireTileR});
    game::Set(self, gv::mFireOrbs,
              game::Run(kwl_Script_instance_create, self, other,
                        {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_FireOrbChain}));
}

void kwl_Object_o_FirePlatform_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The scroll of o_GameLogic, or 0 when there is none, so the platform only moves with a
    // running game.
    const double dy = game::Call(bi::instance_exists, self, other, {obj::o_GameLogic}).Bool()
                          ? game::GetOf(obj::o_GameLogic, gv::dY).Real()
                          : 0;
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + dy);
    platform_row::Lay(self);
    // Placed every step before the chain's own end step lays out its orbs around this point.
    if (CInstance* chain = platform_row::Live(self, other, game::Get(self, gv::mFireOrbs).Real())) {
        game::Set(chain, bv::x, game::Get(self, bv::x).Real() + game::Get(self, gv::platformWidth).Real() / 2);
        game::Set(chain, bv::y, game::Get(self, bv::y).Real() + kChainDrop);
    }
    // kClear returns and leaves the platform standing. The other two cases end the row and fall
    // through to destroy the platform.
    switch (platform_row::Test(self, other)) {
    case platform_row::Ceiling::kClear:
        return;
    case platform_row::Ceiling::kTouched:
        // Only a touch of the ceiling flashes and plays the break sound; a missing left tile ends
        // the row quietly.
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

void kwl_Object_o_FirePlatform_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double chain = game::Get(self, gv::mFireOrbs).Real();
    if (platform_row::Live(self, other, chain) != nullptr)
        game::Call(bi::instance_destroy, self, other, {chain});
    if (!game::Equal(game::Get(self, gv::mTiles), kNoone))
        platform_row::DestroyTiles(self, other);
}

void kwl_Object_o_FirePlatform_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
