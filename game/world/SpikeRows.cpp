/*
 * Gives the two spike rows their event code. Both rows attach a shadow at a quarter alpha when
 * created. The top row also keeps a flash alpha: it starts at zero, each step fades it toward
 * zero, and the draw lays it over the sprite as a white overlay. Nothing in this file raises the
 * flash, so the overlay stays invisible until mFlashAlpha is set elsewhere.
 */
#include "game/world/SpikeRows.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)

namespace {

constexpr double kShadowAlpha = 0.25;
constexpr double kFlashFade = 2;  // alpha per second
constexpr double kWhite = 0xFFFFFF;

}  // namespace

void kwl_Object_o_SpikeDown_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mFlashAlpha, 0);
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), kShadowAlpha});
}

void kwl_Object_o_SpikeDown_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // At 2 alpha per second, a full flash of 1 is gone in half a second; for example, with dt 0.1
    // an alpha of 0.5 becomes 0.3.
    const game::Value alpha =
        game::Get(self, gv::mFlashAlpha).Real() - game::Global(gv::dt).Real() * kFlashFade;
    // The fade is clamped at zero here, so the drawn alpha never goes negative.
    game::Set(self, gv::mFlashAlpha, game::Less(alpha, 0) ? game::Value(0) : alpha);
}

void kwl_Object_o_SpikeDown_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::draw_self, self, other);
    game::Call(bi::draw_sprite_ext, self, other,
               {spr::spr_029, 0, game::Get(self, bv::x), game::Get(self, bv::y), 1, 1, 0, kWhite,
                game::Get(self, gv::mFlashAlpha)});
}

void kwl_Object_o_SpikeDown_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_SpikeUp_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), kShadowAlpha});
}

void kwl_Object_o_SpikeUp_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
