// Menu captions read back from the drawn frame: white over an idle entry,
// yellow and one pixel higher over the selected one.
#include <gtest/gtest.h>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tests/game/ui/MenuTestSupport.h"

GAME_BUILTIN_VARIABLE(localeIndex)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

struct Rgb {
    int red, green, blue;
};

// The first row with a pixel of exactly that colour within 50 columns of
// `centre`; -1 when there is none.
int TopRowOf(Rgb colour, int centre)
{
    int32_t width = 0, height = 0;
    uint8_t* pixels = Graphics_GrabScreen(&width, &height);
    int top = -1;
    for (int row = 0; pixels != nullptr && row < height && top < 0; ++row)
        for (int column = centre - 50; column <= centre + 50 && column < width; ++column) {
            const uint8_t* p = pixels + (size_t(row) * size_t(width) + size_t(column)) * 4;
            if (p[2] == colour.red && p[1] == colour.green && p[0] == colour.blue) {
                top = row;
                break;
            }
        }
    MemoryManager_Free(pixels);
    return top;
}

using UITextButtonTest = menu_test::MenuTest;

TEST_F(UITextButtonTest, TheSelectedCaptionIsYellowAndAPixelHigher)
{
    // The room's letterbox closes the view beyond the play column, where
    // the entries stand: it is taken away.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Letterbox});
    for (const int locale : {0, 1}) {  // en, fr (Latin-based: 2 pixels lower, both)
        game::SetOf(obj::o_TextManager, bv::localeIndex, locale);
        CInstance* idle = Create(obj::o_UITextButton);
        CInstance* selected = Create(obj::o_UITextButton);
        for (CInstance* entry : {idle, selected}) {
            game::Set(entry, gv::mText, "MENU");
            game::Set(entry, bv::y, 100);
        }
        game::Set(idle, bv::x, 150);
        game::Set(selected, bv::x, 400);
        game::Set(selected, bv::sprite_index, spr::spr_127);
        Frame();
        const int white = TopRowOf({255, 255, 255}, 150);
        const int yellow = TopRowOf({247, 226, 107}, 400);
        ASSERT_GT(white, 85) << "locale " << locale;
        EXPECT_EQ(yellow, white - 1) << "locale " << locale;
        EXPECT_EQ(TopRowOf({247, 226, 107}, 150), -1) << "no yellow over the idle entry";
        Destroy(idle);
        Destroy(selected);
    }
}

}  // namespace
