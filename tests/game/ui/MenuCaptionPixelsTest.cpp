// Menu entries say what they do: the pause and game-over menus through the
// real start-up at a fixed step, their frame read back, and each entry's
// caption found where the entry stands by matching the ink of the words the
// data file's art carries for that entry (and not another entry's words).
#include <gtest/gtest.h>

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/screens/UIElements.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/common/CaptionInk.h"
#include "tests/game/ui/MenuTestSupport.h"
#include "tools/datafile/DataFileDesc.h"

GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

class MenuCaptionPixelsTest : public menu_test::MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        desc_ = game_test::GameDescription();
    }

    const datafile::SpriteDesc& Sprite(int index)
    {
        EXPECT_TRUE(desc_.sprites.at(size_t(index)).has_value());
        return *desc_.sprites.at(size_t(index));
    }

    // The share of the caption's ink of (sprite, frame) found where the
    // entry draws it.
    double InkFound(const game_test::Picture& grab, CInstance* entry, int sprite, int frame)
    {
        const datafile::SpriteDesc& s = Sprite(sprite);
        return game_test::CaptionInkFound(grab, s, frame, game::Get(entry, bv::x).Int() - s.originX,
                                          game::Get(entry, bv::y).Int() - s.originY);
    }

    // Every entry shows its own words and not those of any other entry.
    void ExpectOwnCaptions(CInstance* menu, int count)
    {
        Frame();
        const game_test::Picture grab = game_test::GrabPicture();
        ASSERT_FALSE(grab.rgba.empty());
        for (int i = 0; i < count; ++i) {
            CInstance* entry = Element(menu, i);
            ASSERT_NE(entry, nullptr);
            const int sprite = game::Get(entry, bv::sprite_index).Int();
            const int frame = game::Get(entry, bv::image_index).Int();
            EXPECT_GT(InkFound(grab, entry, sprite, frame), 0.9) << Sprite(sprite).name << " at entry " << i;
            for (int j = 0; j < count; ++j) {
                if (j == i)
                    continue;
                const int otherSprite = game::Get(Element(menu, j), bv::sprite_index).Int();
                const int otherFrame = game::Get(Element(menu, j), bv::image_index).Int();
                EXPECT_LT(InkFound(grab, entry, otherSprite, otherFrame), 0.75)
                    << "entry " << i << " also reads as " << Sprite(otherSprite).name;
            }
        }
    }

    datafile::DataFileDesc desc_;
};

TEST_F(MenuCaptionPixelsTest, PauseMenuEntriesShowSoundMusicHomeAndFullScreen)
{
    const struct {
        int sprite;
        const char* words;
    } expected[] = {{spr::spr_118, "SOUND 1/4"}, {spr::spr_119, "SOUND 1/4"}, {spr::spr_120, "SOUND OFF"},
                    {spr::spr_122, "MUSIC 1/4"}, {spr::spr_124, "MUSIC OFF"}, {spr::spr_114, "HOME"},
                    {spr::spr_115, "HOME"},      {spr::spr_128, "FULL SCREEN OFF"}, {spr::spr_130, "FULL SCREEN ON"}};
    for (const auto& e : expected) {
        const datafile::SpriteDesc& s = Sprite(e.sprite);
        ASSERT_TRUE(s.caption.has_value()) << s.name;
        EXPECT_EQ(s.caption->texts.front(), e.words) << s.name;
    }
    EXPECT_EQ(Sprite(spr::spr_118).caption->texts.size(), 4u) << "one level a frame";
    EXPECT_EQ(Sprite(spr::spr_118).caption->texts.back(), "SOUND 4/4");

    game::SetOf(obj::o_SaveData, gv::playSound, 1);
    game::SetOf(obj::o_SaveData, gv::soundVolume, 2);
    game::SetOf(obj::o_SaveData, gv::playMusic, 0);
    CInstance* menu = Create(obj::o_UIPauseContainer);
    game::Set(menu, bv::x, 284);
    game::Set(menu, bv::y, 110);
    UntilActive(menu);
    Frame();
    EXPECT_EQ(game::Get(Element(menu, 0), bv::image_index).Int(), 2) << "the sound entry shows level 3 of 4";
    ExpectOwnCaptions(menu, 4);
}

TEST_F(MenuCaptionPixelsTest, GameOverEntriesShowRestartContinueAndHome)
{
    EXPECT_EQ(Sprite(spr::spr_112).caption->texts.front(), "RESTART");
    EXPECT_EQ(Sprite(spr::spr_116).caption->texts.front(), "CONTINUE?") << "the game's own text for a continue";
    game::SetOf(obj::o_SaveData, gv::coins, 500);
    CInstance* menu = Create(obj::o_UIGameOverContainer);
    game::Set(menu, bv::x, 284);
    game::Set(menu, bv::y, 86);  // the entries where the pause menu's stand, clear of the room's own things
    const game::Value me = game::Get(menu, bv::id);
    const int entries[] = {obj::o_GameOverRestartButton, obj::o_GameOverContinueButton, obj::o_GameOverHomeButton};
    for (int i = 0; i < 3; ++i)
        game::Run(kwl_Script_add_ui_element, menu, menu, {me, entries[i], 0, 24 + 35 * i});
    game::Run(kwl_Script_start_ui, menu, menu, {me, 0.01});
    UntilActive(menu);
    ExpectOwnCaptions(menu, 3);
    Press(SDLK_DOWN);
    ExpectOwnCaptions(menu, 3);  // the continue entry selected: its yellow words
}

}  // namespace
