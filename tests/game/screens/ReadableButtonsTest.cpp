// Words a player must read where the game draws its own text over the
// placeholder art, through the real start-up at a fixed step: the game-over
// continue bar's word beside the price the game draws on it, and the privacy
// and terms captions drawn at seven tenths of the menu font on their buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/Text.h"
#include "runner/object/InstanceList.h"
#include "tests/game/common/CaptionInk.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/screens/GuiOverFrame.h"
#include "tests/game/screens/LevelMapGame.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/PlaceholderArt.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN_VARIABLE(localeIndex)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace screens_test {
namespace {

struct Rgb {
    int r, g, b;
};

bool Near(const uint8_t* bgra, Rgb c, int margin)
{
    return std::abs(int(bgra[2]) - c.r) <= margin && std::abs(int(bgra[1]) - c.g) <= margin &&
           std::abs(int(bgra[0]) - c.b) <= margin;
}

class ReadableButtonsTest : public LevelMapGame {
protected:
    void SetUp() override
    {
        LevelMapGame::SetUp();
        desc_ = game_test::GameDescription();
    }

    const datafile::SpriteDesc& Art(int sprite)
    {
        EXPECT_TRUE(desc_.sprites.at(size_t(sprite)).has_value());
        return *desc_.sprites.at(size_t(sprite));
    }

    static CInstance* Global() { return First(obj::o_GlobalVars); }

    // The frame as the window shows it in the play room: the room's picture
    // with the colour pass's GUI drawing over it, which lays down the
    // overlay the menus drew into (blue first, as the frame grab).
    static game_test::Picture PlayRoomPicture()
    {
        game_test::Picture f;
        CInstance* pass = First(obj::o_GfxPostprocessing);
        EXPECT_NE(pass, nullptr);
        if (pass == nullptr)
            return f;
        EXPECT_TRUE(screen_flow_test::PictureUnderGui({pass}, &f.width, &f.height, &f.rgba));
        for (size_t i = 0; i < f.rgba.size(); i += 4)
            std::swap(f.rgba[i], f.rgba[i + 2]);
        return f;
    }

    void Locale(int index)
    {
        game::Set(First(obj::o_TextManager), bv::localeIndex, index);
        game::Run(kwl_Script_load_text, nullptr, nullptr, {game::Run(kwl_Script_get_locale, nullptr, nullptr)});
    }

    datafile::DataFileDesc desc_;
};

// The continue bar: the game draws the price in the word's colour from the
// bar's origin to the right, 7 pixels above it (8 when selected). The art's
// word reads in full, no price pixel lands inside the word's box, and the
// price itself shows on the bar, for the smallest and the widest price,
// idle and selected.
TEST_F(ReadableButtonsTest, ContinueBarShowsItsWordAndThePriceApart)
{
    const struct {
        double coins;
        double price;
        bool selected;
    } cases[] = {{250, 50, false}, {250, 50, true}, {6000, 999, false}, {6000, 999, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << (c.selected ? " selected" : " idle"));
        {
            game_test::UndrawnFrames undrawn;
            Enter(rm::game);
        }
        game::SetOf(obj::o_SaveData, gv::coins, c.coins);
        game::SetOf(obj::o_GlobalVars, gv::continueCostPercentage, 0.2);
        ASSERT_EQ(game::CallScript(scr::get_continue_cost, Global(), Global()).Real(), c.price);
        // What the player's death sets up before the game-over screen: the
        // surfaces the menus draw into and the pass that shows them.
        for (const int pass : {obj::o_GfxPreprocessing, obj::o_GfxPostprocessing})
            game::Run(kwl_Script_instance_create, Global(), Global(), {0, 0, pass});
        game::CallScript(scr::start_gameover_anim, Global(), Global(), {1});
        CInstance* menu = First(obj::o_UIGameOverContainer);
        ASSERT_NE(menu, nullptr);
        {
            game_test::UndrawnFrames undrawn;
            for (int step = 0; step < 600 && !game::Equal(game::Get(menu, gv::mState), 1); ++step)
                Frame();
            ASSERT_TRUE(game::Equal(game::Get(menu, gv::mState), 1)) << "the menu never came in";
            if (c.selected)
                Press(SDLK_DOWN);
            Steps(60);  // the entries settled in their places
        }
        CInstance* bar = First(obj::o_GameOverContinueButton);
        ASSERT_NE(bar, nullptr);
        const int sprite = c.selected ? spr::spr_117 : spr::spr_116;
        ASSERT_EQ(game::Get(bar, bv::sprite_index).Int(), sprite);
        Frame();
        const game_test::Picture picture = PlayRoomPicture();
        ASSERT_FALSE(picture.rgba.empty());

        const datafile::SpriteDesc& s = Art(sprite);
        const double lowered = game::Get(bar, gv::mOffset).Real() + game::Get(bar, gv::mAnimatedOffset).Real();
        const double viewX = game_test::Answer(kwl_Script_get_screen_left);
        const double viewY = game_test::Answer(kwl_Script_get_screen_top);
        // The bar stands at the middle of a room 569 wide, on a half pixel,
        // which lands on either neighbour as the drawing rounds it: the
        // better of the two. A word thin enough to lose a column there does
        // not read.
        const double barX = X(bar) - viewX, barY = Y(bar) + lowered - viewY;
        double found = 0;
        int left = 0, top = 0;
        for (const double l : {std::floor(barX), std::floor(barX + 0.5)})
            for (const double t : {std::floor(barY), std::floor(barY + 0.5)}) {
                const double f = game_test::CaptionInkFound(picture, s, 0, int(l) - s.originX, int(t) - s.originY);
                if (f > found) {
                    found = f;
                    left = int(l) - s.originX;
                    top = int(t) - s.originY;
                }
            }
        EXPECT_GT(found, 0.9) << "the word reads";

        // The word's box on the art (its ink and the blend around it), one
        // pixel wider all round.
        const datafile::ArtImage art = datafile::PlaceholderArt_Frames(s).at(0);
        const uint32_t inkColour = s.caption->colour;
        const Rgb ink{int(inkColour & 0xFF), int(inkColour >> 8 & 0xFF), int(inkColour >> 16 & 0xFF)};
        const uint32_t ground = s.colour;
        auto isWord = [&](int ax, int ay) {
            const uint8_t* a = &art.rgba[(size_t(ay) * size_t(art.width) + size_t(ax)) * 4];
            return a[0] != (ground & 0xFF) || a[1] != (ground >> 8 & 0xFF) || a[2] != (ground >> 16 & 0xFF);
        };
        int wordLeft = s.width, wordTop = s.height, wordRight = -1, wordBottom = -1;
        for (int ay = 2; ay < s.height - 2; ++ay)
            for (int ax = 2; ax < s.width - 2; ++ax)
                if (isWord(ax, ay)) {
                    wordLeft = std::min(wordLeft, ax - 1);
                    wordRight = std::max(wordRight, ax + 1);
                    wordTop = std::min(wordTop, ay - 1);
                    wordBottom = std::max(wordBottom, ay + 1);
                }
        ASSERT_GE(wordRight, 0) << "the art carries no word";

        // The price: pixels in the ink's colour inside the ring where the
        // art shows its bare ground.
        int price = 0, priceOnWord = 0;
        for (int ay = 2; ay < s.height - 2; ++ay)
            for (int ax = 2; ax < s.width - 2; ++ax) {
                const int px = left + ax, py = top + ay;
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height || isWord(ax, ay))
                    continue;
                if (!Near(&picture.rgba[(size_t(py) * size_t(picture.width) + size_t(px)) * 4], ink, 24))
                    continue;
                ++price;
                priceOnWord += ax >= wordLeft && ax <= wordRight && ay >= wordTop && ay <= wordBottom;
            }
        EXPECT_GT(price, 40) << "the price shows on the bar";
        EXPECT_EQ(priceOnWord, 0) << "price pixels inside the word's box";
    }
}

// The privacy and terms buttons draw their captions centred on the art's
// middle, 3 pixels below its top (4 more while pressed), at 0.7 of the
// menu font (0.55 in Russian, 2 pixels higher in the East Asian locales):
// each caption's ink lies on its own button, none beside it, in every
// such placement.
TEST_F(ReadableButtonsTest, PrivacyAndTermsCaptionsStayOnTheirButtons)
{
    const Rgb caption{187, 63, 8};
    const double width = game::Call(bi::sprite_get_width, nullptr, nullptr, {spr::spr_096}).Real();
    const double height = game::Call(bi::sprite_get_height, nullptr, nullptr, {spr::spr_096}).Real();
    EXPECT_EQ(game::Call(bi::sprite_get_width, nullptr, nullptr, {spr::spr_097}).Real(), width);
    EXPECT_EQ(game::Call(bi::sprite_get_height, nullptr, nullptr, {spr::spr_097}).Real(), height);
    const struct {
        int localeIndex;  // into the text manager's codes: "en", "ru", "jp"
        const char* name;
        bool pressed;
    } cases[] = {{0, "en", false}, {0, "en", true}, {2, "ru", true}, {10, "jp", false}, {10, "jp", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.pressed ? " pressed" : " idle"));
        {
            game_test::UndrawnFrames undrawn;
            Enter(rm::temp);
        }
        // The room's letterbox closes the view beyond the play column,
        // where the first button stands: it is taken away.
        DestroyAll(obj::o_Letterbox);
        Locale(c.localeIndex);
        const struct {
            int object;
            double x, y;
        } placed[] = {{obj::o_PrivacyButton, 40, 70}, {obj::o_TermsButton, 300, 170}};
        std::vector<CInstance*> buttons;
        for (const auto& p : placed) {
            CInstance* button = Create(p.object);
            game::Set(button, bv::x, p.x);
            game::Set(button, bv::y, p.y);
            buttons.push_back(button);
        }
        Steps(2);  // the captions fetched in the locale
        if (c.pressed)
            MouseDown(placed[1].x + width / 2, placed[1].y + height / 2);
        Steps(1);
        const game_test::Picture grab = game_test::GrabPicture();
        ASSERT_FALSE(grab.rgba.empty());
        auto count = [&](double l, double t, double r, double b) {
            int n = 0;
            for (int py = std::max(0, int(t)); py <= std::min(grab.height - 1, int(b)); ++py)
                for (int px = std::max(0, int(l)); px <= std::min(grab.width - 1, int(r)); ++px)
                    n += Near(&grab.rgba[(size_t(py) * size_t(grab.width) + size_t(px)) * 4], caption, 40);
            return n;
        };
        for (size_t i = 0; i < buttons.size(); ++i) {
            CInstance* button = buttons[i];
            SCOPED_TRACE(game::Get(button, gv::mText).Text());
            const bool down = c.pressed && i == 1;
            EXPECT_EQ(game::Get(button, bv::sprite_index).Int(), down ? spr::spr_097 : spr::spr_096);
            const double l = X(button), t = Y(button), r = l + width - 1, b = t + height - 1;
            EXPECT_GE(count(l, t, r, b), 60) << "the caption on the button";
            EXPECT_EQ(count(l - 60, t - 12, r + 60, b + 12) - count(l, t, r, b), 0) << "caption ink beside the button";
        }
        // Gone before the button is let go, which would open its page.
        for (CInstance* button : buttons)
            game::Call(bi::instance_destroy, button, button);
        MouseUp(540, 20);
        Steps(1);
    }
}

}  // namespace
}  // namespace screens_test
