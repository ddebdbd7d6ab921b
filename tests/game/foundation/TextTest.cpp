// The language table through the real start-up: language files in the
// game's folder (and the save area first) read by load_text with the rules
// of the text format, looked up by get_text, and the locale's font and
// alphabet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/foundation/Text.h"
#include "runner/data/Text.h"
#include "runner/room/CommandInstance.h"
#include "runner/support/SaveSandbox.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/foundation/TextTestSupport.h"

GAME_BUILTIN_VARIABLE(mTexts)
GAME_BUILTIN_VARIABLE(locales)
GAME_BUILTIN_VARIABLE(localeIndex)
GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(ds_map_size)
GAME_BUILTIN(instance_destroy)

namespace text_test {
namespace {

namespace fs = std::filesystem;

const char* const kLocales[] = {"en", "fr", "ru", "it", "de", "es", "br", "tr", "cn", "tw", "jp", "kr"};

class TextTest : public game_test::GameRunTest {
protected:
    void SetUp() override { ASSERT_TRUE(saveArea_.Made()); }

    void TearDown() override
    {
        for (const fs::path& path : written_)
            fs::remove(path);
        GameRunTest::TearDown();
    }

    // The game's own description in a folder of the test; language files
    // are written beside it.
    void StartSmallGame()
    {
        // Built once: the writer draws the fonts and art.
        static const std::vector<uint8_t> game = datafile::DataFile_Build(game_test::GameDescription());
        StartGame(game);
        // The first room makes the game's text manager; each test makes its own.
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TextManager});
    }

    void WriteGameFile(const std::string& name, const std::string& bytes)
    {
        const fs::path path = fs::path(ownFile_).parent_path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        written_.push_back(path);
    }

    // A text manager as its create event leaves it: the twelve locales, the
    // given index and an empty table.
    CInstance* AddTextManager(int localeIndex = 0)
    {
        CInstance* manager = Command_InstanceCreate(obj::o_TextManager, 0, 0);
        EXPECT_NE(manager, nullptr);
        game::Set(manager, bv::mTexts, game::Call(bi::ds_map_create, manager, manager));
        for (int i = 0; i < 12; ++i)
            game::Set(manager, bv::locales, kLocales[i], i);
        game::Set(manager, bv::localeIndex, localeIndex);
        return manager;
    }

    static std::string Script(CompiledScriptFn script, std::initializer_list<game::Value> args = {})
    {
        const game::Value value = game::Run(script, nullptr, nullptr, args);
        return value.IsString() ? value.Text() : "(not a string: " + std::to_string(value.Real()) + ")";
    }
    static std::string Text(const char* key) { return Script(kwl_Script_get_text, {key}); }
    static void Load(const char* code) { game::Run(kwl_Script_load_text, nullptr, nullptr, {code}); }
    static double TableSize(CInstance* manager)
    {
        return game::Call(bi::ds_map_size, manager, manager, {game::Get(manager, bv::mTexts)}).Real();
    }

    text_test_support::OwnSaveArea saveArea_;
    std::vector<fs::path> written_;
};

TEST_F(TextTest, LinesSplitAtTheirFirstEqualsSignWithTheFormatsRules)
{
    StartSmallGame();
    CInstance* manager = AddTextManager();
    WriteGameFile("en.txt",
                  "\xEF\xBB\xBFtitle=Hello world\r\n"  // byte-order mark, CR LF
                  "a=b=c\n"
                  "key=\n"
                  "=x\n"
                  "no equals sign\n"
                  "\n"
                  "title=Second\n"
                  "Case=upper\n"
                  "case=lower\n"
                  "utf=\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\r\n"
                  "last=no line end");
    Load("en");
    struct Row {
        const char* key;
        const char* text;
    };
    const Row rows[] = {
        {"title", "Hello world"},   // the mark is skipped, the blank kept, the CR dropped; the first wins
        {"a", "b=c"},               // only the first '=' splits
        {"key", "UNDEFINED"},       // an empty text is not stored
        {"", "=x"},                 // a leading '=' stores the whole line under the empty key
        {"Case", "upper"},          // keys compare with case
        {"case", "lower"},
        {"utf", "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD"},
        {"last", "no line end"},
        {"no equals sign", "UNDEFINED"},
        {"missing", "UNDEFINED"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Text(row.key), row.text) << "key \"" << row.key << "\"";
    EXPECT_EQ(TableSize(manager), 7);
}

TEST_F(TextTest, AReloadReplacesTheWholeTableInTheSameMap)
{
    StartSmallGame();
    CInstance* manager = AddTextManager();
    const double map = game::Get(manager, bv::mTexts).Real();
    WriteGameFile("en.txt", "only_en=English\nshared=Hello\n");
    WriteGameFile("fr.txt", "shared=Bonjour\n");
    Load("en");
    ASSERT_EQ(Text("shared"), "Hello");
    Load("fr");
    EXPECT_EQ(Text("shared"), "Bonjour");
    EXPECT_EQ(Text("only_en"), "UNDEFINED");
    EXPECT_EQ(game::Get(manager, bv::mTexts).Real(), map);

    // A language without a file leaves the table empty.
    Load("kr");
    EXPECT_EQ(TableSize(manager), 0);
    EXPECT_EQ(Text("shared"), "UNDEFINED");
}

TEST_F(TextTest, EveryTextManagerLoadsAndWithoutOneNothingIsLoaded)
{
    StartSmallGame();
    WriteGameFile("de.txt", "k=Hallo\n");
    Load("de");  // no text manager: nothing happens
    EXPECT_EQ(Text("k"), "") << "without a text manager the answer is the empty string";

    CInstance* first = AddTextManager();
    CInstance* second = AddTextManager();
    Load("de");
    EXPECT_EQ(TableSize(first), 1);
    EXPECT_EQ(TableSize(second), 1);
    EXPECT_EQ(Text("k"), "Hallo");
}

TEST_F(TextTest, TheSaveAreasFileComesBeforeTheGamesOwn)
{
    StartSmallGame();
    AddTextManager();
    WriteGameFile("it.txt", "k=game folder\n");
    const std::string saved = SaveSandbox_WritePathQuiet("it.txt");
    ASSERT_FALSE(saved.empty());
    fs::create_directories(fs::path(saved).parent_path());
    std::ofstream(saved, std::ios::binary) << "k=save area\n";
    Load("it");
    EXPECT_EQ(Text("k"), "save area");
}

TEST_F(TextTest, LocaleFontAndAlphabetFollowTheLocaleIndex)
{
    StartSmallGame();
    CInstance* manager = AddTextManager();
    struct Row {
        const char* code;
        int font;  // set_font with the English font 1
        bool latin;
    };
    const Row rows[] = {
        {"en", 1, false}, {"fr", 2, true},  {"ru", 3, false}, {"it", 2, true},  {"de", 2, true},  {"es", 2, true},
        {"br", 2, true},  {"tr", 2, true},  {"cn", 4, false}, {"tw", 5, false}, {"jp", 6, false}, {"kr", 7, false},
    };
    for (int i = 0; i < 12; ++i) {
        game::Set(manager, bv::localeIndex, i);
        EXPECT_EQ(Script(kwl_Script_get_locale), rows[i].code);
        EXPECT_EQ(game::Run(kwl_Script_is_latin_based, nullptr, nullptr).Real(), rows[i].latin ? 1 : 0)
            << rows[i].code;
        game::Run(kwl_Script_set_font, nullptr, nullptr, {rows[i].code, 1});
        EXPECT_EQ(Text_GetFont(), rows[i].font) << rows[i].code;
    }
    // Codes compare as whole texts; anything else takes the shared font.
    for (const game::Value& code : {game::Value("EN"), game::Value("xx"), game::Value(0)}) {
        game::Run(kwl_Script_set_font, nullptr, nullptr, {code, 1});
        EXPECT_EQ(Text_GetFont(), 2);
    }
}

}  // namespace
}  // namespace text_test
