/*
 * Drives two kinds of falling debris through one flight routine, set up by a Piece. o_Debris is
 * thrown mostly sideways, bounces once off o_BaseTile, and at its second landing bursts into two
 * o_SmallDebris and is destroyed. o_SmallDebris is thrown upward, fades by 0.5 alpha per second
 * and never tests tiles. Each piece gets a shadow at alpha 0.125 through create_shadow. Both kinds
 * are destroyed once y passes view height plus 20, and the small ones also once their alpha drops
 * below 0.
 */
#include "game/effects/Debris.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Shadow.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ViewCompat.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(place_meeting)
GAME_BUILTIN(random_range)
GAME_BUILTIN(sign)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Added to the fall speed, in px/s per second.
constexpr double kGravity = 250;
constexpr double kShadowAlpha = 0.125;
// The vertical speed is reversed and kept at 65%: landing at 200 px/s leaves at 130 px/s upward.
constexpr double kBounce = -0.65;
// 80% of the sideways speed survives each landing.
constexpr double kSlide = 0.8;
constexpr double kBelowView = 20;
constexpr double kFullSpinFall = 90;  // px/s of fall at which the spin is whole
constexpr double kSmallFade = 0.5;    // alpha per second
constexpr int kViewHeight = 3;        // `__view_get` code
// Small pieces made by each burst.
constexpr int kPieces = 2;
// A tile is a few pixels tall; no landing lifts a piece further than this.
constexpr int kMostLift = 4096;

// What differs between the two kinds: blend grey, which velocity fields they use, the vertical
// throw range and whether they fade.
struct Piece {
    int grey;
    const CodeVariableRef& velX;
    const CodeVariableRef& velY;
    double velYLow;
    double velYHigh;
    bool fades;
};

const Piece& Large()
{
    // Grey 180 packed as red + green x 256 + blue x 65536. It is thrown with a vertical speed
    // between 0 and -20; negative is up, since y grows by the fall.
    static const Piece large{180 + 180 * 256 + 180 * 65536, gv::velX, gv::velY, 0, -20, false};
    return large;
}

const Piece& Small()
{
    // A darker grey, 170. It is thrown up at 80 to 100 px/s and moves through mVelX and mVelY.
    static const Piece small{170 + 170 * 256 + 170 * 65536, gv::mVelX, gv::mVelY, -80, -100, true};
    return small;
}

double Random(CInstance* self, CInstance* other, double low, double high)
{
    return game::Call(bi::random_range, self, other, {low, high}).Real();
}

double RandomSign(CInstance* self, CInstance* other)
{
    // The sign of a value in [-1, 1] is -1 or 1, and 0 only if exactly 0 is drawn.
    return game::Call(bi::sign, self, other, {Random(self, other, -1, 1)}).Real();
}

double Real(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

// Mirrored at random both ways, half transparent, spinning 500 to 1000
// degrees a second either way, thrown out, and shadowed.
void Begin(CInstance* self, CInstance* other, const Piece& piece)
{
    game::Set(self, bv::image_xscale, RandomSign(self, other));
    game::Set(self, bv::image_yscale, RandomSign(self, other));
    game::Set(self, bv::image_blend, piece.grey);
    game::Set(self, bv::image_alpha, 0.5);
    const double spinSign = RandomSign(self, other);
    game::Set(self, gv::mRotateSpeed, spinSign * Random(self, other, 500, 1000));
    game::Set(self, piece.velX, Random(self, other, -50, 50));
    game::Set(self, piece.velY, Random(self, other, piece.velYLow, piece.velYHigh));
    game::Set(self, gv::mGravity, kGravity);
}

// Spins with the fall: whole at 90 px/s down, slower below, backwards
// while rising; then falls and moves.
void Fly(CInstance* self, const Piece& piece, double dt)
{
    const double velY = Real(self, piece.velY);
    // At 45 px/s down the spin runs at half speed, at -45 (rising) at half speed backwards, and
    // above 90 it is capped at full speed.
    game::Set(self, bv::image_angle,
              Real(self, bv::image_angle) + Real(self, gv::mRotateSpeed) * std::min(velY, kFullSpinFall) / kFullSpinFall * dt);
    if (piece.fades)
        game::Set(self, bv::image_alpha, Real(self, bv::image_alpha) - dt * kSmallFade);
    // Velocity updates before position, so the move uses the new fall speed.
    const double fall = velY + dt * Real(self, gv::mGravity);
    game::Set(self, piece.velY, fall);
    game::Set(self, bv::x, Real(self, bv::x) + Real(self, piece.velX) * dt);
    game::Set(self, bv::y, Real(self, bv::y) + fall * dt);
}

bool OnTile(CInstance* self, CInstance* other)
{
    // Tests whether the piece overlaps any o_BaseTile at its current position.
    return game::Call(bi::place_meeting, self, other, {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_BaseTile})
        .Bool();
}

bool BelowView(CInstance* self, CInstance* other)
{
    const double viewHeight = game::Run(kwl_Script___view_get, self, other, {kViewHeight, 0}).Real();
    // y is compared with the view height plus 20, not with the view's top edge.
    return game::Greater(game::Get(self, bv::y), viewHeight + kBelowView);
}

// Lifted out of the tile and thrown back up, slower; true at the second
// landing, which breaks the piece.
bool Land(CInstance* self, CInstance* other)
{
    // The piece moves up 1 px at a time until it is clear of tiles or has risen 4096 px.
    for (int lifted = 0; lifted < kMostLift && OnTile(self, other); ++lifted)
        game::Set(self, bv::y, Real(self, bv::y) - 1);
    game::Set(self, gv::velY, Real(self, gv::velY) * kBounce);
    game::Set(self, gv::velX, Real(self, gv::velX) * kSlide);
    const double hits = Real(self, gv::mHitCount) + 1;
    game::Set(self, gv::mHitCount, hits);
    // False at the first landing, which only bounces; true from the second.
    return game::Greater(hits, 1);
}

}  // namespace

void kwl_Object_o_Debris_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Begin(self, other, Large());
    // Only the large piece counts landings.
    game::Set(self, gv::mHitCount, 0);
    game::Run(kwl_Script_create_shadow, self, other, {game::Get(self, bv::id), kShadowAlpha});
}

void kwl_Object_o_Debris_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Fly(self, Large(), game::Global(gv::dt).Real());
    // Land runs only on contact, and the burst comes at the second contact; the new pieces start
    // at the landing point.
    if (OnTile(self, other) && Land(self, other)) {
        for (int i = 0; i < kPieces; ++i)
            game::Run(kwl_Script_instance_create, self, other,
                      {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_SmallDebris});
        game::Call(bi::instance_destroy, self, other);
        // Returning skips the below-view test on a piece that is already destroyed.
        return;
    }
    if (BelowView(self, other))
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_Debris_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_SmallDebris_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Begin(self, other, Small());
    game::Run(kwl_Script_create_shadow, self, other, {game::Get(self, bv::id), kShadowAlpha});
}

void kwl_Object_o_SmallDebris_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Fly(self, Small(), game::Global(gv::dt).Real());
    // Alpha starts at 0.5 and falls by 0.5 a second, so a small piece lasts just over 1 s unless
    // it drops out of view first.
    if (BelowView(self, other) || game::Less(game::Get(self, bv::image_alpha), 0))
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_SmallDebris_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
