// Bullet spawners and bullets on the built game in room `temp` (view x 0,
// width 569, so the middle is x 284.5): the aim at the view's middle (left
// on the middle itself), the muzzle 7 px aside and 4 px below, riding the
// platform's middle 10 px below it and going with it, 50 px/s flight, and
// removal only beyond 100 px from the middle line.
#include <gtest/gtest.h>

#include "tests/game/world/EnemyGame.h"

GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace world_test {
namespace {

using BulletTest = EnemyGame;

TEST_F(BulletTest, AimsAtTheMiddleAndFiresFromTheMuzzle)
{
    struct {
        double spawnerX;
        double dir;
    } const aims[] = {
        {100, 1}, {284.4, 1}, {284.5, -1}, {284.6, -1}, {470, -1},
    };
    for (const auto& a : aims) {
        SCOPED_TRACE(a.spawnerX);
        CInstance* spawner = At(obj::o_BulletSpawner, a.spawnerX, 150);
        Frame();
        EXPECT_EQ(Real(spawner, gv::mShootingDir), a.dir);
        EXPECT_EQ(Real(spawner, gv::mShootingOffset), 7 * a.dir);
        EXPECT_FLOAT_EQ(Real(spawner, bv::x), a.spawnerX) << "without a platform it stays";

        const int bullets = Count(obj::o_Bullet);
        Perform(spawner, 0);
        ASSERT_EQ(Count(obj::o_Bullet), bullets + 1);
        CInstance* bullet = Newest(obj::o_Bullet);
        EXPECT_NEAR(Real(bullet, bv::x), a.spawnerX + 7 * a.dir, 0.0001);
        EXPECT_EQ(Real(bullet, bv::y), 154);
        EXPECT_EQ(Real(bullet, gv::mDir), a.dir);
        EXPECT_EQ(Real(bullet, gv::mSpeed), 50);
        Destroy(Id(bullet));
        Destroy(Id(spawner));
        Frame();
    }
}

TEST_F(BulletTest, RidesItsPlatformAndGoesWithIt)
{
    CInstance* platform = Platform(100, 200, 62);
    CInstance* spawner = At(obj::o_BulletSpawner, 0, 0);
    game::Set(spawner, gv::mPlatform, Id(platform));
    const double id = Id(spawner);
    Frame();
    EXPECT_EQ(Real(spawner, bv::x), 131);
    EXPECT_EQ(Real(spawner, bv::y), 210);
    game::Set(platform, bv::y, 150);
    Frame();
    EXPECT_EQ(Real(spawner, bv::y), 160);

    Destroy(Id(platform));
    Frame();
    EXPECT_FALSE(Exists(id)) << "gone in the end step of the step its platform went";
}

TEST_F(BulletTest, FliesAt50PixelsASecond)
{
    for (const double dir : {1.0, -1.0}) {
        CInstance* bullet = At(obj::o_Bullet, 250, 120);
        game::Set(bullet, gv::mDir, dir);
        Frame();
        EXPECT_FLOAT_EQ(Real(bullet, bv::x), 250 + 50 * dir * Dt());
        EXPECT_EQ(Real(bullet, bv::y), 120) << "no run controller, no scroll";
        Destroy(Id(bullet));
    }
}

TEST_F(BulletTest, GoneOnlyBeyond100PixelsFromTheMiddle)
{
    struct {
        double bulletX;
        bool stays;
    } const limits[] = {
        {384.5, true}, {384.51, false}, {184.5, true}, {184.49, false},
        {284.5, true},
    };
    for (const auto& l : limits) {
        SCOPED_TRACE(l.bulletX);
        CInstance* bullet = At(obj::o_Bullet, l.bulletX, 120);
        game::Set(bullet, gv::mSpeed, 0);
        const double id = Id(bullet);
        Frame();
        EXPECT_EQ(Exists(id), l.stays);
        Destroy(id);
        Frame();
    }

    // In flight: seen at most 100 px out, then gone.
    CInstance* bullet = At(obj::o_Bullet, 380, 120);
    game::Set(bullet, gv::mSpeed, 2000);
    const double id = Id(bullet);
    int frames = 0;
    for (; frames < 100 && Exists(id); ++frames) {
        EXPECT_LE(Real(bullet, bv::x), 384.50001);
        Frame();
    }
    EXPECT_FALSE(Exists(id));
}

// In the play room with its run controller, which holds the step's scroll
// `dY` (set here by hand; a controller that computes it in its begin step
// overrides it, and the reading after the frame is the one the step used).
TEST_F(BulletTest, RidesTheScrollInThePlayRoom)
{
    GoTo(rm::game);
    CInstance* logic = First(obj::o_GameLogic);
    if (logic == nullptr)  // made by the room's creation code once that is in
        logic = Create(obj::o_GameLogic);
    CInstance* bullet = At(obj::o_Bullet, 250, 200);
    for (int i = 0; i < 3; ++i) {
        game::Set(logic, gv::dY, -2);
        const double before = Real(bullet, bv::y);
        Frame();
        EXPECT_FLOAT_EQ(Real(bullet, bv::y), before + Real(logic, gv::dY)) << i;
    }
}

}  // namespace
}  // namespace world_test
