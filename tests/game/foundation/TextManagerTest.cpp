// The text manager on the built game: the language comes from the save or
// else from the system (which is never saved), user event 0 goes round the
// twelve languages, saves the choice for the next start and refreshes the
// captions on screen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "game/foundation/Text.h"
#include "tests/game/foundation/LanguageFiles.h"
#include "tests/game/common/PlayingGame.h"

// Declares the builtin functions that the tests call through bi::.
GAME_BUILTIN(event_perform)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(ds_map_size)

namespace foundation_test {
namespace {

using language_files::FileText;
using language_files::kCodes;

// The system's locale for the test's duration.
class SystemLocale {
public:
    // Records LC_ALL if it was set and overrides it. The destructor puts the old value back, or
    // unsets the variable, so later tests see the environment as it was.
    explicit SystemLocale(const char* locale)
    {
        if (const char* old = getenv("LC_ALL"))
            old_ = old, had_ = true;
        setenv("LC_ALL", locale, 1);
    }
    ~SystemLocale()
    {
        if (had_)
            setenv("LC_ALL", old_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    // Copying is barred so that the restore runs exactly once.
    SystemLocale(const SystemLocale&) = delete;
    SystemLocale& operator=(const SystemLocale&) = delete;

private:
    std::string old_;
    // Separates an unset LC_ALL from one that was set, even to an empty text.
    bool had_ = false;
};

class TextManagerTest : public game_test::PlayingGame {
protected:
    // Runs on the manager the event the manager uses to move to the next language.
    static void NextLanguage(CInstance* manager) { game::Call(bi::event_perform, manager, manager, {7, 10}); }
    static std::string TextOf(const char* key)
    {
        return game::Run(kwl_Script_get_text, nullptr, nullptr, {key}).Text();
    }
    static double Index(CInstance* manager) { return Real(manager, gv::localeIndex); }
};

TEST_F(TextManagerTest, TheSavedChoiceElseTheSystemsLanguagePicksTheLocale)
{
    Start();
    CInstance* save = First(obj::o_SaveData);
    ASSERT_NE(save, nullptr);
    // A saved index of -1 leaves the choice to the system. pt_BR maps to 6 (br), zh_TW to 9, while
    // zh_CN and zh_SG both map to 8; unknown locales such as nl_NL and C fall back to 0 (English).
    // A saved index from 0 to 11 wins over the system.
    const struct {
        const char* system;
        double saved;
        double index;
    } cases[] = {
        {"pt_BR.UTF-8", -1, 6}, {"zh_TW.UTF-8", -1, 9}, {"zh_CN.UTF-8", -1, 8}, {"zh_SG", -1, 8},
        {"en_US.UTF-8", -1, 0}, {"C", -1, 0},           {"nl_NL", -1, 0},       {"fr_FR", -1, 1},
        {"ru_RU", -1, 2},       {"it_IT", -1, 3},       {"de_DE", -1, 4},       {"es_ES", -1, 5},
        {"tr_TR", -1, 7},       {"ja_JP", -1, 10},      {"ko_KR", -1, 11},      {"fr_FR", 3, 3},
        {"fr_FR", 0, 0},        {"de_DE", 11, 11},
        // A saved index no locale has leaves the choice to the system.
        {"fr_FR", 12, 1},       {"fr_FR", -2, 1},       {"fr_FR", 2.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " saved " + std::to_string(c.saved));
        // LC_ALL is set before the manager is created because its create event reads it. The guard
        // restores LC_ALL at the end of each iteration.
        SystemLocale locale(c.system);
        game::Set(save, gv::localeIndex, c.saved);
        CInstance* manager = Create(obj::o_TextManager);
        EXPECT_EQ(Index(manager), c.index);
        EXPECT_EQ(Real(save, gv::localeIndex), c.saved) << "a choice made by the system is not saved";
        EXPECT_GT(game::Call(bi::ds_map_size, manager, manager, {game::Get(manager, gv::mTexts)}).Real(), 0);
        // After the destroy, get_text must still answer in the chosen language. That only holds if
        // the load also filled a text manager that remains.
        game::Call(bi::instance_destroy, manager, manager);
        EXPECT_EQ(TextOf("language"), FileText(kCodes[int(c.index)], "language"));
    }
}

TEST_F(TextManagerTest, TwelveSwitchesComeBackAndTheLastChoiceIsTheNextStarts)
{
    // LC_ALL is set before Start, so the first text manager picks Italian, index 3.
    SystemLocale locale("it_IT.UTF-8");
    Start();
    CInstance* save = First(obj::o_SaveData);
    CInstance* manager = First(obj::o_TextManager);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(Index(manager), 3) << "from the system";
    EXPECT_EQ(Real(save, gv::localeIndex), -1);
    // The map id is recorded to check that switching refills this same map rather than making a
    // new one.
    const double map = Real(manager, gv::mTexts);
    std::set<std::string> names;
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        NextLanguage(manager);
        // Switching wraps round the twelve: k=1 gives 4 (de), k=9 gives 0 (en), and k=12 gives 3,
        // back to Italian.
        const int index = (3 + k) % 12;
        EXPECT_EQ(Index(manager), index);
        EXPECT_EQ(Real(save, gv::localeIndex), index) << "the switch is saved";
        EXPECT_EQ(TextOf("language"), FileText(kCodes[index], "language"));
        names.insert(TextOf("language"));
    }
    // Twelve different language names show that each locale was reached exactly once.
    EXPECT_EQ(names.size(), 12u) << "every language once";
    EXPECT_EQ(Real(manager, gv::mTexts), map) << "the same table, refilled";
    NextLanguage(manager);  // to German, 4
    GoTo(rm::title);        // the room end writes the save

    // A new game still sees LC_ALL as Italian, so index 4 can only come from the save written at
    // the room end.
    StopGame();
    Start();
    EXPECT_EQ(Index(First(obj::o_TextManager)), 4) << "the saved choice wins over the system's";
    EXPECT_EQ(TextOf("language"), FileText("de", "language"));
}

TEST_F(TextManagerTest, ASwitchRefreshesEveryCaptionOnScreen)
{
    Start();
    const struct {
        int object;
        const char* key;
    } labels[] = {
        {obj::o_CoinLabel, "coins_label"},          {obj::o_EndlessModeLabel, "endlessmode"},
        {obj::o_OptionsLabel, "input_options"},     {obj::o_GoBackLabel, "input_back"},
        {obj::o_ConfirmLabel, "input_confirm"},     {obj::o_FlashingConfirmLabel, "input_confirm"},
    };
    // Two instances per label check that every instance is refreshed, not just the first. made[i]
    // belongs to labels[i / 2]; for example, made[5] belongs to the options label.
    std::vector<CInstance*> made;
    for (const auto& label : labels) {
        made.push_back(Create(label.object));
        made.push_back(Create(label.object));
    }
    for (CInstance* label : made)
        game::Set(label, gv::mCaption, "stale");
    NextLanguage(First(obj::o_TextManager));
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(Text(made[i], gv::mCaption), TextOf(labels[i / 2].key)) << labels[i / 2].key;
    // The character table takes its names anew.
    EXPECT_EQ(TextOf("name_biker"), FileText(kCodes[int(Index(First(obj::o_TextManager)))], "name_biker"));
}

}  // namespace
}  // namespace foundation_test
