/*
 * Two falling dot particles, and a script that scatters instances of any object from a point.
 * spawn_particles creates each instance through instance_create, whose Create event runs first
 * (Begin zeroes the velocity and sets gravity and radius), and then overwrites velX and velY with
 * random values. Each Step runs Fall, which moves the dot by the world scroll and its velocity,
 * adds gravity, shrinks the radius and destroys the dot at radius 0. Each Draw paints filled discs
 * at the current radius.
 */
#include "game/effects/Sparks.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/world/RunController.h"

GAME_BUILTIN(draw_circle_colour)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(random_range)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Bound of the random horizontal speed, and of the vertical one when no range is given.
constexpr double kSpread = 50;  // px/s either way
constexpr int kWhite = 16777215;
constexpr int kGold = 65535;
constexpr int kGoldCore = 180 + 180 * 256;
constexpr double kWhiteGravity = 100;
// With a start radius of 2, a white dot lasts 2 / 5 = 0.4 s.
constexpr double kWhiteShrink = 5;  // px/s
constexpr double kGoldGravity = 600;
// A gold dot's random radius of 1 to 2.5 px shrinks at 1 px/s, so it lasts 1 to 2.5 s.
constexpr double kGoldShrink = 1;

double Random(CInstance* self, CInstance* other, double low, double high)
{
    return game::Call(bi::random_range, self, other, {low, high}).Real();
}

void Begin(CInstance* self, double gravity, double radius)
{
    game::Set(self, gv::velX, 0);
    game::Set(self, gv::velY, 0);
    game::Set(self, gv::grav, gravity);
    game::Set(self, gv::radius, radius);
}

// Falls with the world's scroll and under gravity, shrinking; gone at
// radius 0. Game time: a pause holds it.
void Fall(CInstance* self, CInstance* other, double shrink)
{
    const double dt = game::Global(gv::dt).Real();
    // The world's scroll delta from get_dY goes into y first, so a dot keeps its place against the
    // scrolling scene.
    double py = game::Get(self, bv::y).Real() + game::Run(kwl_Script_get_dY, self, other).Real();
    // The velocity is updated before the position uses it, so a frame's gravity moves the dot in
    // that same frame: with dt 0.5, grav 100 and velY 0, velY becomes 50 and y gains 25.
    const double velY = game::Get(self, gv::velY).Real() + dt * game::Get(self, gv::grav).Real();
    game::Set(self, gv::velY, velY);
    game::Set(self, bv::x, game::Get(self, bv::x).Real() + dt * game::Get(self, gv::velX).Real());
    py += dt * velY;
    game::Set(self, bv::y, py);
    const double radius = game::Get(self, gv::radius).Real() - dt * shrink;
    game::Set(self, gv::radius, radius);
    if (!game::Greater(radius, 0))
        game::Call(bi::instance_destroy, self, other);
}

void Disc(CInstance* self, CInstance* other, double radius, int colour)
{
    // With both colours equal the disc is a single colour, and the final false asks for a filled
    // circle rather than an outline.
    game::Call(bi::draw_circle_colour, self, other,
               {game::Get(self, bv::x), game::Get(self, bv::y), radius, colour, colour, false});
}

}  // namespace

RValue& kwl_Script_spawn_particles(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const double count = game::Arg(argc, args, 0).Real();
    const game::Value px = game::Arg(argc, args, 1);
    const game::Value py = game::Arg(argc, args, 2);
    const game::Value object = game::Arg(argc, args, 3);
    // A count of 0 or less creates nothing.
    for (double i = 0; game::Less(i, count); ++i) {
        const int32_t made = game::Run(kwl_Script_instance_create, self, other, {px, py, object}).Int();
        // After the object's own Create: these replace what it chose.
        game::SetOf(made, gv::velX, Random(self, other, -kSpread, kSpread));
        // The range is used only when both bounds are passed (six arguments); with five, the fifth
        // is ignored and the ±50 default applies.
        const double velY = argc >= 6 ? Random(self, other, game::Arg(argc, args, 4).Real(), game::Arg(argc, args, 5).Real())
                                      : Random(self, other, -kSpread, kSpread);
        game::SetOf(made, gv::velY, velY);
    }
    return game::Return(result, 0);
}

void kwl_Object_o_Particle_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Begin(self, kWhiteGravity, 2);
}

void kwl_Object_o_Particle_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Fall(self, other, kWhiteShrink);
}

void kwl_Object_o_Particle_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Disc(self, other, game::Get(self, gv::radius).Real(), kWhite);
}

void kwl_Object_o_Particle_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_GoldParticle_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Begin(self, kGoldGravity, 0);
    // Begin's radius 0 is replaced at once by a random 1 to 2.5 px.
    game::Set(self, gv::radius, Random(self, other, 1, 2.5));
}

void kwl_Object_o_GoldParticle_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Fall(self, other, kGoldShrink);
}

void kwl_Object_o_GoldParticle_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double radius = game::Get(self, gv::radius).Real();
    Disc(self, other, radius, kGold);
    // The half-radius core is drawn second, so it lies on top of the gold disc.
    Disc(self, other, radius * 0.5, kGoldCore);
}

void kwl_Object_o_GoldParticle_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
