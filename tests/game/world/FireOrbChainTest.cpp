// Fire orb chains on the built game: the orbs on the chain's ray at
// 12 (i + 1) px, placed exactly as single precision gives (the table comes
// from orb_positions.py, numpy float32), the harmless first orb and the
// lit last one, the turn and spin, a count below 1 taken as 1, and the
// orbs' end with their chain.
#include <gtest/gtest.h>

#include "game/player/HazardCollisions.h"
#include "runner/object/InstanceList.h"
#include "tests/game/world/CoinPlay.h"

// The builtins and built-in variables below are the ones these tests call through game::Call or
// read back with Real and game::Get.
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(array_length_1d)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace coin_test {
namespace {

// One expected placement: the chain's pivot and angle in degrees, and the (x, y) of each of four
// orbs as float, compared after each orb's double is narrowed to float.
struct OrbPlace {
    double pivotX, pivotY, angle;
    float at[4][2];
};

// Two pivots, each at the same eight angles, including a fractional angle, a negative one and one
// past a full turn. At angle 0 the orbs stand at pivot x + 12, 24, 36 and 48 (137.5 gives 149.5 up
// to 185.5). At 90 y falls by 12 per orb (85.25 gives 73.25), so a positive angle turns up the
// screen.
const OrbPlace kOrbPlaces[] = {
    {137.5, 85.25, 0.0, {{149.5f, 85.25f}, {161.5f, 85.25f}, {173.5f, 85.25f}, {185.5f, 85.25f}}},
    {137.5, 85.25, 45.0, {{145.985275f, 76.7647171f}, {154.470566f, 68.2794342f}, {162.955841f, 59.7941589f}, {171.441132f, 51.308876f}}},
    {137.5, 85.25, 90.0, {{137.5f, 73.25f}, {137.5f, 61.25f}, {137.5f, 49.25f}, {137.5f, 37.25f}}},
    {137.5, 85.25, 180.0, {{125.5f, 85.25f}, {113.5f, 85.25f}, {101.5f, 85.25f}, {89.5f, 85.25f}}},
    {137.5, 85.25, 30.5, {{147.839554f, 79.1595383f}, {158.179108f, 73.0690765f}, {168.518646f, 66.9786224f}, {178.8582f, 60.8881569f}}},
    {137.5, 85.25, -170.0, {{125.682304f, 87.3337784f}, {113.864616f, 89.4175568f}, {102.046921f, 91.5013428f}, {90.2292328f, 93.5851212f}}},
    {137.5, 85.25, 123.456, {{130.884445f, 75.2382889f}, {124.268883f, 65.2265778f}, {117.65332f, 55.2148628f}, {111.037766f, 45.2031517f}}},
    {137.5, 85.25, 1000.25, {{139.63533f, 97.0584869f}, {141.770676f, 108.866974f}, {143.906006f, 120.675461f}, {146.041336f, 132.483948f}}},
    {90.0, 200.0, 0.0, {{102.0f, 200.0f}, {114.0f, 200.0f}, {126.0f, 200.0f}, {138.0f, 200.0f}}},
    {90.0, 200.0, 45.0, {{98.4852829f, 191.514725f}, {106.970566f, 183.029434f}, {115.455841f, 174.544159f}, {123.941124f, 166.058868f}}},
    {90.0, 200.0, 90.0, {{90.0f, 188.0f}, {90.0f, 176.0f}, {90.0f, 164.0f}, {90.0f, 152.0f}}},
    {90.0, 200.0, 180.0, {{78.0f, 200.0f}, {66.0f, 200.0f}, {54.0f, 200.0f}, {42.0f, 200.0f}}},
    {90.0, 200.0, 30.5, {{100.339554f, 193.909546f}, {110.6791f, 187.819077f}, {121.018646f, 181.728622f}, {131.3582f, 175.638153f}}},
    {90.0, 200.0, -170.0, {{78.1823044f, 202.083786f}, {66.3646164f, 204.167557f}, {54.5469208f, 206.251343f}, {42.729229f, 208.335114f}}},
    {90.0, 200.0, 123.456, {{83.3844376f, 189.988281f}, {76.7688828f, 179.976578f}, {70.1533203f, 169.964859f}, {63.5377655f, 159.953156f}}},
    {90.0, 200.0, 1000.25, {{92.1353378f, 211.808487f}, {94.270668f, 223.616974f}, {96.4060059f, 235.425461f}, {98.5413361f, 247.233948f}}},
};

// Every test gets a platform spawner whose rotation speed is 140, and time frozen at 0 s. The
// chains take their orb count from that spawner, and ChainTurnsAndOrbsSpin expects 140 degrees a
// second.
class FireOrbChainTest : public CoinPlay {
protected:
    void SetUp() override
    {
        CoinPlay::SetUp();
        spawner_ = Create(obj::o_PlatformSpawner);
        game::Set(spawner_, gv::mFireRotationSpeed, 140);
        // After the spawner: its Create sets the step time of its pre-scroll.
        HoldTime(0);
    }

    // A chain of `orbs` turning one way (1) or the other (-1), at (x, y).
    CInstance* Chain(double orbs, int direction, double px = 100, double py = 100)
    {
        // The count is set on the spawner before the chain exists, because the chain reads it when
        // Put creates it.
        game::Set(spawner_, gv::mFireChainCount, orbs);
        // The chain picks its turning direction by a random draw in its creation. The test steers
        // that draw into 0.6..1 for direction 1 and into 0..0.4 for -1, and the checks of
        // mRotateDir below rely on this.
        if (direction == 1)
            SeedDrawingIn(0.6, 1);
        else
            SeedDrawingIn(0, 0.4);
        return Put(obj::o_FireOrbChain, px, py);
    }

    // Length of the chain's mFireOrbs array, which holds one instance id per orb.
    static int Orbs(CInstance* chain)
    {
        return game::Call(bi::array_length_1d, nullptr, nullptr, {game::Get(chain, gv::mFireOrbs)}).Int();
    }

    // Looks up the instance whose id is stored at mFireOrbs[i].
    static CInstance* Orb(CInstance* chain, int i)
    {
        return Instance_FindById(game::Get(chain, gv::mFireOrbs, i).Int());
    }

    // Destroys by id, so only this chain goes and no other instance of its object; its orbs go
    // with it, as the last test shows.
    static void Remove(CInstance* chain) { game::Call(bi::instance_destroy, nullptr, nullptr, {Id(chain)}); }

    CInstance* spawner_ = nullptr;
};

// For each row a fresh chain of four orbs is put at the pivot, its angle is forced after creation,
// and one frame places the orbs for that angle. The comparisons are exact after narrowing to
// float, so any change in how the placement rounds fails here.
TEST_F(FireOrbChainTest, OrbsStandOnTheRayInSinglePrecision)
{
    for (const OrbPlace& p : kOrbPlaces) {
        SCOPED_TRACE(testing::Message() << p.pivotX << ", " << p.pivotY << " at " << p.angle);
        CInstance* chain = Chain(4, 1, p.pivotX, p.pivotY);
        game::Set(chain, gv::mAngle, p.angle);
        Frame();
        ASSERT_EQ(Orbs(chain), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(float(Real(Orb(chain, i), bv::x)), p.at[i][0]) << i;
            EXPECT_EQ(float(Real(Orb(chain, i), bv::y)), p.at[i][1]) << i;
        }
        // The angle is stored in single precision: 123.456 reads back as float(123.456), not as
        // the double.
        EXPECT_EQ(Real(chain, bv::image_angle), float(p.angle));
        // Removing the chain and stepping once clears it and its orbs before the next row's chain
        // is made.
        Remove(chain);
        Frame();
    }
}

// Orb 0 ignores collision and only the last orb casts light; with one orb, that orb does both.
// Every case expects spr_160 except four orbs turning -1, which expects spr_161.
TEST_F(FireOrbChainTest, FirstOrbHarmlessLastOrbLit)
{
    struct Case {
        double asked;
        int orbs;
        int direction;
        int sprite;
    };
    // Fewer than one orb asked for gives one: both the harmless and the lit.
    for (const Case& c : {Case{3, 3, 1, spr::spr_160}, Case{4, 4, -1, spr::spr_161}, Case{1, 1, 1, spr::spr_160},
                          Case{0, 1, -1, spr::spr_160}, Case{-2, 1, 1, spr::spr_160}}) {
        SCOPED_TRACE(c.asked);
        CInstance* chain = Chain(c.asked, c.direction);
        ASSERT_EQ(Orbs(chain), c.orbs);
        EXPECT_EQ(Real(chain, gv::mRotateDir), c.direction);
        // A chain turning 1 starts at angle 0, and one turning -1 starts at 180.
        EXPECT_EQ(Real(chain, gv::mAngle), c.direction == 1 ? 0 : 180);
        for (int i = 0; i < c.orbs; ++i) {
            CInstance* orb = Orb(chain, i);
            ASSERT_NE(orb, nullptr) << i;
            EXPECT_EQ(game::Get(orb, gv::mIgnoreCollision).Bool(), i == 0) << i;
            EXPECT_EQ(game::Get(orb, gv::mCastLight).Bool(), i == c.orbs - 1) << i;
            EXPECT_EQ(Real(orb, bv::sprite_index), c.sprite) << i;
            EXPECT_EQ(Real(orb, gv::mDirection), c.direction) << i;
        }
        Remove(chain);
        Frame();
    }
}

// With no spawner in the room, the chain still makes exactly one orb, and that orb is both the
// harmless first and the lit last.
TEST_F(FireOrbChainTest, NoSpawnerStillGivesOneOrb)
{
    Remove(spawner_);
    Frame();
    CInstance* chain = Put(obj::o_FireOrbChain, 100, 100);
    ASSERT_EQ(Orbs(chain), 1);
    EXPECT_TRUE(game::Get(Orb(chain, 0), gv::mIgnoreCollision).Bool());
    EXPECT_TRUE(game::Get(Orb(chain, 0), gv::mCastLight).Bool());
}

// The player is put 8 px below each orb in turn. The collision script gives 0 for orb 0, whose
// mIgnoreCollision is set, and 1 for the outer orbs.
TEST_F(FireOrbChainTest, OnlyTheOuterOrbsBurnThePlayer)
{
    CInstance* chain = Chain(3, 1, 100, 100);
    Frame();
    CInstance* player = MakePlayer(0, 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CInstance* orb = Orb(chain, i);
        At(player, Real(orb, bv::x), Real(orb, bv::y) + 8);
        EXPECT_EQ(game::Run(kwl_Script_do_player_fireorb_collision, player, player, {Id(player)}).Real(),
                  i == 0 ? 0 : 1);
    }
}

// Time stays frozen while the chain is made, so the start angle is the one from its creation. Four
// steps of 0.025 s then make 0.1 s.
TEST_F(FireOrbChainTest, ChainTurnsAndOrbsSpin)
{
    for (const int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        HoldTime(0);
        CInstance* chain = Chain(2, direction);
        const double start = Real(chain, gv::mAngle);
        HoldTime(0.025);
        for (int i = 0; i < 4; ++i)
            Frame();
        // 140 degrees a second, counter-clockwise for 1; the orbs spin at
        // 750 the other way and are mirrored for 1.
        EXPECT_NEAR(Real(chain, gv::mAngle), start + direction * 140 * 0.1, 1e-9);
        // Worked: the chain turns 140 x 0.1 = 14 degrees. An orb turns 750 x 0.1 = 75 degrees,
        // which is -75 for direction 1 and +75 for -1.
        EXPECT_NEAR(Real(Orb(chain, 1), bv::image_angle), -direction * 750 * 0.1, 1e-4);
        EXPECT_EQ(Real(Orb(chain, 1), bv::image_xscale), -direction);
        Remove(chain);
        Frame();
    }
}

// Destroying the chain removes its orbs at once, with no frame in between. Each orb leaves an
// explosion 5 px right of and 5 px below where it stood.
TEST_F(FireOrbChainTest, OrbsGoWithTheirChainEachLeavingAnExplosion)
{
    CInstance* chain = Chain(3, 1, 100, 100);
    Frame();
    game::Value orbs[3];
    for (int i = 0; i < 3; ++i)
        orbs[i] = Id(Orb(chain, i));
    Remove(chain);
    for (const game::Value& orb : orbs)
        EXPECT_FALSE(Exists(orb));
    ASSERT_EQ(Count(obj::o_ExplodeFx), 3);
    for (int i = 0; i < 3; ++i) {
        CInstance* explosion =
            Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {obj::o_ExplodeFx, i}).Int());
        // Worked: orb 0 stood at x 112, so its explosion is at (117, 105); orb 2 stood at 136, so
        // its explosion is at x 141.
        EXPECT_EQ(Real(explosion, bv::x), 100 + 12 * (i + 1) + 5) << i;
        EXPECT_EQ(Real(explosion, bv::y), 100 + 5) << i;
    }
}

}  // namespace
}  // namespace coin_test
