/*
 * Side charges. The base object slows the level's scroll while it exists and sets it back to 1 on
 * destroy. Each step moves every o_Boss across by a fixed share of its attack speed and up by a
 * share that grows each second, and points its direction along that step's movement. The left and
 * right variants run the base Create through event_inherited, then overwrite the crossing sign and
 * place the boss at their edge. A charge ends when the boss is out of view.
 */
#include "game/bosses/SideCharge.h"

#include <cstdint>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(point_direction)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kSlowScroll = 0.25;      // scroll speed factor while the charge lasts
constexpr double kCrossingFactor = 0.45;  // of the attack speed
// mYModifier starts at 0 and grows by 0.25 per second, so the upward speed is the attack speed
// times 0.25 times the elapsed seconds. After 2 s the boss rises at half its attack speed while
// still crossing at 0.45 of it.
constexpr double kRiseGrowth = 0.25;      // of the attack speed, per second
constexpr int32_t kChargeSound = snd::snd_25;
constexpr double kHeadingRight = 0;
constexpr double kHeadingLeft = 180;

double Number(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

void Inherited(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

// The boss at the play area's edge at the side charge height, facing in.
void EnterAt(CInstance* self, CInstance* other, bool fromRight)
{
    boss::With(self, other, obj::o_Boss, [&](CInstance* body, CInstance* caller) {
        const double edge = fromRight ? boss::PlayRight(body) : boss::PlayLeft(body);
        // The height comes from o_Boss's first instance, not from body.
        boss::Script(scr::boss_set_position, body, caller,
                     {edge, game::GetOf(obj::o_Boss, gv::mSideChargePosY),
                      fromRight ? kHeadingLeft : kHeadingRight});
    });
}

}  // namespace

void kwl_Object_o_BossChargeSide_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mAttackDir, 1);
    game::Set(self, gv::mYModifier, 0);
    game::SetOf(obj::o_GameLogic, gv::scrollSpeedModifier, kSlowScroll);
    boss::Script(scr::camera_flash, self, other, {0.35, 0.5});
    boss::Script(scr::play_audio, self, other, {kChargeSound, 50, false, 1});
}

void kwl_Object_o_BossChargeSide_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::SetOf(obj::o_GameLogic, gv::scrollSpeedModifier, 1);
    boss::Script(scr::camera_flash, self, other, {0.25, 0.25});
}

void kwl_Object_o_BossChargeSide_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt = boss::GameTime();
    // Besides the hit-stop, a paused game or a zero step skips the move. This also keeps
    // mYModifier from growing.
    if (boss::HitStop(self) || game::Global(gv::pause).Bool() || game::Equal(dt, 0))
        return;
    const double rise = Number(self, gv::mYModifier);
    const double across = Number(self, gv::mAttackDir);
    boss::With(self, other, obj::o_Boss, [&](CInstance* body, CInstance*) {
        const double px = Number(body, bv::x);
        const double py = Number(body, bv::y);
        const double speed = Number(body, gv::mAttackSpeed);
        game::Set(body, bv::y, py + dt * -speed * rise);
        game::Set(body, bv::x, px + dt * speed * kCrossingFactor * across);
        // The direction is taken from the old position to the new one, so it follows the bending
        // path.
        game::Set(body, gv::mDirection,
                  game::Call(bi::point_direction, body, self,
                             {px, py, game::Get(body, bv::x), game::Get(body, bv::y)}));
        boss::Script(scr::camera_shake, body, self, {0.0015, 0.1, false});
    });
    game::Set(self, gv::mYModifier, rise + dt * kRiseGrowth);
    if (boss::Script(scr::is_boss_out_of_view, self, other).Bool())
        boss::DestroySelf(self);
}

void kwl_Object_o_BossChargeSide_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_BossChargeSideRight_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
    // Inherited runs the base Create first, which sets mAttackDir to 1, and this value replaces
    // it. The order of these two lines matters.
    game::Set(self, gv::mAttackDir, -1);
    EnterAt(self, other, true);
}

void kwl_Object_o_BossChargeSideRight_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_BossChargeSideLeft_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
    // Set again after Inherited, which may leave it as the base's 1.
    game::Set(self, gv::mAttackDir, 1);
    EnterAt(self, other, false);
}

void kwl_Object_o_BossChargeSideLeft_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}
