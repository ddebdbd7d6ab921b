/*
 * Straight charges. Creation places every o_Boss at the bottom of the play area in one of three
 * lanes, facing up, and records the first boss's x. Each step sets the boss's x to that recorded x
 * plus a sine sway and moves it up by its attack speed, until it is out of view. The three objects
 * differ only in their lane.
 */
#include "game/bosses/StraightCharge.h"

#include <cmath>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kHeadingUp = 90;
// The lanes sit 30 px inside a 90 px half-width. With a view centre of 160, the left lane is at
// 100 and the right at 220.
constexpr double kHalfPlayArea = 90;
constexpr double kSideInset = 30;
// mWaveElapsed is the sway's phase in radians. At 10 rad/s the sway repeats every 2π/10, about
// 0.63 s.
constexpr double kWaveRate = 10;     // radians per second
constexpr double kWaveWidth = 8;     // pixels to either side

double Number(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

enum class Lane { Centre, Left, Right };

double LaneX(CInstance* self, Lane lane)
{
    const double centre = boss::ScreenCentreX(self);
    switch (lane) {
    case Lane::Left:
        return centre - kHalfPlayArea + kSideInset;
    case Lane::Right:
        return centre + kHalfPlayArea - kSideInset;
    case Lane::Centre:
        break;
    }
    return centre;
}

// The boss facing up at the bottom of the play area, in its lane.
void StartAt(CInstance* self, CInstance* other, Lane lane)
{
    boss::With(self, other, obj::o_Boss, [&](CInstance* body, CInstance* caller) {
        boss::Script(scr::boss_set_position, body, caller, {LaneX(body, lane), boss::PlayBottom(body), kHeadingUp});
    });
    // Read after positioning, so the recorded x is the lane x. The sway is added to this fixed
    // value rather than to the boss's current x, so it does not accumulate.
    game::Set(self, gv::mBossInitialX, boss::ReadOf(self, obj::o_Boss, bv::x));
    game::Set(self, gv::mHorizontalOffset, 0);
    game::Set(self, gv::mWaveElapsed, 0);
}

}  // namespace

void kwl_Object_o_BossChargeStraight_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    StartAt(self, other, Lane::Centre);
}

void kwl_Object_o_BossChargeStraight_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (boss::HitStop(self))
        return;
    const double dt = boss::GameTime();
    game::Set(self, gv::mWaveElapsed, Number(self, gv::mWaveElapsed) + kWaveRate * dt);
    game::Set(self, gv::mHorizontalOffset, std::sin(Number(self, gv::mWaveElapsed)) * kWaveWidth);
    // Computed once, before the loop, so every boss instance gets the same x.
    const double bodyX = Number(self, gv::mBossInitialX) + Number(self, gv::mHorizontalOffset);
    boss::With(self, other, obj::o_Boss, [&](CInstance* body, CInstance*) {
        game::Set(body, bv::x, bodyX);
        game::Set(body, bv::y, Number(body, bv::y) + dt * -Number(body, gv::mAttackSpeed));
        boss::Script(scr::camera_shake, body, self, {0.0015, 0.1, false});
    });
    if (boss::Script(scr::is_boss_out_of_view, self, other).Bool())
        boss::DestroySelf(self);
}

void kwl_Object_o_BossChargeStraight_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_BossChargeStraightLeft_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    StartAt(self, other, Lane::Left);
}

void kwl_Object_o_BossChargeStraightLeft_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_BossChargeStraightRight_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    StartAt(self, other, Lane::Right);
}

void kwl_Object_o_BossChargeStraightRight_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
