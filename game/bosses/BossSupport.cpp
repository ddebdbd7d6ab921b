/*
 * Thin wrappers that every boss routine shares: the globals for game time, real time and the
 * final-boss flag, a read of an object's first instance that checks one exists first, and the
 * play-area edges and view centre. Each edge is fetched from the game's scripts on every call, so
 * no value is kept between steps.
 */
#include "game/bosses/BossSupport.h"

#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(instance_destroy)

namespace boss {

double GameTime() { return game::Global(gv::dt).Real(); }

bool IsFinalBoss()
{
    const game::Value final = game::Global(gv::isFinalBoss);
    // IsUndefined is tested first, so Bool() is never applied to an unset global.
    return !final.IsUndefined() && final.Bool();
}

double RealTime() { return game::Global(gv::dt2).Real(); }

void DestroySelf(CInstance* self) { game::Call(bi::instance_destroy, self, self); }

game::Value Script(int32_t script, CInstance* self, CInstance* other, std::initializer_list<game::Value> args)
{
    return game::CallScript(script, self, other, args);
}

game::Value ReadOf(CInstance* self, int32_t object, const CodeVariableRef& variable)
{
    // GetOf is only reached when an instance exists. Otherwise callers such as ScrollStep get the
    // fallback 0.
    return game::Exists(self, self, object) ? game::GetOf(object, variable) : game::Value(0);
}

bool HitStop(CInstance* self) { return game::Exists(self, self, obj::o_DamagePause); }

double ScrollStep(CInstance* self) { return ReadOf(self, obj::o_GameLogic, gv::dY).Real(); }

double ScreenCentreX(CInstance* self) { return Script(scr::get_screencenter_x, self, self).Real(); }

double PlayLeft(CInstance* self) { return Script(scr::get_gamespace_left, self, self).Real(); }

double PlayRight(CInstance* self) { return Script(scr::get_gamespace_right, self, self).Real(); }

double PlayTop(CInstance* self) { return Script(scr::get_gamespace_top, self, self).Real(); }

double PlayBottom(CInstance* self) { return Script(scr::get_gamespace_bottom, self, self).Real(); }

}  // namespace boss
