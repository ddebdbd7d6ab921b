// The select screen as drawn by the built game: the selected character
// three times as large at full opacity, locked ones black and fading by
// 0.003 a pixel from the centre, the last character's copy one row-width
// away standing left of the centre, and the caption's colours, plain and
// tinted; the coin count hidden during an unlock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tests/game/player/SelectScreenGame.h"

GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_set_view_pos)
GAME_BUILTIN_VARIABLE(view_camera)

namespace player_test {
namespace {

struct Rgb {
    int r, g, b;
};

class SelectScreenPictureTest : public SelectScreenGame {
protected:
    void TearDown() override
    {
        if (pixels_ != nullptr)
            MemoryManager_Free(pixels_);
        SelectScreenGame::TearDown();
    }

    // The view put where the carousel's centre is its middle.
    void CentreView()
    {
        const game::Value camera = game::Get(First(obj::o_SaveData), bv::view_camera, 0);
        const double width = game::Call(bi::camera_get_view_width, nullptr, nullptr, {camera}).Real();
        game::Call(bi::camera_set_view_pos, nullptr, nullptr, {camera, Centre() - width / 2, 0});
    }

    void Grab()
    {
        if (pixels_ != nullptr)
            MemoryManager_Free(pixels_);
        pixels_ = Graphics_GrabScreen(&width_, &height_);
        ASSERT_NE(pixels_, nullptr);
        const game::Value camera = game::Get(First(obj::o_SaveData), bv::view_camera, 0);
        viewX_ = game::Call(bi::camera_get_view_x, nullptr, nullptr, {camera}).Real();
    }

    // The pixel at room position (x, y).
    Rgb At(double x, double y) const
    {
        const int px = int(x - viewX_), py = int(y);
        if (px < 0 || py < 0 || px >= width_ || py >= height_)
            return {-1, -1, -1};
        const uint8_t* p = pixels_ + (size_t(py) * size_t(width_) + size_t(px)) * 4;
        return {p[2], p[1], p[0]};
    }

    static bool Near(Rgb a, Rgb b, int margin = 2)
    {
        return std::abs(a.r - b.r) <= margin && std::abs(a.g - b.g) <= margin && std::abs(a.b - b.b) <= margin;
    }

    // How many pixels of the room box have the colour.
    int CountOf(Rgb colour, double left, double top, double right, double bottom, int margin = 2) const
    {
        int count = 0;
        for (double y = top; y <= bottom; ++y)
            for (double x = left; x <= right; ++x)
                count += Near(At(x, y), colour, margin);
        return count;
    }

    // The columns of row y, within `half` of x, that differ from the ground.
    int Width(double x, double y, double half) const
    {
        int count = 0;
        for (double dx = -half; dx <= half; ++dx)
            count += !Near(At(x + dx, y), kGround, 4);
        return count;
    }

    static constexpr Rgb kGround = {18, 26, 40};

    uint8_t* pixels_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    double viewX_ = 0;
};

TEST_F(SelectScreenPictureTest, TheRowFadesFromTheCentreWithLockedCharactersBlack)
{
    Enter();
    CentreView();
    Steps(30);
    Grab();
    const double c = Centre(), rowY = 128;
    EXPECT_TRUE(Near(At(c - 250, 300), kGround)) << "the room's ground colour";
    // The lit "Player" at scale 3 against a locked neighbour at scale 1.
    const int selected = Width(c, rowY - 12, 37), neighbour = Width(c + 75, rowY - 4, 12);
    EXPECT_GE(selected, 3 * neighbour - 3);
    EXPECT_LE(selected, 3 * neighbour + 3);
    const Rgb lit = At(c, rowY - 18);  // inside the body, clear of its dark rim
    EXPECT_GT(lit.r + lit.g + lit.b, 150) << "drawn in its colours";
    // Black at alpha 1 - 0.003 d over the ground: 75 px (the neighbour, and
    // on the left the copy of the last character) and 150 px away.
    const struct {
        double offset, alpha;
    } cases[] = {{75, 0.775}, {-75, 0.775}, {150, 0.55}, {-150, 0.55}};
    for (const auto& k : cases) {
        const Rgb dark = {int(kGround.r * (1 - k.alpha) + 0.5), int(kGround.g * (1 - k.alpha) + 0.5),
                          int(kGround.b * (1 - k.alpha) + 0.5)};
        EXPECT_GE(CountOf(dark, c + k.offset - 6, rowY - 16, c + k.offset + 6, rowY), 30) << k.offset;
    }
}

TEST_F(SelectScreenPictureTest, TheCaptionIsLightOverItsShadowAndRedderWhenTinted)
{
    const struct {
        bool tinted;
        Rgb shadow, face;
    } cases[] = {
        {false, {187, 63, 8}, {255, 236, 117}},
        {true, {221, 31, 4}, {255, 118, 58}},
    };
    for (const auto& k : cases) {
        Enter();
        CentreView();
        CInstance* name = First(obj::o_CharacterName);
        game::Set(name, gv::mToTint, k.tinted);
        Step();
        Grab();
        const double c = Centre(), top = 128, bottom = 180;
        EXPECT_GE(CountOf(k.face, c - 90, top, c + 90, bottom), 20) << k.tinted;
        EXPECT_GE(CountOf(k.shadow, c - 90, top, c + 90, bottom), 10) << k.tinted;
        const Rgb other = k.tinted ? cases[0].face : cases[1].face;
        EXPECT_EQ(CountOf(other, c - 90, top, c + 90, bottom, 0), 0) << k.tinted;
    }
}

TEST_F(SelectScreenPictureTest, TheCoinCountIsHiddenDuringAnUnlock)
{
    Coins(1234);
    Enter();
    CentreView();
    CInstance* label = First(obj::o_CoinLabel);
    ASSERT_NE(label, nullptr);
    // The room's coin label at 70 % of its colours.
    const Rgb face = {124, 115, 56};
    Step();
    Grab();
    EXPECT_GE(CountOf(face, 8, 12, 150, 40), 10);
    Create(obj::o_UnlockAnimation);
    Step();
    Grab();
    EXPECT_EQ(CountOf(face, 8, 12, 150, 40), 0);
}

TEST_F(SelectScreenPictureTest, TheUnlockButtonIsDrawnOnlyForALockedAffordableCharacter)
{
    const struct {
        double coins;
        bool moveToLocked;
        bool drawn;
    } cases[] = {{5000, false, false}, {49, true, false}, {50, true, true}};
    // The button's plate (with its pulsing shine added), at room (252, 252),
    // 64 x 24: whatever is not the ground there.
    for (const auto& k : cases) {
        Coins(k.coins);
        Enter();
        if (k.moveToLocked) {
            KeyDown(SDLK_RIGHT);
            Steps(18);
            KeyUp(SDLK_RIGHT);
        }
        Step();
        Grab();
        const int ground = CountOf(kGround, 252, 252, 315, 275);
        EXPECT_EQ(ground < 64 * 24 - 50, k.drawn) << k.coins << ": " << ground;
    }
}

}  // namespace
}  // namespace player_test
