// The generated asset names (game/GameAssets.h) against the data file the
// same build made: every name the header gives is, in the loaded file, the
// name of the asset at that index, so the generator and the file cannot
// drift apart.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "common/CallBuiltin.h"
#include "game/GameAssets.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/GamePaths.h"

namespace {

using game_test::GameRunTest;

// The name the loaded file gives the asset of that kind and index, asked
// through the kind's own `<kind>_get_name` built-in.
std::string NameOf(const std::string& getter, int32_t index)
{
    RValue result = CallBuiltin(getter.c_str(), {NumberArg(index)});
    const char* text = Value_GetCString(&result);
    std::string name = text != nullptr ? text : "<no text>";
    Value_Release(&result);
    return name;
}

// The getter of each namespace of the header.
const std::map<std::string, std::string> kGetters = {
    {"obj", "object_get_name"}, {"scr", "script_get_name"}, {"spr", "sprite_get_name"},
    {"rm", "room_get_name"},    {"snd", "sound_get_name"},  {"fnt", "font_get_name"},
    {"shd", "shader_get_name"}, {"tl", "timeline_get_name"},
};

std::string GeneratedHeader()
{
    std::string path = GAME_DESCRIPTION_FILE;
    path = path.substr(0, path.rfind('/')) + "/game/GameAssets.h";
    return game_test::ReadText(path.c_str());
}

TEST_F(GameRunTest, EveryGeneratedAssetNameIsTheLoadedFilesNameAtItsIndex)
{
    StartGame();
    std::istringstream header(GeneratedHeader());
    const std::string opening = "namespace ", entry = "inline constexpr int32_t ";
    std::map<std::string, int> counted;
    std::string kind;
    for (std::string line; std::getline(header, line);) {
        if (line.rfind(opening, 0) == 0) {
            kind = line.substr(opening.size(), line.find(' ', opening.size()) - opening.size());
            ASSERT_TRUE(kGetters.count(kind)) << kind;
        } else if (line.rfind(entry, 0) == 0) {
            ASSERT_FALSE(kind.empty()) << line;
            const size_t equals = line.find(" = ");
            ASSERT_NE(equals, std::string::npos) << line;
            const std::string declared = line.substr(entry.size(), equals - entry.size());
            const std::string loaded = NameOf(kGetters.at(kind), std::stoi(line.substr(equals + 3)));
            // A name that is a C++ keyword carries a trailing '_' in the header.
            EXPECT_TRUE(loaded == declared || loaded + "_" == declared) << kind << "::" << declared << " is " << loaded;
            ++counted[kind];
        }
    }
    // Every kind is there, with the lengths of the game's lists less their
    // reserved entries.
    EXPECT_EQ(counted["obj"], 282 - 12);
    EXPECT_EQ(counted["scr"], 546 - 4);
    EXPECT_EQ(counted["rm"], 16 - 1);
    for (const auto& [space, getter] : kGetters)
        EXPECT_GT(counted[space], 0) << space;
}

// The compiled constants, as game code uses them, agree with the loaded
// file, and with the numbers the game's code was written against.
TEST_F(GameRunTest, TheCompiledAssetNamesAnswerTheLoadedIndexes)
{
    StartGame();
    const struct {
        const char* getter;
        int32_t index;
        const char* name;
        int32_t expected;
    } rows[] = {
        {"object_get_name", obj::o_DelayObj, "o_DelayObj", 0},
        {"object_get_name", obj::o_Player, "o_Player", 67},
        {"object_get_name", obj::o_TextManager, "o_TextManager", 137},
        {"object_get_name", obj::o_IntroSideGradient, "o_IntroSideGradient", 281},
        {"script_get_name", scr::play_audio, "play_audio", 468},
        {"script_get_name", scr::instance_create, "instance_create", 503},
        {"script_get_name", scr::TKLN_Ext_Final, "TKLN_Ext_Final", 545},
        {"room_get_name", rm::game, "game", 11},
        {"room_get_name", rm::temp, "temp", 15},
        {"font_get_name", fnt::fnt_latin, "fnt_latin", 2},
        {"font_get_name", fnt::fnt_kr, "fnt_kr", 7},
        {"sprite_get_name", spr::spr_000, "spr_000", 0},
        {"sound_get_name", snd::mus_12, "mus_12", 12},
        {"shader_get_name", shd::sh_light, "sh_light", 2},
        {"timeline_get_name", tl::tl_intro, "tl_intro", 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.index, row.expected) << row.name;
        EXPECT_EQ(NameOf(row.getter, row.index), row.name);
    }
}

}  // namespace
