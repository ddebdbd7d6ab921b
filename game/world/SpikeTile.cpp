/*
 * Runs the spike tiles. Each tile keeps in mSpike the spikes instance that setup_spikes makes for
 * it, holds it 10 pixels above itself in the end step, and destroys it along with itself. The base
 * tile also fades a flash alpha and draws a matching flash picture for the three tile pictures it
 * knows. The L, C and R children differ only in the down and up pictures they pass to
 * setup_spikes.
 */
#include "game/world/SpikeTile.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/HazardCollisions.h"
#include "game/world/PlatformRow.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

// The value mSpike holds until a child's create stores real spikes.
constexpr double kNoone = -4;
constexpr double kFlashFade = 4;  // alpha per second
// Pixels taken off the tile's y to place its spikes.
constexpr double kSpikeRise = 10;
constexpr double kWhite = 0xFFFFFF;

// The flash picture of each tile picture.
constexpr struct {
    int32_t tile, flash;
} kFlashes[] = {{spr::spr_015, spr::spr_018}, {spr::spr_016, spr::spr_019}, {spr::spr_017, spr::spr_020}};

// The creates and the destroy here run action_inherited before their own work.
void Inherit(CInstance* self, CInstance* other) { game::Run(kwl_Script_action_inherited, self, other); }

// The inherited create runs first, so mSpike ends up as the result of setup_spikes, whatever the
// inherited code set it to.
void MakeSpikes(CInstance* self, CInstance* other, int32_t down, int32_t up)
{
    Inherit(self, other);
    game::Set(self, gv::mSpike, game::Run(kwl_Script_setup_spikes, self, other, {down, up}));
}

}  // namespace

void kwl_Object_o_BaseSpikeTile_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
    game::Set(self, gv::mSpike, kNoone);
    game::Set(self, gv::mFlashAlpha, 0);
}

void kwl_Object_o_BaseSpikeTile_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
    const double spikes = game::Get(self, gv::mSpike).Real();
    // The spikes are destroyed only when Live gives a non-null instance for the stored value.
    if (platform_row::Live(self, other, spikes) != nullptr)
        game::Call(bi::instance_destroy, self, other, {spikes});
}

void kwl_Object_o_BaseSpikeTile_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // No lower bound: the drawing clamps the alpha.
    game::Set(self, gv::mFlashAlpha,
              game::Get(self, gv::mFlashAlpha).Real() - game::Global(gv::dt).Real() * kFlashFade);
}

void kwl_Object_o_BaseSpikeTile_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // After the platform's step has moved the tile.
    if (CInstance* spikes = platform_row::Live(self, other, game::Get(self, gv::mSpike).Real())) {
        game::Set(spikes, bv::x, game::Get(self, bv::x));
        // For example, a tile at (64, 200) puts its spikes at (64, 190).
        game::Set(spikes, bv::y, game::Get(self, bv::y).Real() - kSpikeRise);
    }
}

void kwl_Object_o_BaseSpikeTile_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // A hidden tile skips its own sprite but still gets the flash overlay below.
    if (game::Get(self, bv::visible).Bool())
        game::Call(bi::draw_self, self, other);
    const game::Value picture = game::Get(self, bv::sprite_index);
    // The first pair whose tile picture matches the current sprite supplies the flash picture,
    // drawn at frame 0, unscaled, unrotated and white, at mFlashAlpha.
    for (const auto& pair : kFlashes) {
        if (game::Equal(picture, pair.tile)) {
            game::Call(bi::draw_sprite_ext, self, other,
                       {pair.flash, 0, game::Get(self, bv::x), game::Get(self, bv::y), 1, 1, 0, kWhite,
                        game::Get(self, gv::mFlashAlpha)});
            return;
        }
    }
    // A tile of any other picture has no flash to show.
}

void kwl_Object_o_BaseSpikeTile_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_SpikeTileL_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    MakeSpikes(self, other, spr::spr_021, spr::spr_022);
}

void kwl_Object_o_SpikeTileL_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_SpikeTileC_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    MakeSpikes(self, other, spr::spr_025, spr::spr_026);
}

void kwl_Object_o_SpikeTileC_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_SpikeTileR_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    MakeSpikes(self, other, spr::spr_023, spr::spr_024);
}

void kwl_Object_o_SpikeTileR_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
