// The text tester on the built game: the arrow keys page through every
// key of the text table in its own order, going round at either end (a
// table of one key keeps it), and the space bar switches the language,
// which the shown text and the logged line follow.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/foundation/Text.h"
#include "runner/core/Console.h"
#include "tests/common/CollectingConsole.h"
#include "tests/game/common/PlayingGame.h"
#include "tests/game/foundation/LanguageFiles.h"

GAME_BUILTIN(ds_map_size)
GAME_BUILTIN(ds_map_find_first)
GAME_BUILTIN(ds_map_find_last)
GAME_BUILTIN(ds_map_clear)
GAME_BUILTIN(ds_map_add)
GAME_BUILTIN_VARIABLE(depth)

namespace foundation_test {
namespace {

using language_files::FileText;
using language_files::kCodes;

class TextTesterTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        // A room that stays put: the first room hands over to the splash
        // after its own time, and a room change makes the persistent text
        // manager anew and ends the tester.
        GoTo(rm::temp);
        manager_ = First(obj::o_TextManager);
        ASSERT_NE(manager_, nullptr);
        texts_ = game::Get(manager_, gv::mTexts);
        tester_ = Create(obj::o_TextTester);
    }

    void Press(SDL_Keycode key)
    {
        KeyDown(key);
        Frame();
        KeyUp(key);
        Frame();
    }
    game::Value MapEnd(const game::Builtin& end) { return game::Call(end, manager_, manager_, {texts_}); }
    std::string Key() const { return Text(tester_, gv::mKey); }
    static std::string TextOf(const char* key)
    {
        return game::Run(kwl_Script_get_text, nullptr, nullptr, {key}).Text();
    }
    static double Index(CInstance* manager) { return Real(manager, gv::localeIndex); }

    CInstance* manager_ = nullptr;
    CInstance* tester_ = nullptr;
    game::Value texts_;
};

TEST_F(TextTesterTest, ArrowsPageThroughEveryKeyAndGoRoundAtTheEnds)
{
    EXPECT_EQ(Real(tester_, bv::depth), -2000000);
    ASSERT_EQ(Key(), MapEnd(bi::ds_map_find_first).Text());
    Press(SDLK_LEFT);
    EXPECT_EQ(Key(), MapEnd(bi::ds_map_find_last).Text()) << "left of the first is the last";
    Press(SDLK_RIGHT);
    EXPECT_EQ(Key(), MapEnd(bi::ds_map_find_first).Text()) << "right of the last is the first";

    const int size = game::Call(bi::ds_map_size, manager_, manager_, {texts_}).Int();
    std::set<std::string> seen;
    for (int i = 0; i < size; ++i) {
        seen.insert(Key());
        Press(SDLK_RIGHT);
    }
    EXPECT_EQ(int(seen.size()), size) << "each key once";
    EXPECT_EQ(Key(), MapEnd(bi::ds_map_find_first).Text());

    // A table of one key keeps it either way.
    game::Call(bi::ds_map_clear, manager_, manager_, {texts_});
    game::Call(bi::ds_map_add, manager_, manager_, {texts_, "only", "one"});
    game::Set(tester_, gv::mKey, "only");
    Press(SDLK_RIGHT);
    EXPECT_EQ(Key(), "only");
    Press(SDLK_LEFT);
    EXPECT_EQ(Key(), "only");
}

TEST_F(TextTesterTest, SpaceSwitchesTheLanguageAndTheLogFollows)
{
    game::Set(tester_, gv::mKey, "language");
    const double before = Index(manager_);
    CollectingConsole log;
    tagIConsole* saved = OutputConsole;
    OutputConsole = &log;
    Frame();
    Press(SDLK_SPACE);
    OutputConsole = saved;
    const int after = int(before + 1) % 12;
    EXPECT_EQ(Index(manager_), after);
    EXPECT_EQ(Key(), "language") << "the shown key survives the switch";
    EXPECT_EQ(TextOf("language"), FileText(kCodes[after], "language"));
    const std::string first = std::string("language : ") + kCodes[int(before)];
    const std::string last = std::string("language : ") + kCodes[after];
    auto has = [&](const std::string& line) {
        for (const std::string& out : log.lines)
            if (out.rfind(line, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has(first));
    EXPECT_TRUE(has(last));
    ASSERT_FALSE(log.lines.empty());
}

}  // namespace
}  // namespace foundation_test
