/*
 * Builds and moves the boss body. Create sets the heading, spacing and speed, then BuildChain
 * spawns the segment instances, keeps their ids in the body's mParts array and links them front to
 * back through mHead and mTail. Each Step scrolls the body, puts the front segment on it, and
 * pulls every later segment after the one in front by following the tail links; in room 15 the
 * body also chases the mouse. boss_set_position and BuildChain share ChainPlace, so both lay the
 * segments out the same way, mDistApart apart behind the heading.
 */
#include "game/bosses/BossBody.h"

#include <cstdint>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_create_depth)
GAME_BUILTIN(lengthdir_x)
GAME_BUILTIN(lengthdir_y)
GAME_BUILTIN(point_distance)
GAME_BUILTIN(point_direction)
GAME_BUILTIN(mouse_check_button_pressed)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(mouse_x)
GAME_BUILTIN_VARIABLE(mouse_y)

namespace {

// Spacing kept between neighbouring segments, stored in mDistApart.
constexpr double kDistApart = 20;
constexpr double kAttackSpeed = 200;        // pixels per second of the charges
constexpr double kSideChargeBelowCentre = 140;
constexpr double kHeadingUp = 90;
// Room in which Step also runs FollowMouse.
constexpr int32_t kTestRoom = 15;
// Each step covers dt × 10 of the remaining gap: at dt 0.016, about 16%.
constexpr double kFollowMouse = 10;         // fraction of the gap per second
constexpr int32_t kLeftButton = 1;

double Lx(CInstance* self, double length, double direction)
{
    return game::Call(bi::lengthdir_x, self, self, {length, direction}).Real();
}

double Ly(CInstance* self, double length, double direction)
{
    return game::Call(bi::lengthdir_y, self, self, {length, direction}).Real();
}

// Segment i's place on a straight chain behind the body's front.
void ChainPlace(CInstance* body, int32_t i, double& px, double& py)
{
    // Segments lie opposite the heading: with heading 90 the back is 270, and segment 2 sits 2 ×
    // 20 = 40 pixels from the front along it.
    const double back = game::Get(body, gv::mDirection).Real() + 180;
    const double apart = game::Get(body, gv::mDistApart).Real();
    px = game::Get(body, bv::x).Real() + i * Lx(body, apart, back);
    py = game::Get(body, bv::y).Real() + i * Ly(body, apart, back);
}

int32_t MakeCarried(CInstance* body, int32_t segment, int32_t object)
{
    // The carried part starts on the segment, one depth step in front of the body.
    return game::Call(bi::instance_create_depth, body, body,
                      {game::GetOf(segment, bv::x), game::GetOf(segment, bv::y),
                       game::Get(body, bv::depth).Real() - 1, object})
        .Int();
}

// The head on the front segment, a top and a bottom shell on the others.
void Carry(CInstance* body, int32_t segment, bool front)
{
    if (front) {
        // Index 0 of mShellTargets holds the head or the top shell, and index 1 the bottom shell.
        game::SetOf(segment, gv::mShellTargets, MakeCarried(body, segment, obj::o_BossHead), 0);
        return;
    }
    game::SetOf(segment, gv::mShellTargets, MakeCarried(body, segment, obj::o_BossTopShell), 0);
    game::SetOf(segment, gv::mShellTargets, MakeCarried(body, segment, obj::o_BossBottomShell), 1);
}

void BuildChain(CInstance* body, CInstance* other)
{
    const int32_t count = game::Get(body, gv::mPartsCount).Int();
    // Carriers are the even indices: with 5 segments, 0 gets the head, and 2 and 4 each get a pair
    // of shells.
    int32_t nextCarrier = 0;
    int32_t previous = boss::kNobody;
    for (int32_t i = 0; i < count; ++i) {
        double px = 0, py = 0;
        ChainPlace(body, i, px, py);
        const int32_t segment = boss::Script(scr::instance_create, body, other, {px, py, obj::o_BossSpikePart}).Int();
        game::Set(body, gv::mParts, segment, i);
        game::SetOf(segment, gv::mDirection, game::Get(body, gv::mDirection));
        // Links run both ways: mHead points to the segment in front and mTail to the one behind;
        // DragChain walks the mTail links.
        if (i > 0) {
            game::SetOf(segment, gv::mHead, previous);
            game::SetOf(previous, gv::mTail, segment);
        }
        if (i == nextCarrier) {
            Carry(body, segment, i == 0);
            nextCarrier += 2;
        }
        previous = segment;
    }
    // The body's mHead is the front segment, or kNobody for an empty chain, which makes DragChain
    // return at once.
    game::Set(body, gv::mHead, count > 0 ? game::Get(body, gv::mParts, 0) : game::Value(boss::kNobody));
}

// Pulls a segment to the distance from the one in front when it is
// farther; a nearer one stays where it is.
void Pull(CInstance* body, int32_t segment, int32_t ahead)
{
    const double sx = game::GetOf(segment, bv::x).Real();
    const double sy = game::GetOf(segment, bv::y).Real();
    const double ax = game::GetOf(ahead, bv::x).Real();
    const double ay = game::GetOf(ahead, bv::y).Real();
    const game::Value apart = game::Get(body, gv::mDistApart);
    const game::Value d = game::Call(bi::point_distance, body, body, {sx, sy, ax, ay});
    // Only a gap that is too long moves: with apart 20 and distance 26, the segment steps 6 pixels
    // toward the one ahead, ends exactly 20 away and turns to face it.
    if (!game::Greater(d, apart))
        return;
    const double dir = game::Call(bi::point_direction, body, body, {sx, sy, ax, ay}).Real();
    const double excess = d.Real() - apart.Real();
    game::SetOf(segment, bv::x, sx + Lx(body, excess, dir));
    game::SetOf(segment, bv::y, sy + Ly(body, excess, dir));
    game::SetOf(segment, gv::mDirection, dir);
}

void DragChain(CInstance* body)
{
    int32_t segment = game::Get(body, gv::mHead).Int();
    if (segment == boss::kNobody)
        return;
    // The front is snapped to the body before the walk, so every pull measures against positions
    // already moved this step; walking front to back lets a single step carry the whole chain.
    game::SetOf(segment, bv::x, game::Get(body, bv::x));
    game::SetOf(segment, bv::y, game::Get(body, bv::y));
    game::SetOf(segment, gv::mDirection, game::Get(body, gv::mDirection));
    for (int32_t ahead = segment; (segment = game::GetOf(ahead, gv::mTail).Int()) != boss::kNobody; ahead = segment)
        Pull(body, segment, ahead);
}

// The test room: the body eases after the mouse, and a click lays the
// chain out straight.
void FollowMouse(CInstance* body, CInstance* other)
{
    const double dt = boss::GameTime();
    const double bx = game::Get(body, bv::x).Real();
    const double by = game::Get(body, bv::y).Real();
    game::Set(body, bv::x, bx + (game::Get(body, bv::mouse_x).Real() - bx) * dt * kFollowMouse);
    game::Set(body, bv::y, by + (game::Get(body, bv::mouse_y).Real() - by) * dt * kFollowMouse);
    const int32_t front = game::Get(body, gv::mHead).Int();
    if (front != boss::kNobody) {
        const game::Value fx = game::GetOf(front, bv::x);
        const game::Value fy = game::GetOf(front, bv::y);
        const game::Value nx = game::Get(body, bv::x);
        const game::Value ny = game::Get(body, bv::y);
        // The front still sits where DragChain put it, at the body's previous position, so this is
        // the heading of this step's move; moves of 1 pixel or less keep the old heading.
        if (game::Greater(game::Call(bi::point_distance, body, body, {fx, fy, nx, ny}), 1))
            game::Set(body, gv::mDirection, game::Call(bi::point_direction, body, body, {fx, fy, nx, ny}));
    }
    // A click passes the body's own position and heading to boss_set_position, which straightens
    // the chain in place.
    if (game::Call(bi::mouse_check_button_pressed, body, body, {kLeftButton}).Bool())
        boss::Script(scr::boss_set_position, body, other,
                     {game::Get(body, bv::x), game::Get(body, bv::y), game::Get(body, gv::mDirection)});
}

}  // namespace

void kwl_Object_o_Boss_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mDirection, kHeadingUp);
    // Cleared before BuildChain fills the array with segment ids.
    game::Set(self, gv::mParts, boss::kNobody);
    game::Set(self, gv::mPartsCount, game::Global(gv::bossLength));
    game::Set(self, gv::mDistApart, kDistApart);
    game::Set(self, gv::mAttackSpeed, kAttackSpeed);
    // The side warnings read this as their smoke y.
    game::Set(self, gv::mSideChargePosY,
              boss::Script(scr::get_screencenter_y, self, other).Real() + kSideChargeBelowCentre);
    BuildChain(self, other);
    if (game::Get(self, bv::room).Int() == boss::kPlayRoom)
        boss::Script(scr::instance_create, self, other, {0, 0, obj::o_BossController});
}

void kwl_Object_o_Boss_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The scroll is applied before the drag, so the chain follows it in the same step.
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + boss::ScrollStep(self));
    DragChain(self);
    if (game::Get(self, bv::room).Int() == kTestRoom)
        FollowMouse(self, other);
}

void kwl_Object_o_Boss_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

RValue& kwl_Script_boss_set_position(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value nx = game::Arg(argc, args, 0);
    const game::Value ny = game::Arg(argc, args, 1);
    const game::Value direction = game::Arg(argc, args, 2);
    // Runs for each o_Boss instance, using the argument values read once above.
    boss::With(self, other, obj::o_Boss, [&](CInstance* body, CInstance*) {
        game::Set(body, bv::x, nx);
        game::Set(body, bv::y, ny);
        game::Set(body, gv::mDirection, direction);
        const int32_t count = game::Get(body, gv::mPartsCount).Int();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t segment = game::Get(body, gv::mParts, i).Int();
            double px = 0, py = 0;
            ChainPlace(body, i, px, py);
            game::SetOf(segment, bv::x, px);
            game::SetOf(segment, bv::y, py);
            game::SetOf(segment, gv::mDirection, direction);
        }
    });
    // Always returns 0.
    return game::Return(result, 0);
}
