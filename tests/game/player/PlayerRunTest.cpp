// The player through the real main loop in room `temp` on a floor of
// o_Wall blocks, with keys as SDL events: the first end step with Right
// held asks for the run, the speed then closes 48 x dt of the gap to 130
// each step, the player wraps across the 180-pixel play area, stops on
// release, turns on Left, and walking off a ledge puts it in the air.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(sprite_get_name)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(view_camera)

namespace player_test {
namespace {

class PlayerRunTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        GoTo(rm::temp);
    }

    // A frame at least one 60th of a second after the one before, as the
    // room's speed paces them, so that the frame time is that of play.
    void Frame()
    {
        std::this_thread::sleep_until(last_ + std::chrono::microseconds(16667));
        last_ = std::chrono::steady_clock::now();
        PlayingGame::Frame();
    }

    void Floor(double left, double right, double top)
    {
        for (double wx = left; wx <= right; wx += 16) {
            CInstance* wall = Create(obj::o_Wall);
            game::Set(wall, bv::x, wx);
            game::Set(wall, bv::y, top);
        }
    }

    CInstance* PlayerAt(double px, double py)
    {
        CInstance* player = Create(obj::o_Player);
        game::Set(player, bv::x, px);
        game::Set(player, bv::y, py);
        return player;
    }

    static std::string SpriteKey(CInstance* player)
    {
        const std::string name =
            game::Call(bi::sprite_get_name, player, player, {game::Get(player, bv::sprite_index)}).Text();
        const std::string prefix = "s_" + Text(player, gv::mCharacterName) + "_";
        return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
    }

    static double Half(CInstance* player)
    {
        return game::Call(bi::camera_get_view_width, player, player, {game::Get(player, bv::view_camera, 0)})
                   .Real() /
               2;
    }

    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

TEST_F(PlayerRunTest, RunsWrapsStopsAndTurns)
{
    Floor(0, 560, 200);
    CInstance* p = PlayerAt(284, 199);
    Frame();
    EXPECT_EQ(Real(p, gv::mState), 0);
    // Standing: put one pixel above the floor at each landing, gravity
    // sinks it by less than a pixel until the next one.
    EXPECT_GE(Real(p, bv::y), 199);
    EXPECT_LT(Real(p, bv::y), 200);
    EXPECT_EQ(SpriteKey(p), "idle");

    KeyDown(SDLK_RIGHT);
    Frame();
    EXPECT_EQ(Real(p, gv::mState), 1) << "the first end step asks for the run";
    EXPECT_EQ(Real(p, gv::mCurrSpeedX), 0);

    double speed = 0;
    for (int step = 0; step < 3; ++step) {
        Frame();
        const double a = 48 * game::Global(gv::dt).Real();
        speed = a * 130 + (1 - a) * speed;
        EXPECT_NEAR(Real(p, gv::mCurrSpeedX), speed, 1e-9) << step;
    }
    EXPECT_EQ(SpriteKey(p), "run");
    EXPECT_EQ(Real(p, bv::image_xscale), 1);

    const double half = Half(p);
    bool wrapped = false;
    for (int step = 0; step < 120 && !wrapped; ++step) {
        const double before = Real(p, bv::x);
        Frame();
        wrapped = Real(p, bv::x) < before;
        EXPECT_LE(Real(p, bv::x), half + 90) << step;
        EXPECT_GE(Real(p, bv::x), half - 90) << step;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_GE(Real(p, bv::y), 199);
    EXPECT_LT(Real(p, bv::y), 200);

    KeyUp(SDLK_RIGHT);
    Frame();
    EXPECT_EQ(Real(p, gv::mState), 0);
    KeyDown(SDLK_LEFT);
    Frame();
    EXPECT_EQ(Real(p, gv::mState), 1);
    Frame();
    EXPECT_EQ(Real(p, bv::image_xscale), -1);
    EXPECT_LT(Real(p, gv::mCurrSpeedX), 0);
    KeyUp(SDLK_LEFT);
    Frame();
}

TEST_F(PlayerRunTest, WalkingOffALedgeFalls)
{
    Floor(200, 296, 200);  // blocks cover x 200 to 311
    CInstance* p = PlayerAt(290, 199);
    Frame();
    KeyDown(SDLK_RIGHT);
    int steps = 0;
    while (Real(p, gv::mState) != 2 && steps < 120) {
        Frame();
        ++steps;
    }
    ASSERT_EQ(Real(p, gv::mState), 2);
    EXPECT_GT(Real(p, bv::x), 315) << "off the last block";
    Frame();
    EXPECT_DOUBLE_EQ(Real(p, gv::mAccelerationAmt), 48 * 0.4);
    EXPECT_EQ(SpriteKey(p), "fall");
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_GT(Real(p, bv::y), 199);
    KeyUp(SDLK_RIGHT);
    Frame();
}

}  // namespace
}  // namespace player_test
