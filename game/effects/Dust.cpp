/*
 * Makes and retires the dust effects. `start_kickdust` creates an `o_KickDust` and places it at
 * (px, py). It makes the puff visible, starts it from frame 0 and mirrors it when asked. Each step
 * the puff moves by the `get_dY` script's value and is destroyed when its Other_7 event fires.
 * `o_Dust` only sets a slower animation speed and is destroyed the same way. Both PreCreate events
 * just run the parent object's event.
 */
#include "game/effects/Dust.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/world/RunController.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

RValue& kwl_Script_start_kickdust(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value px = game::Arg(argc, args, 0);
    const game::Value py = game::Arg(argc, args, 1);
    const bool flip = game::Arg(argc, args, 2).Bool();
    const int32_t dust = game::Run(kwl_Script_instance_create, self, other, {px, py, obj::o_KickDust}).Int();
    // The position, visibility and frame are set on the new instance after its Create event has
    // run, so these values win over anything that event left.
    game::SetOf(dust, bv::x, px);
    game::SetOf(dust, bv::y, py);
    game::SetOf(dust, bv::visible, true);
    game::SetOf(dust, bv::image_index, 0);
    // When flip is true the x scale is -1, which mirrors the sprite about its origin. Otherwise
    // the scale is 1.
    game::SetOf(dust, bv::image_xscale, flip ? -1 : 1);
    return game::Return(result, 0);
}

void kwl_Object_o_KickDust_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_speed, 0.4);
    game::Set(self, bv::image_index, 0);
}

void kwl_Object_o_KickDust_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The step adds the script's vertical delta to y, so the puff keeps pace with whatever else
    // moves by `get_dY`.
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + game::Run(kwl_Script_get_dY, self, other).Real());
}

// Every kick makes a new puff, so a finished one is not kept hidden: it
// goes, and the instance count stays flat however long the run.
void kwl_Object_o_KickDust_Other_7(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_KickDust_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_Dust_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_speed, 0.25);
}

void kwl_Object_o_Dust_Other_7(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_Dust_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
