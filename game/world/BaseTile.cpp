/*
 * Gives o_BaseTile its create, destroy and draw events; the six tile objects' PreCreate events
 * only run their parent's, and take these behaviours from it. Create attaches a quarter-alpha
 * shadow and stores kNoone in the platform slot and the three shader uniform slots. Draw rounds
 * the position, draws under sh_light, and then restores the unrounded values, so the tile's
 * movement keeps its fractions. Destroy leaves smoke at the tile and an explosion effect beside
 * it.
 */
#include "game/world/BaseTile.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(round)
GAME_BUILTIN(shader_set)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(draw_self)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)

namespace {

constexpr double kNoone = -4;
constexpr double kShadowAlpha = 0.25;
constexpr double kExplosionOffset = 5;

void Inherit(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

}  // namespace

void kwl_Object_o_BaseTile_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), kShadowAlpha});
    game::Set(self, gv::mPlatform, kNoone);
    game::Set(self, gv::mShaderLightPosUniform, kNoone);
    game::Set(self, gv::mShaderLightPosUniform2, kNoone);
    game::Set(self, gv::mShaderFlashPosUniform, kNoone);
}

void kwl_Object_o_BaseTile_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double px = game::Get(self, bv::x).Real();
    const double py = game::Get(self, bv::y).Real();
    game::CallScript(scr::spawn_small_smoke, self, other, {px, py});
    // The explosion sits 5 px right of and 5 px below the tile's origin, while the smoke sits at
    // the origin itself.
    game::Run(kwl_Script_instance_create, self, other,
              {px + kExplosionOffset, py + kExplosionOffset, obj::o_ExplodeFx});
}

void kwl_Object_o_BaseTile_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Drawn at whole pixels; the position keeps its fraction for the row.
    game::Set(self, gv::storeX, game::Get(self, bv::x));
    game::Set(self, gv::storeY, game::Get(self, bv::y));
    // Rounding works on the stored reals, e.g. x = 12.6 draws at 13 and goes back to 12.6
    // afterwards; storeX and storeY must be written before this line overwrites x.
    game::Set(self, bv::x, game::Call(bi::round, self, other, {game::Get(self, bv::x)}));
    game::Set(self, bv::y, game::Call(bi::round, self, other, {game::Get(self, bv::y)}));
    // The closest-light script runs while sh_light is the active shader; shader_reset right after
    // draw_self keeps the shader off any later drawing.
    game::Call(bi::shader_set, self, other, {shd::sh_light});
    game::CallScript(scr::set_closest_light_pos, self, other, {game::Get(self, bv::id)});
    game::Call(bi::draw_self, self, other);
    game::Call(bi::shader_reset, self, other);
    game::Set(self, bv::x, game::Get(self, gv::storeX));
    game::Set(self, bv::y, game::Get(self, gv::storeY));
}

void kwl_Object_o_BaseTile_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

// Like each tile object's PreCreate below, this only chains to the parent, so o_BaseTile's create,
// destroy and draw apply unchanged.
void kwl_Object_o_TileL_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_TileC_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_TileR_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_FireTileL_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_FireTileC_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_FireTileR_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}
