/*
 * Two ring effects share one lifecycle: Create seeds a ring from a Ring constant, each step Age
 * moves it with the world's scroll, widens it and derives its alpha from elapsed game time, and
 * Draw outlines it at that alpha. The white ring draws at its own position and spawns its sparks
 * once, at creation. The yellow ring ages the same way but draws on the player, and destroys
 * itself in the first step that finds no player.
 */
#include "game/effects/Rings.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Sparks.h"
#include "game/world/RunController.h"

GAME_BUILTIN(draw_circle_colour)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// A ring's timeline and look: alpha stays 1 until startFading seconds have passed, falls linearly
// to 0 at endFading, and the ring is destroyed then; endFading must exceed startFading, or the
// alpha division in Age has nothing sensible to divide by.
struct Ring {
    double startFading;  // seconds of game time
    double endFading;
    double radius;       // pixels at creation
    int colour;
};

constexpr Ring kWhiteRing{0.1, 0.3, 3, 16777215};
constexpr Ring kYellowRing{0.2, 0.5, 10, 65535};
constexpr double kGrowth = 25;  // pixels per second
constexpr int kSparks = 5;
constexpr double kAbovePlayer = 9;

void Begin(CInstance* self, const Ring& ring)
{
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mStartFadingTime, ring.startFading);
    game::Set(self, gv::mEndFadingTime, ring.endFading);
    game::Set(self, bv::image_alpha, 1);
    game::Set(self, gv::mRadius, ring.radius);
}

// Grows, and fades between the two times; gone in the step it is fully
// transparent, so such a ring is never drawn.
void Age(CInstance* self, CInstance* other)
{
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + game::Run(kwl_Script_get_dY, self, other).Real());
    const double dt = game::Global(gv::dt).Real();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + dt;
    game::Set(self, gv::mElapsed, elapsed);
    game::Set(self, gv::mRadius, game::Get(self, gv::mRadius).Real() + dt * kGrowth);
    const double start = game::Get(self, gv::mStartFadingTime).Real();
    const double end = game::Get(self, gv::mEndFadingTime).Real();
    // Clamping holds the alpha at 1 before the start and at 0 after the end. For the white ring
    // (0.1 to 0.3), an elapsed 0.2 gives (0.3 - 0.2) / 0.2 = 0.5, and by then the radius is 3 +
    // 0.2 * 25 = 8.
    const double clamped = std::min(std::max(elapsed, start), end);
    const double alpha = (end - clamped) / (end - start);
    game::Set(self, bv::image_alpha, alpha);
    if (!game::Greater(alpha, 0))
        game::Call(bi::instance_destroy, self, other);
}

void DrawRing(CInstance* self, CInstance* other, double cx, double cy, int colour)
{
    game::Call(bi::draw_set_alpha, self, other, {game::Get(self, bv::image_alpha)});
    // The last argument true draws only the outline; the alpha is put back to 1 afterwards so that
    // later draws are not faded.
    game::Call(bi::draw_circle_colour, self, other, {cx, cy, game::Get(self, gv::mRadius), colour, colour, true});
    game::Call(bi::draw_set_alpha, self, other, {1});
}

bool PlayerExists(CInstance* self, CInstance* other)
{
    return game::Call(bi::instance_exists, self, other, {obj::o_Player}).Bool();
}

}  // namespace

void kwl_Object_o_FadingCircleFx_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Begin(self, kWhiteRing);
    game::Run(kwl_Script_spawn_particles, self, other,
              {kSparks, game::Get(self, bv::x), game::Get(self, bv::y), obj::o_Particle});
}

void kwl_Object_o_FadingCircleFx_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Age(self, other);
}

void kwl_Object_o_FadingCircleFx_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawRing(self, other, game::Get(self, bv::x).Real(), game::Get(self, bv::y).Real(), kWhiteRing.colour);
}

void kwl_Object_o_FadingCircleFx_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_YellowCircleFx_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Begin(self, kYellowRing);
}

void kwl_Object_o_YellowCircleFx_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // A ring around nobody has nothing to show.
    if (!PlayerExists(self, other)) {
        game::Call(bi::instance_destroy, self, other);
        return;
    }
    Age(self, other);
}

void kwl_Object_o_YellowCircleFx_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!PlayerExists(self, other))
        return;
    // Centred 9 pixels above the player's origin; the ring's own x and y, though Age moves them,
    // play no part.
    DrawRing(self, other, game::GetOf(obj::o_Player, bv::x).Real(),
             game::GetOf(obj::o_Player, bv::y).Real() - kAbovePlayer, kYellowRing.colour);
}

void kwl_Object_o_YellowCircleFx_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
