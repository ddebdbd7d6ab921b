// Blinking prompts through the real start-up at a fixed step: shown and
// hidden every half second of real frame time with the remainder carried
// over, over a paused game too, and held shown while slid 3 or more from
// rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/screens/GamePause.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tests/game/ui/MenuTestSupport.h"

GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

using FlashingInstructionTest = menu_test::MenuTest;

TEST_F(FlashingInstructionTest, PromptsToggleOnEveryHalfSecondOfRealTimeOverAPausedGame)
{
    game::Run(kwl_Script_game_pause, nullptr, nullptr, {1});
    for (const int object : {obj::o_FlashingInstruction, obj::o_FlashingButtonInstruction}) {
        CInstance* prompt = Create(object);
        std::vector<int> toggles;
        bool shown = game::Get(prompt, bv::visible).Bool();
        ASSERT_TRUE(shown);
        for (int step = 1; step <= 130; ++step) {
            Frame();
            const bool now = game::Get(prompt, bv::visible).Bool();
            if (now != shown)
                toggles.push_back(step);
            shown = now;
        }
        const double dt = game::Global(gv::dt2).Real();
        ASSERT_EQ(toggles.size(), 4u) << "object " << object;
        for (size_t n = 1; n <= toggles.size(); ++n) {
            // The toggle comes in the first step at whose end another half
            // second has run since the start: no time is lost at a toggle.
            const double due = 0.5 * double(n) - 0.00001;
            EXPECT_GE(toggles[n - 1] * dt, due) << "toggle " << n;
            EXPECT_LT((toggles[n - 1] - 1) * dt, due) << "toggle " << n;
        }
        Destroy(prompt);
    }
}

TEST_F(FlashingInstructionTest, AButtonPromptSlidThreeOrMoreFromRestStaysShown)
{
    struct Case {
        double offset;
        bool held;
    };
    const Case cases[] = {{3, true}, {-3, true}, {10, true}, {2.99, false}, {-2.99, false}};
    for (const Case& c : cases) {
        CInstance* prompt = Create(obj::o_FlashingButtonInstruction);
        game::Set(prompt, gv::mMovementOffsetY, c.offset);
        bool alwaysShown = true;
        for (int step = 0; step < 45; ++step) {
            Frame();
            alwaysShown = alwaysShown && game::Get(prompt, bv::visible).Bool();
        }
        EXPECT_EQ(alwaysShown, c.held) << "offset " << c.offset;
        if (c.held) {
            game::Set(prompt, gv::mMovementOffsetY, 0);
            int hiddenAt = 0;
            for (int step = 1; step <= 40 && hiddenAt == 0; ++step) {
                Frame();
                if (!game::Get(prompt, bv::visible).Bool())
                    hiddenAt = step;
            }
            const double dt = game::Global(gv::dt2).Real();
            EXPECT_GE(hiddenAt * dt, 0.5 - 0.00001) << "a fresh half second once it stops, offset " << c.offset;
            EXPECT_LT((hiddenAt - 1) * dt, 0.5 - 0.00001) << "offset " << c.offset;
        }
        Destroy(prompt);
    }
}

// The columns of the frame holding a pixel of exactly one colour, in the
// rows of a band.
struct Columns {
    int first = -1, last = -1;
};

Columns ColumnsOf(int red, int green, int blue, int fromRow, int toRow)
{
    int32_t width = 0, height = 0;
    uint8_t* pixels = Graphics_GrabScreen(&width, &height);
    Columns found;
    for (int row = fromRow; pixels != nullptr && row < toRow && row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const uint8_t* p = pixels + (size_t(row) * size_t(width) + size_t(column)) * 4;
            if (p[2] != red || p[1] != green || p[0] != blue)
                continue;
            if (found.first < 0 || column < found.first)
                found.first = column;
            found.last = std::max(found.last, column);
        }
    MemoryManager_Free(pixels);
    return found;
}

TEST_F(FlashingInstructionTest, InGamepadModeARightAlignedCaptionEndsAtItsPlaceWithTheGlyphBeforeIt)
{
    AttachPad();
    Frame();
    // The first room made the input system before the pad came; using the
    // pad puts it in gamepad mode.
    CInstance* input = First(obj::o_InputSystem);
    ASSERT_NE(input, nullptr);
    game::Set(input, gv::mType, 1);
    CInstance* prompt = Create(obj::o_FlashingButtonInstruction);
    game::Set(prompt, bv::x, 300);
    game::Set(prompt, bv::y, 160);
    game::Set(prompt, gv::mAlignment, "right");
    game::Set(prompt, gv::mCaption, "GO ON");
    Frame();
    const Columns face = ColumnsOf(255, 236, 117, 130, 190);
    const Columns glyph = ColumnsOf(0x28, 0x32, 0x3C, 130, 190);  // the glyph's dark face
    ASSERT_GE(face.first, 0) << "the caption is drawn";
    ASSERT_GE(glyph.first, 0) << "the confirm glyph is drawn";
    EXPECT_LE(face.last, 300);
    EXPECT_GT(face.last, 290) << "the caption ends at the prompt's x";
    EXPECT_LT(glyph.last, face.first) << "the glyph stands before the caption";
    EXPECT_GE(face.first - glyph.last, 3) << "4 pixels apart at scale 1";
}

}  // namespace
