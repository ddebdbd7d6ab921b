// The player end to end, as a recorded session played back with fixed
// steps of a 60th of a second through the real start-up: after `init`, in
// room `temp` on a floor of o_Wall blocks, the first end step with Right
// held asks for the run, the speed then closes 48 x dt of the gap to 130
// each step (104, 124.8, 128.96), the player wraps across the 180-pixel
// play area, stops on release, turns on Left, and walking off a ledge puts
// it in the air. The picture shows the character on whole pixels with its
// feet one row below its position, and its copy 180 pixels across.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/player/PlaybackGame.h"

GAME_BUILTIN(sprite_get_name)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(view_camera)

namespace player_test {
namespace {

constexpr double kStep = 1.0 / 60;
constexpr int kRightDown = 10;

class PlayerRunTest : public game_test::PlaybackGame {
protected:
    // The session, then `temp` with the floor in place of the room's
    // platform and its tiles, and the room's own player standing at
    // (px, py).
    CInstance* PlayOn(const std::string& script, double left, double right, double px, double py)
    {
        StartPlayback(script);
        Enter(rm::temp);  // step 2
        EXPECT_EQ(game::Get(First(obj::o_GlobalVars), bv::room).Real(), rm::temp);
        for (const int piece : {obj::o_Platform, obj::o_BaseTile})
            game::Call(bi::instance_destroy, nullptr, nullptr, {piece});
        // Without the bursts and smoke its broken tiles leave over the floor.
        for (const int effect : {obj::o_ExplodeFx, obj::o_DashSmokeParticles})
            game::Call(bi::instance_destroy, nullptr, nullptr, {effect});
        // The copy across the play area is drawn beyond the column, which
        // the room's letterbox closes: it is taken away.
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Letterbox});
        // The room as it stands once its opening wipe has gone: the wipe
        // holds the game paused (no time passes, the player hangs in the
        // air) and its Destroy lets go of that pause.
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_GameStartLabel, false});
        game::SetGlobal(gv::pause, 0);
        for (double wx = left; wx <= right; wx += 16) {
            CInstance* wall = Create(obj::o_Wall);
            game::Set(wall, bv::x, wx);
            game::Set(wall, bv::y, 200);
        }
        CInstance* player = First(obj::o_Player);
        EXPECT_NE(player, nullptr) << "the room makes its player";
        if (player == nullptr)
            return nullptr;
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

    // The character's colour (blue well over red) or the dark ring along
    // its edge (0x10, 0x0C, 0x18), not the floor's or the black behind.
    bool Character(int px, int py) const
    {
        const Colour c = PixelAt(px, py);
        const bool ring = c.r >= 8 && c.r <= 32 && c.b > c.r && c.b <= 48;
        return (c.b > 60 && c.b > c.r + 30) || ring;
    }

    // Its feet fill the sprite's bottom row, 8 columns about the origin,
    // one row below the rounded position; nothing of it beside them.
    void ExpectFeetAt(int fx, int fy, const char* what) const
    {
        SCOPED_TRACE(what);
        for (const int dx : {-3, 0, 3})
            EXPECT_TRUE(Character(fx + dx, fy)) << "column " << fx + dx << " row " << fy;
        for (const int dx : {-5, 5})
            EXPECT_FALSE(Character(fx + dx, fy)) << "column " << fx + dx << " row " << fy;
        EXPECT_FALSE(Character(fx, fy + 1)) << "below the feet";
    }

    void ExpectDrawnWhereItStands(CInstance* p)
    {
        Grab();
        const int fx = int(std::round(Real(p, bv::x)));
        const int fy = int(std::round(Real(p, bv::y))) + 1;
        ExpectFeetAt(fx, fy, "the character");
        ExpectFeetAt(fx > Half(p) ? fx - 180 : fx + 180, fy, "its copy across the play area");
    }
};

TEST_F(PlayerRunTest, RunsWrapsStopsAndTurns)
{
    CInstance* p = PlayOn("frames 10-79: right held\n"
                          "frames 85-89: left held\n"
                          "length 100\n",
                          0, 560, 284, 199);
    ASSERT_NE(p, nullptr);
    RunUntil(kRightDown);
    EXPECT_EQ(Real(p, gv::mState), 0);
    // Standing: put one pixel above the floor at each landing, gravity
    // sinks it by less than a pixel until the next one.
    EXPECT_GE(Real(p, bv::y), 199);
    EXPECT_LT(Real(p, bv::y), 200);
    EXPECT_EQ(SpriteKey(p), "idle");
    ExpectDrawnWhereItStands(p);

    Step();  // Right goes down
    EXPECT_EQ(Real(p, gv::mState), 1) << "the first end step asks for the run";
    EXPECT_EQ(Real(p, gv::mCurrSpeedX), 0);

    double speed = 0;
    for (const double expected : {104.0, 124.8, 128.96}) {
        Step();
        EXPECT_EQ(game::Global(gv::dt2).Real(), game::Global(gv::dt).Real());
        const double a = 48 * game::Global(gv::dt).Real();
        EXPECT_NEAR(a, 48 * kStep, 1e-4) << "a fixed step of the room's speed";
        speed = a * 130 + (1 - a) * speed;
        EXPECT_NEAR(Real(p, gv::mCurrSpeedX), speed, 1e-9);
        EXPECT_NEAR(Real(p, gv::mCurrSpeedX), expected, 0.01);
    }
    EXPECT_EQ(SpriteKey(p), "run");
    EXPECT_EQ(Real(p, bv::image_xscale), 1);
    ExpectDrawnWhereItStands(p);

    const double half = Half(p);
    bool wrapped = false;
    while (NextStep() < 80) {
        const double before = Real(p, bv::x);
        Step();
        wrapped = wrapped || Real(p, bv::x) < before;
        EXPECT_LE(Real(p, bv::x), half + 90) << NextStep();
        EXPECT_GE(Real(p, bv::x), half - 90) << NextStep();
    }
    EXPECT_TRUE(wrapped);
    EXPECT_GE(Real(p, bv::y), 199);
    EXPECT_LT(Real(p, bv::y), 200);

    Step();  // Right is up
    EXPECT_EQ(Real(p, gv::mState), 0);
    RunUntil(85);
    Step();  // Left goes down
    EXPECT_EQ(Real(p, gv::mState), 1);
    Step();
    EXPECT_EQ(Real(p, bv::image_xscale), -1);
    EXPECT_LT(Real(p, gv::mCurrSpeedX), 0);
    EXPECT_EQ(SpriteKey(p), "run");
    ExpectDrawnWhereItStands(p);
    RunUntil(95);
    EXPECT_EQ(Real(p, gv::mState), 0) << "stopped after the release";
}

TEST_F(PlayerRunTest, WalkingOffALedgeFalls)
{
    CInstance* p = PlayOn("frames 10-89: right held\nlength 100\n", 200, 296, 290, 199);  // blocks cover x 200 to 311
    ASSERT_NE(p, nullptr);
    RunUntil(kRightDown);
    while (Real(p, gv::mState) != 2 && NextStep() < 80)
        Step();
    ASSERT_EQ(Real(p, gv::mState), 2);
    EXPECT_GT(Real(p, bv::x), 315) << "off the last block";
    Step();
    EXPECT_DOUBLE_EQ(Real(p, gv::mAccelerationAmt), 48 * 0.4);
    EXPECT_EQ(SpriteKey(p), "fall");
    const double top = Real(p, bv::y);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_GT(Real(p, bv::y), top + 5) << "falling";
}

}  // namespace
}  // namespace player_test
