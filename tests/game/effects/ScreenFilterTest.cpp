// The overlays of every screen as the window shows them: the filter's
// scanlines in black at a quarter opacity over the whole GUI layer, the
// gradient over the play column of a play room and over the whole view
// of a menu room at 0.7, and the letterbox: bars at the view's edges that
// follow the camera, strips from the play column's walls outwards that stay.
#include <gtest/gtest.h>

#include "tests/game/effects/EffectsGame.h"

GAME_BUILTIN(camera_set_view_pos)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(visible)

namespace screen_filter_test {
namespace {

using effects_test::Blend;
using effects_test::Channels;
using effects_test::Darkened;
using effects_test::EffectsGame;
using effects_test::Near;
using effects_test::Rgb;

const Rgb kBar = Channels(0x0E0A08);
const Rgb kStripGround = Channels(0x2A1C14);
const Rgb kWall = Channels(0xB4A096);
const Rgb kGradient = Channels(0x180C0C);

// Rows of the screen filter's pattern: even rows are darkened, odd rows
// are left alone. Rows below the score tables of the test room.
constexpr int kClearRow = 301;
constexpr int kScanRow = 300;

class ScreenFilterTest : public EffectsGame {
protected:
    void Enter(int room)
    {
        StartFixed();
        EffectsGame::Enter(room);
        Frame();
        ReadFrame();
    }
    // A strip's wall line, one pixel wide, beside window x `edge`: a strip
    // standing on a half pixel lands on either neighbour.
    void ExpectWall(double edge)
    {
        const int x = int(edge);
        EXPECT_TRUE(Near(At(x - 1, kClearRow), kWall, 1) || Near(At(x, kClearRow), kWall, 1) ||
                    Near(At(x + 1, kClearRow), kWall, 1))
            << edge;
    }
    void ShowGradient(bool shown)
    {
        game::SetOf(obj::o_ScreenGradientFilter, bv::visible, shown);
        Frame();
        ReadFrame();
    }
};

TEST_F(ScreenFilterTest, ThePlayRoomHasBarsStripsScanlinesAndTheGradientOverThePlayColumn)
{
    Enter(rm::temp);
    EXPECT_EQ(Count(obj::o_ScreenFilter), 1);
    EXPECT_EQ(Count(obj::o_ScreenGradientFilter), 1);
    EXPECT_EQ(Count(obj::o_Letterbox), 1);
    // At rest the strips close the view beyond the play column: each a
    // dark band edged by its wall line on the column's side, 87 pixels from
    // the centre (197.5 and 371.5), reaching past the window's edge over the
    // bar there; scanlines over them.
    for (const int x : {0, 39, 120, 192, 377, 450, 529, 568}) {
        EXPECT_PRED3(Near, At(x, kClearRow), kStripGround, 1) << x;
        EXPECT_PRED3(Near, At(x, kScanRow), Darkened(kStripGround, 0.25), 1) << x;
    }
    ExpectWall(197.5);
    ExpectWall(371.5);
    for (const int x : {200, 284, 369})
        EXPECT_FALSE(Near(At(x, kClearRow), kStripGround, 4)) << x << ": inside the column";
    // The gradient's dark bands at the top and the bottom of the column
    // (95 pixels either side of the centre), not beside it.
    EXPECT_PRED3(Near, At(284, 1), kGradient, 1);
    EXPECT_PRED3(Near, At(284, 317), kGradient, 1);
    EXPECT_PRED3(Near, At(284, 0), Darkened(kGradient, 0.25), 1);
    EXPECT_FALSE(Near(At(150, 1), kGradient, 4));
    ShowGradient(false);
    EXPECT_FALSE(Near(At(284, 1), kGradient, 4));

    // Moved by 60 pixels either way, the bars stay at the window's edges
    // (40 pixels wide), showing where a strip ends, and the strips stay in
    // the room.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_CameraMan});
    const game::Value camera = game::Get(First(obj::o_SaveData), bv::view_camera, 0);
    game::Call(bi::camera_set_view_pos, nullptr, nullptr, {camera, -60, 0});
    Frame();
    ReadFrame();
    EXPECT_PRED3(Near, At(0, kClearRow), kBar, 1);
    EXPECT_PRED3(Near, At(16, kClearRow), kBar, 1);
    EXPECT_PRED3(Near, At(19, kClearRow), kStripGround, 1);
    ExpectWall(197.5 + 60);
    game::Call(bi::camera_set_view_pos, nullptr, nullptr, {camera, 60, 0});
    Frame();
    ReadFrame();
    EXPECT_PRED3(Near, At(568, kClearRow), kBar, 1);
    EXPECT_PRED3(Near, At(553, kClearRow), kBar, 1);
    EXPECT_PRED3(Near, At(545, kClearRow), kStripGround, 1);
    ExpectWall(371.5 - 60);
}

TEST_F(ScreenFilterTest, AMenuRoomHasTheGradientOverTheWholeViewAtSevenTenths)
{
    Enter(rm::halloffame);
    EXPECT_EQ(Count(obj::o_Letterbox), 0);
    const Rgb top = At(20, 1), bottom = At(548, 311);
    ShowGradient(false);
    EXPECT_PRED3(Near, top, Blend(kGradient, At(20, 1), 0.7), 2);
    EXPECT_PRED3(Near, bottom, Blend(kGradient, At(548, 311), 0.7), 2);
    EXPECT_PRED3(Near, At(20, 0), Darkened(At(20, 1), 0.25), 1) << "scanlines";
}

}  // namespace
}  // namespace screen_filter_test
