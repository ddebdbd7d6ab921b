// The character table of the built game: o_CharacterData's create event
// through the real start-up, its names and descriptions from the text
// table, a language change, and its destroy event.
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/ScriptArrays.h"
#include "game/foundation/Text.h"
#include "game/foundation/CharacterData.h"
#include "runner/room/CommandInstance.h"
#include "tests/game/common/PlayingGame.h"

// The macros give access to the bi:: builtins and the bv::mTexts variable that the tests call and
// read below.
GAME_BUILTIN(ds_exists)
GAME_BUILTIN(ds_map_delete)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(ds_map_replace)
GAME_BUILTIN(ds_map_size)
GAME_BUILTIN_VARIABLE(mTexts)

namespace player_test {
namespace {

// This is the kind argument that ds_exists takes for a map.
constexpr double kDsTypeMap = 1;

class CharacterDataTest : public game_test::PlayingGame {
protected:
    // The test's text manager must exist before the table is made, so that o_CharacterData's
    // create event fills its names and descriptions from texts_.
    CInstance* StartWithTable()
    {
        StartGame();
        // The first room made the game's text manager; the test's own takes its place.
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TextManager});
        texts_ = AddEnglishTexts();
        return Create(obj::o_CharacterData);
    }

    // The table holds only map ids; the lookup goes through the map whose id the named variable
    // holds, and a missing key answers undefined, as the Tallow checks show.
    static game::Value Entry(CInstance* table, const CodeVariableRef& map, const char* name)
    {
        return game::Call(bi::ds_map_find_value, table, table, {game::Get(table, map), name});
    }

    // The test's text manager, whose mTexts map the refill test edits.
    CInstance* texts_ = nullptr;
};

// One expected row per character, in the order of the table's characters array.
struct Row {
    const char* name;
    double price;
    double perks;
    const char* displayName;
    const char* description;
};

TEST_F(CharacterDataTest, EveryCharacterHasItsPricePerksNameAndDescription)
{
    CInstance* table = StartWithTable();
    const Row rows[] = {
        {"Player", 0, 0, "QUORBLER", "The one and only. No tricks, no perks."},
        {"Biker", 50, 0, "BIKER", "Rides the wind. No perks, all style."},
        {"CaptainGinger", 75, 10, "CAPTAIN GINGER", "Longer speed boosts\nMore spikes"},
        {"Mummy", 75, 576, "MUMMY", "More coins\nRuns slower"},
        {"Silhouette", 150, 129, "SILHOUETTE", "Fewer coins\nAlways boosted"},
        {"MisterCottons", 300, 2050, "MISTER COTTONS", "Floats longer\nLonger speed boosts"},
        {"Snappy", 450, 1028, "SNAPPY", "Shorter speed boosts\nFalls faster"},
        {"Kong", 600, 1280, "KONG", "Runs faster\nFalls faster"},
        {"SallyNox", 800, 4100, "SALLY NOX", "Bullets do no harm\nShorter speed boosts"},
        {"Potatoman", 1000, 8448, "POTATOMAN", "Short bounces\nRuns faster"},
        {"Unicorn", 1200, 66561, "UNICORN", "The world scrolls faster\nAlways boosted\nFalls faster"},
        {"Blobert", 2000, 132096, "BLOBERT", "Lands with an earthquake\nFalls faster"},
        {"Motoko", 2500, 262148, "MOTOKO", "Shorter speed boosts\nStops time"},
    };
    // The array and totalCharacters must agree on the same count of 13 before the rows are checked
    // by index.
    game::Value characters = game::Get(table, gv::characters);
    ASSERT_EQ(foundation::ArrayLength(characters), 13);
    EXPECT_EQ(Real(table, gv::totalCharacters), 13);
    for (int i = 0; i < 13; ++i) {
        const Row& row = rows[i];
        EXPECT_STREQ(foundation::Element(characters, i).Text(), row.name) << i;
        EXPECT_EQ(Entry(table, gv::prices, row.name).Real(), row.price) << row.name;
        EXPECT_EQ(Entry(table, gv::charModifiers, row.name).Real(), row.perks) << row.name;
        EXPECT_STREQ(Entry(table, gv::characterNames, row.name).Text(), row.displayName) << row.name;
        EXPECT_STREQ(Entry(table, gv::characterDescriptions, row.name).Text(), row.description) << row.name;
    }
    // The hidden character has perks only.
    EXPECT_EQ(Entry(table, gv::charModifiers, "Tallow").Real(), 524544);
    // Tallow appears only in charModifiers, so prices holds 13 entries and charModifiers holds 14.
    EXPECT_TRUE(Entry(table, gv::prices, "Tallow").IsUndefined());
    EXPECT_TRUE(Entry(table, gv::characterNames, "Tallow").IsUndefined());
    EXPECT_EQ(game::Call(bi::ds_map_size, table, table, {game::Get(table, gv::prices)}).Real(), 13);
    EXPECT_EQ(game::Call(bi::ds_map_size, table, table, {game::Get(table, gv::charModifiers)}).Real(), 14);
}

TEST_F(CharacterDataTest, ARefillTakesTheCurrentTextsAndTurnsEscapedLineBreaksIntoLineFeeds)
{
    CInstance* table = StartWithTable();
    // A text of the table carrying a backslash and an n; a key the table
    // lacks.
    const game::Value texts = game::Get(texts_, bv::mTexts);
    // In C++ "\\n" is a backslash followed by n, the escaped form the refill must turn into a real
    // line feed.
    game::Call(bi::ds_map_replace, texts_, texts_, {texts, "descriptn_biker", "Rides\\nthe wind"});
    game::Call(bi::ds_map_replace, texts_, texts_, {texts, "name_kong", "KING"});
    game::Call(bi::ds_map_replace, texts_, texts_, {texts, "descriptn_earthquake", "Shakes\\nthe ground"});
    // Removing the stop-time text shows what a missing key gives: Motoko's description ends in
    // "UNDEFINED".
    game::Call(bi::ds_map_delete, texts_, texts_, {texts, "descriptn_stoptime"});
    // The refill reads texts as they are now, after the edits, and not as they were at create
    // time.
    game::Run(kwl_Script_load_character_description, nullptr, nullptr);
    EXPECT_STREQ(Entry(table, gv::characterDescriptions, "Biker").Text(), "Rides\nthe wind");
    EXPECT_STREQ(Entry(table, gv::characterNames, "Kong").Text(), "KING");
    // A description joins one text per perk with line feeds, so the edited earthquake line keeps
    // its own break and Blobert's second line follows it unchanged.
    EXPECT_STREQ(Entry(table, gv::characterDescriptions, "Blobert").Text(), "Shakes\nthe ground\nFalls faster");
    EXPECT_STREQ(Entry(table, gv::characterDescriptions, "Motoko").Text(), "Shorter speed boosts\nUNDEFINED");
    // Prices and perks stay.
    EXPECT_EQ(Entry(table, gv::prices, "Kong").Real(), 600);
    EXPECT_EQ(Entry(table, gv::charModifiers, "Kong").Real(), 1280);
}

TEST_F(CharacterDataTest, DestroyingTheTableDestroysItsFourMaps)
{
    CInstance* table = StartWithTable();
    // These point to the four table variables that hold map ids, so one loop can check all of
    // them.
    const CodeVariableRef* maps[] = {&gv::prices, &gv::characterNames, &gv::characterDescriptions,
                                     &gv::charModifiers};
    game::Value ids[4];
    for (int i = 0; i < 4; ++i) {
        ids[i] = game::Get(table, *maps[i]);
        // Each map must exist before the destroy, or the later false checks would prove nothing.
        ASSERT_TRUE(game::Call(bi::ds_exists, table, table, {ids[i], kDsTypeMap}).Bool()) << i;
    }
    // The ids were read before the destroy, so ds_exists can test the freed maps after the table
    // is gone.
    Command_InstanceDestroy(table);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(game::Call(bi::ds_exists, nullptr, nullptr, {ids[i], kDsTypeMap}).Bool()) << i;
}

}  // namespace
}  // namespace player_test
