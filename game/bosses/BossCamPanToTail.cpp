/*
 * Pans the boss so that its last segment reaches the screen centre. Create works out the offset
 * that does this, starts two eased tweens that drive mDispX and mDispY from 0 to that offset, and
 * records where the body and each segment stood. Each Step places everything at its recorded
 * position plus the current offset, and the instance destroys itself once the x offset is within
 * 0.01 of its target.
 */
#include "game/bosses/BossCamPanToTail.h"

#include <cmath>
#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(point_distance)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Pixels per second; this sets the pan's duration from its length.
constexpr double kPanSpeed = 350;
constexpr double kPanArrived = 0.01;
constexpr int kPanOnce = 0;
constexpr int kPanInSeconds = 1;

int32_t PanSegmentCount(CInstance* self)
{
    return game::Exists(self, self, obj::o_Boss) ? int32_t(game::GetOf(obj::o_Boss, gv::mPartsCount).Real()) : 0;
}

int32_t PanSegment(int32_t i) { return game::GetOf(obj::o_Boss, gv::mParts, i).Int(); }

// One offset from 0 to its destination over `seconds`, through its setter.
void Pan(CInstance* self, int32_t setter, double destination, double seconds)
{
    game::CallScript(scr::TweenFire, self, self,
                     {game::Get(self, bv::id), setter, scr::EaseOutQuad, kPanOnce, kPanInSeconds, 0, seconds, 0,
                      destination});
}

}  // namespace

void kwl_Object_o_BossCamPanToTail_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mTargetX, 0);
    game::Set(self, gv::mTargetY, 0);
    const int32_t count = PanSegmentCount(self);
    if (count > 0) {
        const int32_t tail = PanSegment(count - 1);
        game::Set(self, gv::mFinalBossNode, tail);
        // The offset that brings the tail to the screen centre; with no boss it stays 0.
        game::Set(self, gv::mTargetX,
                  game::CallScript(scr::get_screencenter_x, self, other).Real() - game::GetOf(tail, bv::x).Real());
        game::Set(self, gv::mTargetY,
                  game::CallScript(scr::get_screencenter_y, self, other).Real() - game::GetOf(tail, bv::y).Real());
    }
    game::Set(self, gv::mDispX, 0);
    game::Set(self, gv::mDispY, 0);
    const double targetX = game::Get(self, gv::mTargetX).Real();
    const double targetY = game::Get(self, gv::mTargetY).Real();
    // Example: an offset of (210, 280) has length 350 and so takes 1 s; both axes share this
    // duration and ease, so the pan follows a straight line.
    const double seconds = game::Call(bi::point_distance, self, other, {0, 0, targetX, targetY}).Real() / kPanSpeed;
    Pan(self, scr::mDispX__, targetX, seconds);
    Pan(self, scr::mDispY__, targetY, seconds);
    if (game::Exists(self, self, obj::o_Boss)) {
        game::Set(self, gv::mInitialBossPosX, game::GetOf(obj::o_Boss, bv::x));
        game::Set(self, gv::mInitialBossPosY, game::GetOf(obj::o_Boss, bv::y));
    }
    game::Set(self, gv::mInitialPosX, -4, 0);
    game::Set(self, gv::mInitialPosY, -4, 0);
    // Positions are recorded once, so each step places the segments from these starting points
    // instead of adding to where they are.
    for (int32_t i = 0; i < PanSegmentCount(self); ++i) {
        const int32_t segment = PanSegment(i);
        game::Set(self, gv::mInitialPosX, game::GetOf(segment, bv::x), i);
        game::Set(self, gv::mInitialPosY, game::GetOf(segment, bv::y), i);
    }
}

void kwl_Object_o_BossCamPanToTail_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dispX = game::Get(self, gv::mDispX).Real();
    const double dispY = game::Get(self, gv::mDispY).Real();
    for (int32_t i = 0; i < PanSegmentCount(self); ++i) {
        const int32_t segment = PanSegment(i);
        // Positions are set outright each step, not adjusted, so the segments sit exactly at start
        // plus offset while the pan runs.
        game::SetOf(segment, bv::x, game::Get(self, gv::mInitialPosX, i).Real() + dispX);
        game::SetOf(segment, bv::y, game::Get(self, gv::mInitialPosY, i).Real() + dispY);
    }
    if (game::Exists(self, self, obj::o_Boss)) {
        game::SetOf(obj::o_Boss, bv::x, game::Get(self, gv::mInitialBossPosX).Real() + dispX);
        game::SetOf(obj::o_Boss, bv::y, game::Get(self, gv::mInitialBossPosY).Real() + dispY);
    }
    // Only the horizontal offset decides; a pan of no length has arrived
    // in its first step.
    if (std::fabs(dispX - game::Get(self, gv::mTargetX).Real()) < kPanArrived)
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_BossCamPanToTail_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
