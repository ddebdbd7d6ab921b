/*
 * Moves a character by one step and resolves collisions against `o_Wall`. `do_character_movement`
 * eases the horizontal speed toward direction × `mTargetSpeed`, adds gravity and sets the facing.
 * It resolves the vertical contact before the horizontal one, adds the speeds to the position and
 * returns a bitmask. Its floor bit stays set for a few steps after leaving ground, because it
 * follows the `mInAirCount` counter. `has_touched_floor` extracts that bit. The remaining scripts
 * test for wall-clinging, snap a character onto a slope, and turn tiles at one depth into wall
 * instances.
 */
#include "game/player/CharacterMovement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/TileCompat.h"

GAME_BUILTIN(instance_place)
GAME_BUILTIN(place_meeting)
GAME_BUILTIN(object_get_parent)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(bbox_top)
GAME_BUILTIN_VARIABLE(bbox_bottom)
GAME_BUILTIN_VARIABLE(bbox_left)
GAME_BUILTIN_VARIABLE(bbox_right)

namespace {

// Targets smaller than this leave `image_xscale` alone, so a stopping character keeps facing its
// last way.
constexpr double kFacingThreshold = 0.1;
constexpr double kHeadBumpDrop = 10;
// The approach loop runs for counts 0 to 10, so it takes at most 11 one-pixel steps.
constexpr int kApproachSteps = 10;
// `mInAirCount` is 0 on a landing step and grows by 1 per step otherwise. The floor bit holds for
// counts 0–5, the landing step plus five more in the air.
constexpr double kFloorWindow = 6;
constexpr double kCollisionTileDepth = 1000000;
// The `noone` value that `instance_place` returns when nothing is met.
constexpr int32_t kNoInstance = -4;

class Mover {
public:
    Mover(CInstance* self, CInstance* other) : self_(self), other_(other) {}

    double Var(const CodeVariableRef& variable) const { return game::Get(self_, variable).Real(); }
    void SetVar(const CodeVariableRef& variable, double value) const { game::Set(self_, variable, value); }

    // The wall the caller's mask meets at (px, py), or -4.
    int32_t WallAt(double px, double py) const
    {
        return game::Call(bi::instance_place, self_, other_, {px, py, obj::o_Wall}).Int();
    }

    // Steps 5: landing on a wall below, or bumping a wall above.
    bool VerticalContact(double d) const
    {
        const double speedY = Var(gv::mCurrSpeedY);
        // Tests the spot this step's vertical speed would reach, before the horizontal move.
        const int32_t wall = WallAt(Var(bv::x), Var(bv::y) + speedY * d);
        if (wall == kNoInstance)
            return false;
        // The spike-platform check runs for any wall contact, whether falling, rising or with zero
        // vertical speed.
        game::CallScript(scr::check_spike_platform_collision, self_, other_, {wall});
        if (speedY > 0) {
            // Falling: the character rests one pixel above the wall's top and stops vertically.
            // This is the only case that returns true.
            SetVar(bv::y, game::GetOf(wall, bv::bbox_top).Real() - 1);
            SetVar(gv::mCurrSpeedY, 0);
            const game::Value object = game::GetOf(wall, bv::object_index);
            // Only walls whose object's parent is `o_BaseTile` record the platform that the
            // earthquake landing checks later.
            if (game::Call(bi::object_get_parent, self_, other_, {object}).Int() == obj::o_BaseTile)
                game::Set(self_, gv::mLandedPlatform, game::GetOf(wall, gv::mPlatform));
            return true;
        }
        if (speedY < 0) {
            // Rising: the character is placed below the wall's y by its own box height plus 10.
            // Example: wall y 100 and box height 16 give y 126.
            SetVar(bv::y, game::GetOf(wall, bv::y).Real() + (Var(bv::bbox_bottom) - Var(bv::bbox_top)) +
                              kHeadBumpDrop);
            SetVar(gv::mCurrSpeedY, 0);
        }
        return false;
    }

    // Step 6: a wall in the way ends the horizontal move flush with it, or
    // at most 11 pixels closer.
    bool HorizontalContact(double d) const
    {
        const double speedX = Var(gv::mCurrSpeedX);
        // Tests the spot this step's horizontal speed would reach. If a wall is there, the result
        // is true even when the speed is zero and nothing moves.
        if (WallAt(Var(bv::x) + speedX * d, Var(bv::y)) == kNoInstance)
            return false;
        if (speedX != 0) {
            const double s = speedX < 0 ? -1 : 1;
            for (int count = 0; count <= kApproachSteps; ++count) {
                if (WallAt(Var(bv::x) + s, Var(bv::y)) != kNoInstance)
                    break;
                // Moves one pixel at a time until the next pixel would meet the wall.
                SetVar(bv::x, Var(bv::x) + s);
            }
            // Zeroing the speed keeps the position update in the caller from pushing into the
            // wall.
            SetVar(gv::mCurrSpeedX, 0);
        }
        return true;
    }

    // The slope of `object` under the caller after this step's move: puts
    // it on the surface when it would end below it.
    bool Slope(int32_t object, bool rising) const
    {
        const double d = game::Global(gv::dt).Real();
        const double speedX = Var(gv::mCurrSpeedX);
        // Works on the position predicted after this step's move, not on the current one.
        const double nx = Var(bv::x) + speedX * d;
        const double ny = Var(bv::y) + Var(gv::mCurrSpeedY) * d;
        const int32_t slope = game::Call(bi::instance_place, self_, other_, {nx, ny, object}).Int();
        if (slope == kNoInstance)
            return false;
        const double h =
            game::Call(bi::sprite_get_height, self_, other_, {game::GetOf(slope, bv::sprite_index)}).Real();
        const double slopeX = game::GetOf(slope, bv::x).Real();
        const double slopeY = game::GetOf(slope, bv::y).Real();
        const double edge = rising ? Var(bv::bbox_right) : Var(bv::bbox_left);
        // `u` is how far the leading box edge will be past the slope's left x.
        const double u = edge + speedX * d - slopeX;
        // Example, rising slope: y 200, height 32 and u 8 give surface 224. The falling slope uses
        // h − u instead, and `min` keeps an edge past the sprite's width capped at its height.
        const double surface = slopeY + h - (rising ? std::min(u, h) : std::min(h - u, h));
        // A predicted y at or above the surface means the character is over the slope, so nothing
        // changes.
        if (ny <= surface)
            return false;
        SetVar(bv::y, surface);
        SetVar(gv::mCurrSpeedY, 0);
        return true;
    }

private:
    CInstance* self_;
    CInstance* other_;
};

}  // namespace

RValue& kwl_Script_do_character_movement(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args)
{
    GAME_ROUTINE();
    const Mover m(self, other);
    const double d = game::Global(gv::dt).Real();
    // The first argument is the direction, for example -1, 0 or 1, as the controller's `Direction`
    // sum gives.
    const double targetX = game::Arg(argc, args, 0).Real() * m.Var(gv::mTargetSpeed);
    m.SetVar(gv::targetSpeedX, targetX);
    // Not limited: a long step overshoots the target, the next pulls back.
    const double a = m.Var(gv::mAccelerationAmt) * d;
    // Linear blend: with a = 0.3, a speed of 0 toward a target of 10 becomes 3 this step.
    m.SetVar(gv::mCurrSpeedX, a * targetX + (1 - a) * m.Var(gv::mCurrSpeedX));
    m.SetVar(gv::mCurrSpeedY, m.Var(gv::mCurrSpeedY) + m.Var(gv::mGravity) * d);
    if (std::fabs(targetX) > kFacingThreshold)
        m.SetVar(bv::image_xscale, targetX < 0 ? -1 : 1);
    // The vertical contact runs first and can zero `mCurrSpeedY`, so after a landing or head bump
    // the y update below adds nothing.
    const bool landed = m.VerticalContact(d);
    int bits = m.HorizontalContact(d) ? movement::kTouchedWall : 0;
    m.SetVar(bv::x, m.Var(bv::x) + m.Var(gv::mCurrSpeedX) * d);
    m.SetVar(bv::y, m.Var(bv::y) + m.Var(gv::mCurrSpeedY) * d);
    // A step that does not land adds one to the counter even while standing, which is why the
    // floor bit relies on the six-step window.
    m.SetVar(gv::mInAirCount, landed ? 0 : m.Var(gv::mInAirCount) + 1);
    if (m.Var(gv::mInAirCount) < kFloorWindow)
        bits |= movement::kTouchedFloor;
    return game::Return(result, bits);
}

RValue& kwl_Script_do_player_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args)
{
    GAME_ROUTINE();
    // Passes the direction straight to `do_character_movement` and returns its bitmask unchanged.
    return game::Return(result, game::Run(kwl_Script_do_character_movement, self, other,
                                          {game::Arg(argc, args, 0)}));
}

RValue& kwl_Script_has_touched_floor(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value bits = game::Arg(argc, args, 0);
    // The argument is the bitmask returned by the movement script.
    return game::Return(result, (Value_ToInt64(&bits.Raw()) & movement::kTouchedFloor) != 0);
}

RValue& kwl_Script_to_wallcling(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Mover m(self, other);
    // Held left and right together give 0; the sum is also stored in `movedir`.
    const double dir = m.Var(gv::moveLeft) + m.Var(gv::moveRight);
    m.SetVar(gv::movedir, dir);
    // Clinging is possible only when the facing equals the held direction.
    if (!game::Equal(game::Get(self, bv::image_xscale), dir))
        return game::Return(result, false);
    const bool wall =
        game::Call(bi::place_meeting, self, other, {m.Var(bv::x) + dir, m.Var(bv::y) - 1, obj::o_Wall}).Bool();
    return game::Return(result, wall);
}

RValue& kwl_Script_do_left_slope_collision(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // `o_SlopeL` takes the rising formula with the box's right edge, and `o_SlopeR` the falling
    // one with its left edge.
    return game::Return(result, Mover(self, other).Slope(obj::o_SlopeL, true));
}

RValue& kwl_Script_do_right_slope_collision(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, Mover(self, other).Slope(obj::o_SlopeR, false));
}

RValue& kwl_Script_generate_collision_walls(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const int32_t count = game::Run(kwl_Script_tile_get_count, self, other).Int();
    for (int32_t i = 0; i < count; ++i) {
        const game::Value tile = game::Run(kwl_Script_tile_get_id, self, other, {i});
        // Only tiles at exactly depth 1000000 become walls; all other tiles are skipped.
        if (!game::Equal(game::Run(kwl_Script_tile_get_depth, self, other, {tile}), kCollisionTileDepth))
            continue;
        // Each such tile gets an `o_Wall` instance at the tile's x and y.
        game::Run(kwl_Script_instance_create, self, other,
                  {game::Run(kwl_Script_tile_get_x, self, other, {tile}),
                   game::Run(kwl_Script_tile_get_y, self, other, {tile}), obj::o_Wall});
    }
    return game::Return(result, 0);
}
