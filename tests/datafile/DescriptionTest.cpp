// The JSON description: what a well-formed one gives, and the path and
// message of every kind of fault.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/Description.h"
#include "tools/datafile/EventNames.h"

using datafile::DataFileDesc;
using datafile::Description_Parse;

namespace {

// Every section names its targets by text, and parsing turns each name into an index: rooms, code
// entries, objects, event types and sub-events. The room order lists rm_menu first although
// rm_level is room 0.
const char* const kGame = R"({
  "header": {"game_name": "Demo", "window_width": 800, "info_flags": "0x1000",
             "room_order": ["rm_menu", "rm_level"]},
  "options": {"layout": "words", "scale": 0, "show_cursor": false,
              "constants": [{"name": "VersionMajor", "value": "2"}]},
  "languages": {"entries": ["hi"], "languages": [{"name": "English", "region": "en", "texts": [null]}]},
  "code": ["kwl_Script_init", {"name": "kwl_Script_move", "locals": 2, "arguments": 1},
           "kwl_Object_o_player_Step_1", "kwl_Object_o_player_Collision_o_wall",
           "kwl_Room_rm_level_Create", "kwl_GlobalScript_0"],
  "scripts": [{"name": "init", "code": "kwl_Script_init"}, null,
              {"name": "move", "code": "kwl_Script_move"}],
  "global_scripts": ["kwl_GlobalScript_0"],
  "backgrounds": [null, {"name": "ts_two", "width": 2, "height": 1, "pixels": ["0xFF0000", 255],
                         "tile_width": 1, "tile_height": 1, "columns": 2, "frames_per_tile": 2,
                         "tile_count": 1, "frame_time": 5000000000, "tile_ids": [0, 1]}],
  "objects": [
    {"name": "o_wall", "solid": true},
    {"name": "o_player", "parent": "o_wall", "depth": -5, "sprite": 3,
     "events": [{"type": "step", "sub": "begin", "code": "kwl_Object_o_player_Step_1"},
                {"type": "collision", "sub": "o_wall", "code": "kwl_Object_o_player_Collision_o_wall"},
                {"type": 7, "sub": 12, "code": "kwl_Script_move"}]}
  ],
  "rooms": [
    {"name": "rm_level", "creation_code": "kwl_Room_rm_level_Create", "clear_display": false,
     "views": [{"enabled": 1, "follow": "o_player"}],
     "instances": [{"object": "o_player", "x": 5, "y": 6, "alpha": 0.5, "colour": "0xFF0000"},
                   {"object": "o_wall", "id": 100050},
                   {"object": "o_wall"}]},
    {"name": "rm_menu"}
  ],
  "variables": {"global_count": 1, "entries": [{"name": "score", "scope": "global", "id": 0}]},
  "functions": ["show_debug_message"],
  "code_locals": [{"code": "kwl_Script_move", "locals": ["a", "b"]}]
})";

}  // namespace

TEST(DataFileDescription, WellFormedDescriptionFillsTheStructs)
{
    DataFileDesc desc;
    std::string error;
    ASSERT_TRUE(Description_Parse(kGame, desc, error)) << error;

    EXPECT_EQ(desc.header.gameName, "Demo");
    EXPECT_EQ(desc.header.windowWidth, 800u);
    EXPECT_EQ(desc.header.infoFlags, 0x1000u);
    // "rm_menu" is room 1 and "rm_level" room 0, so the order becomes {1, 0}.
    EXPECT_EQ(desc.header.roomOrder, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(desc.header.bytecodeVersion, 17) << "defaults stay";

    // "words" clears the flagged layout, and a false boolean becomes 0.
    EXPECT_FALSE(desc.options.flaggedLayout);
    EXPECT_EQ(desc.options.scale, 0u);
    EXPECT_EQ(desc.options.showCursor, 0u);
    ASSERT_EQ(desc.options.constants.size(), 1u);
    EXPECT_EQ(desc.options.constants[0].second, "2");
    ASSERT_EQ(desc.languages.languages.size(), 1u);
    // A null text in a language's list is kept as an absent value, not as an empty string.
    EXPECT_FALSE(desc.languages.languages[0].texts.at(0).has_value());

    ASSERT_EQ(desc.code.size(), 6u);
    EXPECT_EQ(desc.code[1].locals, 2);
    EXPECT_EQ(desc.code[1].argumentWord, 1);
    ASSERT_EQ(desc.scripts.size(), 3u);
    EXPECT_FALSE(desc.scripts[1].has_value());
    // "move" names kwl_Script_move, the second code entry, so its index is 1. The global script
    // kwl_GlobalScript_0 is the sixth entry, index 5.
    EXPECT_EQ(desc.scripts[2]->codeIndex, 1u);
    EXPECT_EQ(desc.globalScripts, (std::vector<uint32_t>{5}));

    ASSERT_EQ(desc.backgrounds.size(), 2u);
    EXPECT_FALSE(desc.backgrounds[0].has_value());
    const auto& tiles = desc.backgrounds[1].value();
    EXPECT_EQ(tiles.pixels, (std::vector<uint32_t>{0xFF0000, 255}));
    EXPECT_EQ(tiles.framesPerTile, 2);
    EXPECT_EQ(tiles.frameTime, 5000000000u) << "past 32 bits";
    EXPECT_EQ(tiles.tileIds, (std::vector<uint32_t>{0, 1}));

    const auto& player = desc.objects.at(1).value();
    // The parent "o_wall" resolves to object 0, and "solid": true is stored as 1.
    EXPECT_EQ(player.parent, 0);
    EXPECT_EQ(player.depth, -5);
    EXPECT_EQ(desc.objects[0]->solid, 1u);
    ASSERT_EQ(player.events.size(), 3u);
    // "step"/"begin" gives type 3, sub 1. A collision's sub-number is the other object's index,
    // here o_wall, 0. Numeric type 7 and sub 12 pass through unchanged, with kwl_Script_move as
    // code 1.
    const uint32_t events[][3] = {{3, 1, 2}, {4, 0, 3}, {7, 12, 1}};  // type, sub-number, code
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(player.events[i].type, events[i][0]) << i;
        EXPECT_EQ(static_cast<uint32_t>(player.events[i].subNumber), events[i][1]) << i;
        EXPECT_EQ(player.events[i].codeIndex, events[i][2]) << i;
    }

    const auto& level = desc.rooms.at(0).value();
    // Creation code kwl_Room_rm_level_Create is entry 4. A false "clear_display" sets the inverted
    // flag. The view follows o_player, object 1.
    EXPECT_EQ(level.creationCode, 4);
    EXPECT_EQ(level.noClearDisplay, 1u);
    EXPECT_EQ(level.views.at(0).follow, 1);
    ASSERT_EQ(level.instances.size(), 3u);
    EXPECT_EQ(level.instances[0].colour, 0x80FF0000u) << "alpha 0.5 x 255 rounds to 0x80";
    // Ids a description leaves out count up after the highest one so far.
    EXPECT_EQ(level.instances[0].id, 100001);
    EXPECT_EQ(level.instances[1].id, 100050);
    EXPECT_EQ(level.instances[2].id, 100051);
    // With no last_instance_id given, the header takes the highest id handed out in the rooms.
    EXPECT_EQ(desc.header.lastInstanceId, 100051u);

    // The scope "global" is stored as -5.
    EXPECT_EQ(desc.variables.at(0).scope, -5);
    EXPECT_EQ(desc.functions.at(0).name, "show_debug_message");
    EXPECT_EQ(desc.codeLocals.at(0).codeName, "kwl_Script_move");
}

TEST(DataFileDescription, FaultsNameTheBadField)
{
    struct Case {
        const char* json;
        const char* error;
    };
    // Each fault names its place as a path of field names and bracketed indexes, and JSON syntax
    // faults name a line instead. Several expected texts stop early, for example
    // "objects[0].depth: expected", so only that prefix is fixed. Depth 3000000000 is refused
    // because it lies outside the signed 32-bit range.
    const Case cases[] = {
        {R"({"objcts": []})", "objcts: unknown field"},
        {R"([1, 2])", "(top level): expected an object"},
        {"{\n\"objects\": [\n{\"name\": }", "line 3: not valid JSON"},
        {R"({} {})", "line 1: text after the end of the description"},
        {R"({"objects": [{"name": "a", "depth": "deep"}]})", "objects[0].depth: expected a whole number"},
        {R"({"objects": [{"name": "a", "depth": 3000000000}]})", "objects[0].depth: expected a whole number"},
        {R"({"objects": [{"name": "a", "depth": 99999999999999999999999}]})", "objects[0].depth: expected"},
        {R"({"objects": [{"depth": 1}]})", "objects[0].name: missing"},
        {R"({"objects": [{"name": "a"}, {"name": "a"}]})", "objects[1]: duplicate object name \"a\""},
        {R"({"objects": [{"name": "a", "parent": "b"}]})", "objects[0].parent: no object named \"b\""},
        {R"({"objects": [{"name": "a", "events": [{"type": "step", "code": "k"}]}]})",
         "objects[0].events[0].code: no code entry named \"k\""},
        {R"({"code": ["k"], "objects": [{"name": "a", "events": [{"type": "stepp", "code": "k"}]}]})",
         "objects[0].events[0].type: unknown event type \"stepp\""},
        {R"({"code": ["k"], "objects": [{"name": "a", "events": [{"type": "step", "sub": "middle", "code": "k"}]}]})",
         "objects[0].events[0].sub: unknown sub-event \"middle\""},
        {R"({"code": ["k"], "objects": [{"name": "a", "events": [{"type": "collision", "code": "k"}]}]})",
         "objects[0].events[0].sub: a collision event names the other object"},
        {R"({"code": ["k", "k"]})", "code[1]: duplicate code entry name \"k\""},
        {R"({"header": {"bytecode_version": 300}})", "header.bytecode_version: expected a whole number from 0 to 255"},
        {R"({"header": {"room_order": ["rm_x"]}})", "header.room_order[0]: no room named \"rm_x\""},
        {R"({"header": {"game_name": "a\u0000b"}})", "header.game_name: text contains a zero character"},
        {R"({"header": {"info_flags": "0xZZ"}})", "header.info_flags: expected a number or hexadecimal"},
        {R"({"header": {"game_speed": "fast"}})", "header.game_speed: expected a number"},
        {R"({"header": {"game_speed": 1e300}})", "header.game_speed: out of single-precision range"},
        {R"({"options": {"layout": "bits"}})", "options.layout: expected \"flagged\" or \"words\""},
        {R"({"options": {"scael": 1}})", "options.scael: unknown field"},
        {R"({"languages": {"entries": ["a"], "languages": [{"name": "x", "texts": ["1", "2"]}]}})",
         "languages.languages[0].texts: more texts than entries (1)"},
        {R"({"objects": [{"name": "o"}], "rooms": [{"name": "r", "instances": [{"object": "o", "alpha": 2}]}]})",
         "rooms[0].instances[0].alpha: expected a number from 0 to 1"},
        {R"({"objects": [{"name": "o"}], "rooms": [{"name": "r", "instances": [{"object": "o", "colour": "0x1000000"}]}]})",
         "rooms[0].instances[0].colour: expected a blend colour up to 0xFFFFFF"},
        {R"({"objects": [{"name": "o"}], "rooms": [{"name": "r", "instances": [{"object": "o", "id": 100005}, {"object": "o", "id": 100005}]}]})",
         "rooms[0].instances[1].id: instance id 100005 is used twice"},
        {R"({"header": {"last_instance_id": 100000}, "objects": [{"name": "o"}], "rooms": [{"name": "r", "instances": [{"object": "o"}]}]})",
         "header.last_instance_id: below id 100001 used in the rooms"},
        {R"({"objects": [{"name": "o", "visible": 2}]})", "objects[0].visible: expected true, false, 0 or 1"},
        {R"({"objects": [{"name": "o", "physics": {"points": [[1]]}}]})", "objects[0].physics.points[0]: expected a point"},
        {R"({"variables": {"entries": [{"name": "v", "scope": "everywhere"}]}})",
         "variables.entries[0].scope: expected \"instance\""},
        {R"({"scripts": [{"name": "s"}]})", "scripts[0].code: missing"},
        {R"({"global_scripts": [null]})", "global_scripts[0]: expected a code entry name"},
        {R"({"rooms": "none"})", "rooms: expected an array"},
        {R"({"backgrounds": [{"name": "b", "width": 2, "height": 1, "pixels": [1]}]})",
         "backgrounds[0].pixels: fewer pixels than width x height"},
        {R"({"backgrounds": [{"name": "b", "width": 1, "height": 1, "pixels": [1, 2]}]})",
         "backgrounds[0].pixels[1]: more pixels than width x height"},
        {R"({"backgrounds": [{"name": "b", "width": 0, "height": 1}]})", "backgrounds[0].width: expected"},
    };
    for (const Case& c : cases) {
        DataFileDesc desc;
        std::string error;
        EXPECT_FALSE(Description_Parse(c.json, desc, error)) << c.json;
        // rfind at position 0 returns 0 only when the error begins with the expected text, which
        // makes this a prefix check.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nfor: " << c.json;
    }
}

TEST(DataFileDescription, EventSubNumberNames)
{
    struct Case {
        const char* type;
        const char* name;
        int32_t expected;  // -1: not a name of that type
    };
    // An expected value of -1 means the sub-event lookup must fail. User events 0 to 15 map to 10
    // to 25, with "user01" and "user16" refused. Key events use the upper-case character code, so
    // "A" is 65 and "a" is refused. "create" takes no named sub "begin".
    const Case cases[] = {
        {"step", "end", 2},          {"draw", "gui", 64},          {"draw", "gui_end", 75},
        {"other", "user0", 10},      {"other", "user15", 25},      {"other", "user16", -1},
        {"other", "user01", -1},     {"other", "user", -1},        {"other", "outside_view7", 47},
        {"other", "dialog", 63},     {"alarm", "alarm11", 11},     {"alarm", "alarm12", -1},
        {"keypress", "A", 65},       {"keyboard", "7", 55},        {"keyrelease", "space", 32},
        {"keypress", "a", -1},       {"mouse", "wheel_down", 61},  {"mouse", "global_left_released", 56},
        {"gesture", "global_rotate_end", 76}, {"create", "begin", -1},
    };
    for (const Case& c : cases) {
        uint32_t type = 99;
        ASSERT_TRUE(datafile::Event_FindType(c.type, type)) << c.type;
        int32_t sub = -1;
        const bool found = datafile::Event_FindSubNumber(type, c.name, sub);
        EXPECT_EQ(found, c.expected >= 0) << c.type << " " << c.name;
        if (found) {
            EXPECT_EQ(sub, c.expected) << c.type << " " << c.name;
        }
    }
}

// Damaged descriptions (bytes changed, removed or cut off) must be refused
// or read, never crash; what is read must also build.
TEST(DataFileDescription, DamagedDescriptionsNeverCrash)
{
    // The fixed seed makes every run produce the same 3000 damaged texts.
    std::mt19937 random(12345);
    const std::string original = kGame;
    // The list's characters are taken literally, and sizeof less one leaves out the terminating
    // zero. Bytes 0x01 and 0xFF test control characters and invalid UTF-8.
    const char replacements[] = "{}[]\",:0-9.e\\ nulltrue\x01\xff";
    for (int round = 0; round < 3000; ++round) {
        std::string text = original;
        const int edits = 1 + static_cast<int>(random() % 4);
        // Each round makes one to four edits: replacing a character, erasing 1 to 8 bytes, or
        // cutting the text at a random point. The empty check keeps `random() % text.size()` from
        // dividing by zero after a cut to nothing.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text[at] = replacements[random() % (sizeof replacements - 1)]; break;
            case 1: text.erase(at, 1 + random() % 8); break;
            default: text.resize(at); break;
            }
        }
        DataFileDesc desc;
        std::string error;
        // A text the parser accepts must also pass DataFile_Build without throwing. A refused text
        // must come with a message.
        if (Description_Parse(text, desc, error)) {
            try {
                datafile::DataFile_Build(desc);
            } catch (const std::exception& ex) {
                ADD_FAILURE() << "a description that reads must build: " << ex.what() << "\n" << text;
            }
        } else {
            EXPECT_FALSE(error.empty()) << text;
        }
    }
}
