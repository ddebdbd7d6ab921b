// The audit of the asset names the game builds while it runs: every name a
// screen puts together from a character, a world or a locale resolves, in
// the built data file, to an asset of the kind it is used as. The
// characters come from the game's own character table (the carousel's and
// every character with perks, the hidden one included) and the locales
// from the text manager's table; a missing name is reported by name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/foundation/ScriptArrays.h"
#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(ds_map_find_first)
GAME_BUILTIN(ds_map_find_next)
GAME_BUILTIN(ds_map_size)
GAME_BUILTIN(object_exists)
GAME_BUILTIN(sprite_exists)

namespace screens_test {
namespace asset_audit {

class AssetNameAuditTest : public game_test::PlayingGame {
protected:
    // Every character that can be the current one.
    std::set<std::string> Characters()
    {
        CInstance* table = First(obj::o_CharacterData);
        std::set<std::string> names;
        game::Value list = game::Get(table, gv::characters);
        for (int32_t i = 0; i < foundation::ArrayLength(list); ++i)
            names.insert(foundation::Element(list, i).Text());
        const game::Value perks = game::Get(table, gv::charModifiers);
        const int count = game::Call(bi::ds_map_size, nullptr, nullptr, {perks}).Int();
        game::Value key = game::Call(bi::ds_map_find_first, nullptr, nullptr, {perks});
        for (int i = 0; i < count; ++i) {
            names.insert(key.Text());
            key = game::Call(bi::ds_map_find_next, nullptr, nullptr, {perks, key});
        }
        return names;
    }

    std::vector<std::string> Locales()
    {
        CInstance* texts = First(obj::o_TextManager);
        if (texts == nullptr)
            texts = Create(obj::o_TextManager);
        std::vector<std::string> codes;
        game::Value list = game::Get(texts, gv::locales);
        for (int32_t i = 0; i < foundation::ArrayLength(list); ++i)
            codes.push_back(foundation::Element(list, i).Text());
        return codes;
    }

    void Sprite(const std::string& name) { Check(name, bi::sprite_exists); }
    void Object(const std::string& name) { Check(name, bi::object_exists); }

    std::set<std::string> missing_;

private:
    void Check(const std::string& name, const game::Builtin& exists)
    {
        const game::Value index = game::Call(bi::asset_get_index, nullptr, nullptr, {name.c_str()});
        if (index.Real() < 0 || !game::Call(exists, nullptr, nullptr, {index}).Bool())
            missing_.insert(name);
    }
};

// The first title word's pieces and the second word, by locale.
struct TitleWords {
    const char* locale;
    const char* suffix;
    int pieces;
};
constexpr TitleWords kTitles[] = {{"cn", "_cn", 2}, {"tw", "_tw", 2}, {"jp", "_jp", 2}, {"kr", "_kr", 4}};

TEST_F(AssetNameAuditTest, EveryNameBuiltFromACharacterAWorldOrALocaleResolves)
{
    Start();
    const std::set<std::string> characters = Characters();
    ASSERT_GE(characters.size(), 14u) << "the carousel's thirteen and the hidden one";
    for (const std::string& name : characters) {
        Sprite("s_Shape" + name);
        for (const char* animation : {"_idle", "_land", "_fall"})
            Sprite("s_" + name + animation);
    }
    for (int world = 2; world <= 6; ++world) {
        const std::string w = std::to_string(world);
        for (const char* look : {"s_LevelButton", "s_LevelButtonDown", "s_LevelButtonTicked", "s_LevelButtonDownTicked",
                                 "dark_bg"})
            Sprite(look + w);
        Object("o_LevelButtonAppear" + w);
    }
    for (int piece = 0; piece <= 6; ++piece)
        Sprite("s_Toasted" + std::to_string(piece));
    const std::vector<std::string> locales = Locales();
    ASSERT_EQ(locales.size(), 12u);
    for (const std::string& locale : locales) {
        TitleWords words{"", "", 7};
        for (const TitleWords& t : kTitles)
            if (locale == t.locale)
                words = t;
        for (int piece = 0; piece < words.pieces; ++piece)
            Sprite(std::string("s_vantish") + words.suffix + std::to_string(piece));
        Sprite(std::string("s_quorblers") + words.suffix);
    }
    std::string list;
    for (const std::string& name : missing_)
        list += " " + name;
    EXPECT_TRUE(missing_.empty()) << "missing from the data file:" << list;
}

}  // namespace asset_audit
}  // namespace screens_test
