/*
 * Runs one orb of a fire chain. Create sets angle, depth, direction 1, collision on, light off and
 * a 0.25 shadow; the chain overrides direction and flags right after. Step spins the sprite and
 * mirrors it by direction. Draw puts a glow sprite under the orb. Destroy leaves an explosion
 * effect offset 5 px right and down.
 */
#include "game/world/FireOrb.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(draw_self)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

constexpr double kShadowAlpha = 0.25;
constexpr double kSpin = -750;  // degrees per second, clockwise on screen for direction 1
constexpr int kOrbDepth = -1;
constexpr double kExplosionOffset = 5;
constexpr int kWhite = 0xFFFFFF;

}  // namespace

void kwl_Object_o_FireOrb_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_angle, 0);
    game::Set(self, bv::depth, kOrbDepth);
    // Holds only until the chain that created the orb writes its own direction.
    game::Set(self, gv::mDirection, 1);
    game::Set(self, gv::mIgnoreCollision, false);
    game::Set(self, gv::mCastLight, false);
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), kShadowAlpha});
}

void kwl_Object_o_FireOrb_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Run(kwl_Script_instance_create, self, other,
              {game::Get(self, bv::x).Real() + kExplosionOffset, game::Get(self, bv::y).Real() + kExplosionOffset,
               obj::o_ExplodeFx});
}

void kwl_Object_o_FireOrb_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double direction = game::Get(self, gv::mDirection).Real();
    // With direction -1 the angle grows by 750 degrees per second and image_xscale becomes 1;
    // direction 1 gives -750 and -1.
    game::Set(self, bv::image_angle,
              game::Get(self, bv::image_angle).Real() + game::Global(gv::dt).Real() * kSpin * direction);
    game::Set(self, bv::image_xscale, -direction);
}

void kwl_Object_o_FireOrb_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The glow sprite follows the orb's sprite. It is drawn before draw_self so the orb covers it.
    const int glow = game::Equal(game::Get(self, bv::sprite_index), spr::spr_160) ? spr::spr_162 : spr::spr_163;
    game::Call(bi::draw_sprite_ext, self, other,
               {glow, 0, game::Get(self, bv::x), game::Get(self, bv::y), 1, 1, 0, kWhite, 1});
    game::Call(bi::draw_self, self, other);
}

void kwl_Object_o_FireOrb_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
