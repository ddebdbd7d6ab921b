// The game's own texts and assets as the build makes them: the twelve
// language files beside data.win hold every key the game asks for, each
// locale's font has a glyph for every character of its texts, the
// game's shaders compile with the uniforms the game sets, and the sprites
// and sounds the game names by index or by name are there.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/foundation/Text.h"
#include "runner/data/Font.h"
#include "runner/data/FontTable.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Shader.h"
#include "runner/data/Text.h"
#include "runner/room/CommandInstance.h"
#include "runner/sound/AudioEngine.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/foundation/TextTestSupport.h"
#include "tests/game/GamePaths.h"

// Declares the builtin variable and functions that the tests reach below through bv:: and bi::.
GAME_BUILTIN_VARIABLE(mTexts)
GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(ds_map_size)
GAME_BUILTIN(shader_get_uniform)

namespace text_game_files_test {
namespace {

// Each code is passed to load_text and set_font, and also names the file code.txt that is read
// from the data file's folder.
const char* const kLocales[] = {"en", "fr", "ru", "it", "de", "es", "br", "tr", "cn", "tw", "jp", "kr"};

// Every text key the game looks up.
const char* const kKeys[] = {
    "coins_label", "endlessmode", "input_begin", "input_confirm", "input_back", "input_options", "unlock", "cost",
    "continue", "quit", "language", "feedback", "twitter", "agreement", "agreement_privacy", "agreement_tos",
    "agreement_text", "i_agree", "distance", "start_quorbling", "get_ready", "hall_of_fame", "can_you_reach_end",
    "wrapping_tips", "ending_line01", "ending_line02", "ending_line03", "hiscore_label", "leaderboard_global",
    "leaderboard_friends", "ads_thank", "sponsor", "name_player", "name_biker", "name_captainginger", "name_mummy",
    "name_silhouette", "name_mistercottons", "name_snappy", "name_kong", "name_sallynox", "name_potatoman",
    "name_unicorn", "name_blobert", "name_motoko", "descriptn_player", "descriptn_biker",
    "descriptn_speedboostpermanent", "descriptn_speedboostlong", "descriptn_speedboostshort", "descriptn_spikesmore",
    "descriptn_coinsmore", "descriptn_coinsfewer", "descriptn_speedhigh", "descriptn_speedlow",
    "descriptn_gravityhigh", "descriptn_gravitylow", "descriptn_bulletimmunity", "descriptn_bounceshort",
    "descriptn_scrollfast", "descriptn_earthquake", "descriptn_stoptime", "descriptn_bosschance",
};

// Decodes UTF-8 by the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0 three, otherwise
// four. The lead keeps lead & (0x7F >> length) as payload, and each continuation byte adds six
// bits. For example, 0xC3 0xA9 gives (0xC3 & 0x1F) << 6 | 0x29 = 0xE9. Continuation bytes past the
// end are not read. Code points below 32, such as CR and LF, are dropped, so line ends need no
// glyph.
std::set<uint32_t> CodePoints(const std::string& text)
{
    std::set<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (c >= 32)
            out.insert(c);
        i += length;
    }
    return out;
}

class TextGameFilesTest : public game_test::GameRunTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(saveArea_.Made());
        StartGame();
    }

    // A non-string answer becomes a marker text, so a failed expectation shows it instead of a
    // number.
    static std::string Text(const char* key)
    {
        const game::Value value = game::Run(kwl_Script_get_text, nullptr, nullptr, {key});
        return value.IsString() ? value.Text() : "(not a string)";
    }

    text_test_support::OwnSaveArea saveArea_;
};

TEST_F(TextGameFilesTest, EveryLanguageHasEveryKeyAndItsFontEveryCharacter)
{
    // The test makes its own text manager with an empty map for load_text to fill.
    CInstance* manager = Command_InstanceCreate(obj::o_TextManager, 0, 0);
    ASSERT_NE(manager, nullptr);
    game::Set(manager, bv::mTexts, game::Call(bi::ds_map_create, manager, manager));
    // The folder is everything up to and including the last '/'. If there is no '/', rfind gives
    // npos, npos + 1 wraps to 0, and the folder is empty, which leaves the files relative to the
    // working directory.
    const std::string folder = std::string(GAME_DATA_FILE).substr(0, std::string(GAME_DATA_FILE).rfind('/') + 1);
    double englishSize = 0;
    for (const char* code : kLocales) {
        game::Run(kwl_Script_load_text, nullptr, nullptr, {code});
        const double size = game::Call(bi::ds_map_size, manager, manager, {game::Get(manager, bv::mTexts)}).Real();
        // English comes first, so its entry count becomes the count every later language must
        // match.
        if (englishSize == 0)
            englishSize = size;
        EXPECT_EQ(size, englishSize) << code;
        for (const char* key : kKeys)
            EXPECT_NE(Text(key), "UNDEFINED") << code << ": " << key;

        // set_font with the locale code and 1 picks the locale's font; Text_GetFont then gives its
        // index.
        game::Run(kwl_Script_set_font, nullptr, nullptr, {code, 1});
        CFontKW* font = Font_Get(Text_GetFont());
        ASSERT_NE(font, nullptr) << code;
        // The raw file is scanned, so every character in it needs a glyph, including those in keys
        // and in texts outside kKeys.
        std::ifstream file(folder + code + ".txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << code;
        for (uint32_t c : CodePoints(text)) {
            const FontGlyph* glyph = font->GetGlyph(c);
            // The glyph must carry the asked character, so a glyph returned for some other
            // character does not count.
            EXPECT_TRUE(glyph != nullptr && glyph->character == c) << code << ": no glyph for U+" << std::hex << c;
        }
    }
}

TEST_F(TextGameFilesTest, ShadersCompileWithTheUniformsTheGameSets)
{
    // The count is asserted first so that Shader_Get is only called for indices 0 to 2.
    ASSERT_GE(Shader_Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(Shader_Get(i)->hasError) << "shader " << i << ": " << Shader_Get(i)->error;
    const struct {
        int shader;
        const char* uniform;
    } uniforms[] = {{0, "u_HueOffset"}, {0, "u_SaturationOffset"}, {0, "u_ValueOffset"},
                    {2, "u_vLightPos"}, {2, "u_vLightPos2"},       {2, "u_vFlashPos"}};
    // A negative answer from shader_get_uniform counts as the uniform missing from the compiled
    // shader.
    for (const auto& u : uniforms)
        EXPECT_GE(game::Call(bi::shader_get_uniform, nullptr, nullptr, {u.shader, u.uniform}).Real(), 0)
            << u.shader << " " << u.uniform;
}

TEST_F(TextGameFilesTest, SpritesAndSoundsTheGameNamesAreThere)
{
    // At least 392 sprites means index 391 exists. At least 44 sounds means 43 is the highest of
    // the indices checked below.
    EXPECT_GE(Sprite_Count(), 392) << "sprite 391 is drawn by index";
    EXPECT_GE(Audio_GetAssetCount(), 44);
    for (int32_t sound : {0, 12, 28, 43})
        EXPECT_TRUE(Audio_Exists(sound)) << sound;
    // Sprite_FindByName answers with a negative index for a name the game lacks.
    for (const char* name : {"s_Player_idle", "s_Motoko_landrun", "s_Tallow_die", "s_ShapeKong", "s_LevelButton2",
                             "s_LevelButtonDownTicked6", "dark_bg6", "s_vantish6", "s_vantish_kr3", "s_vantish_jp1",
                             "s_quorblers", "s_quorblers_tw", "s_Toasted6"})
        EXPECT_GE(Sprite_FindByName(name), 0) << name;
}

}  // namespace
}  // namespace text_game_files_test
