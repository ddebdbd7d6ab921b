// The level map and the endless-mode screen as the built game draws them:
// never a black screen, the selected level's number beside the highlight in
// its face colour (grey over a locked level) at 48 right of the button and
// 10 above it, and the path line down the column once a second level is
// open.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tests/game/screens/LevelMapGame.h"

namespace screens_test {
namespace level_map_picture {

struct Rgb {
    int r, g, b;
};

class LevelMapPictureTest : public LevelMapGame {
protected:
    void TearDown() override
    {
        if (pixels_ != nullptr)
            MemoryManager_Free(pixels_);
        LevelMapGame::TearDown();
    }

    void Grab()
    {
        if (pixels_ != nullptr)
            MemoryManager_Free(pixels_);
        pixels_ = Graphics_GrabScreen(&width_, &height_);
        ASSERT_NE(pixels_, nullptr);
    }

    // The pixel at room point (x, y): the view stands at the room's corner.
    Rgb At(double x, double y) const
    {
        const int px = int(x), py = int(y);
        if (px < 0 || py < 0 || px >= width_ || py >= height_)
            return {-1, -1, -1};
        const uint8_t* p = pixels_ + (size_t(py) * size_t(width_) + size_t(px)) * 4;
        return {p[2], p[1], p[0]};
    }

    static bool Near(Rgb a, Rgb b, int margin = 3)
    {
        return std::abs(a.r - b.r) <= margin && std::abs(a.g - b.g) <= margin && std::abs(a.b - b.b) <= margin;
    }

    int CountOf(Rgb colour, double left, double top, double right, double bottom) const
    {
        int count = 0;
        for (double y = top; y <= bottom; ++y)
            for (double x = left; x <= right; ++x)
                count += Near(At(x, y), colour);
        return count;
    }

    // The share of the frame that is not black.
    double Lit() const
    {
        int lit = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const Rgb p = At(x, y);
                lit += p.r + p.g + p.b > 30;
            }
        return double(lit) / (double(width_) * height_);
    }

    uint8_t* pixels_ = nullptr;
    int32_t width_ = 0, height_ = 0;
};

constexpr Rgb kBackdrop{75, 125, 145};
constexpr Rgb kPath{240, 240, 240};

TEST_F(LevelMapPictureTest, TheLevelNumberShowsBesideTheHighlightInItsColours)
{
    const struct {
        double selected, unlocked;
        Rgb face, shadow;
        bool path;
        int gapBelow;  // the button whose gap to the next one is looked at
    } cases[] = {{0, 0, {255, 236, 117}, {187, 63, 8}, false, 1},
                 {0, 3, {255, 236, 117}, {187, 63, 8}, true, 1},
                 {5, 4, {210, 210, 210}, {150, 150, 150}, true, 3}};
    for (const auto& c : cases) {
        Progress(c.unlocked, c.unlocked, c.selected);
        Enter();
        Steps(3);
        // The pulse stopped at its brightest (the alpha is held to 1).
        game::Set(Highlight(), gv::mElapsed, 1.5707963);
        game::SetGlobal(gv::pause, 1);
        Steps(2);
        Grab();
        EXPECT_GT(Lit(), 0.9) << c.selected;
        const double x = X(Highlight()), y = Y(Highlight());
        // "01" or "06" of a 16 pt bold face, its top 10 above the button.
        EXPECT_GE(CountOf(c.face, x + 48, y - 10, x + 78, y + 12), 25) << c.selected;
        EXPECT_GE(CountOf(c.shadow, x + 48, y - 8, x + 78, y + 14), 3) << c.selected;
        EXPECT_EQ(CountOf(c.face, x + 10, y - 10, x + 40, y + 12), 0) << "nothing of it left of x + 48";
        // On the column's centre line, between two buttons.
        CInstance* above = Button(c.gapBelow);
        const Rgb between = At(X(above) + 20, Y(above) + 48);
        EXPECT_TRUE(Near(between, c.path ? kPath : kBackdrop))
            << c.selected << ": " << between.r << "," << between.g << "," << between.b;
        game::SetGlobal(gv::pause, 0);
    }
}

TEST_F(LevelMapPictureTest, TheEndlessScreenShowsItsButtonWithTheCharacter)
{
    Progress(14, 14, 0);
    Enter(rm::endless);
    Steps(3);
    Grab();
    EXPECT_GT(Lit(), 0.9);
    CInstance* button = First(obj::o_EndlessLevelButton);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(Near(At(X(button) + 3, Y(button) + 3), {60, 60, 140}));
    const Rgb middle = At(X(button) + 32, Y(button) + 28);
    EXPECT_FALSE(Near(middle, {60, 60, 140})) << "the character stands in the middle";
}

}  // namespace level_map_picture
}  // namespace screens_test
