// Captions over the buttons, read back from the drawn frame: a pressed
// base button lifts its caption 4 pixels, the privacy and terms buttons
// lower theirs, in every locale group.
#include <gtest/gtest.h>

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(localeIndex)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kCaptionRed = 187, kCaptionGreen = 63, kCaptionBlue = 8;
constexpr int kButtonWidth = 72;

class TextButtonTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        GoTo(rm::temp);
        texts_ = AddEnglishTexts();
    }

    // A button at (left, top) shown idle or held down; held-down buttons are
    // disabled so that no step puts the idle picture back.
    CInstance* Shown(int object, double left, double top, bool down)
    {
        CInstance* button = Create(object);
        game::Set(button, bv::x, left);
        game::Set(button, bv::y, top);
        if (down) {
            game::Set(button, gv::mDisabled, true);
            game::Set(button, bv::sprite_index, game::Get(button, gv::mDownSprite));
        }
        return button;
    }

    // The first row of the frame with a caption-coloured pixel in the
    // columns of a button at `left`; -1 when there is none.
    static int CaptionTop(const uint8_t* pixels, int width, int height, int left)
    {
        for (int row = 0; row < height; ++row)
            for (int column = left; column < left + kButtonWidth && column < width; ++column) {
                const uint8_t* p = pixels + (size_t(row) * size_t(width) + size_t(column)) * 4;
                if (p[2] == kCaptionRed && p[1] == kCaptionGreen && p[0] == kCaptionBlue)
                    return row;
            }
        return -1;
    }

    CInstance* texts_ = nullptr;
};

// The held-down button stands the caption's lift lower than the idle one,
// so both captions are drawn at the same height (scaled text may round a
// row apart at different heights).
TEST_F(TextButtonTest, APressedCaptionSitsFourPixelsFromTheIdleOneInEveryLocaleGroup)
{
    struct Case {
        int localeIndex;  // en, fr (Latin-based), ru, cn
        int object;
        int pressedLift;  // idle top minus pressed top
    };
    const Case cases[] = {
        {0, obj::o_FeedbackButton, 4}, {1, obj::o_FeedbackButton, 4}, {2, obj::o_FeedbackButton, 4},
        {8, obj::o_FeedbackButton, 4}, {0, obj::o_PrivacyButton, -4},  {2, obj::o_PrivacyButton, -4},
        {8, obj::o_TermsButton, -4},
    };
    for (const Case& c : cases) {
        game::Set(texts_, bv::localeIndex, c.localeIndex);
        // Both read inside the play column, which the room's letterbox
        // leaves open.
        CInstance* idle = Shown(c.object, 200, 100, false);
        CInstance* down = Shown(c.object, 300, 100 + c.pressedLift, true);
        Frame();
        int32_t width = 0, height = 0;
        uint8_t* pixels = Graphics_GrabScreen(&width, &height);
        ASSERT_NE(pixels, nullptr);
        const int idleTop = CaptionTop(pixels, width, height, 200);
        const int downTop = CaptionTop(pixels, width, height, 300);
        MemoryManager_Free(pixels);
        ASSERT_GE(idleTop, 96) << "caption drawn in the caption colour, locale " << c.localeIndex;
        ASSERT_GE(downTop, 96) << "a disabled button's caption stays opaque, locale " << c.localeIndex;
        EXPECT_EQ(idleTop, downTop) << "locale " << c.localeIndex << " object " << c.object;
        game::Call(bi::instance_destroy, idle, idle);
        game::Call(bi::instance_destroy, down, down);
    }
}

}  // namespace
