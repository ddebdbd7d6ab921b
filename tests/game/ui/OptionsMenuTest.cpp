// The options menu through the real start-up at a fixed step with keys as
// SDL events: it pauses the game while it exists, a confirm during its
// entrance acts on the first entry, and closing it lifts the pause and
// takes its entries with it.
#include <gtest/gtest.h>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "tests/game/ui/MenuTestSupport.h"

GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(object_index)

namespace {

using OptionsMenuTest = menu_test::MenuTest;

int Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

TEST_F(OptionsMenuTest, ItPausesWhileOpenAndClosingTakesItsEntriesAndThePause)
{
    CInstance* menu = Create(obj::o_UIOptionsContainer);
    EXPECT_TRUE(game::Global(gv::pause).Bool());
    Frame();
    const int objects[] = {obj::o_MuteAllButton, obj::o_MuteMusicButton, obj::o_UILanguageButton,
                           obj::o_UIFullscreenButton};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Real(Element(menu, i), bv::object_index), objects[i]);
    EXPECT_EQ(Text(Element(menu, 2), gv::mText),
              game::Run(kwl_Script_get_text, nullptr, nullptr, {"language"}).Text());
    Destroy(menu);
    EXPECT_FALSE(game::Global(gv::pause).Bool());
    EXPECT_EQ(Count(obj::o_UIButton), 0);
}

TEST_F(OptionsMenuTest, AConfirmDuringItsEntranceStepsTheSoundLevel)
{
    CInstance* save = First(obj::o_SaveData);
    game::Set(save, gv::playSound, 1);
    game::Set(save, gv::soundVolume, 2);
    CInstance* menu = Create(obj::o_UIOptionsContainer);
    Press(SDLK_RETURN);
    EXPECT_EQ(Real(menu, gv::mState), 0) << "still coming in";
    EXPECT_EQ(Real(save, gv::soundVolume), 3);
    Press(SDLK_RETURN);
    EXPECT_FALSE(game::Get(save, gv::playSound).Bool());
    EXPECT_EQ(Real(save, gv::soundVolume), 4);
}

}  // namespace
