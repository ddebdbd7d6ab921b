// The manifest generator (tools/gamegen/make_game.py) run as the build runs
// it: the routine table's order, built routines against placeholders,
// default sprites, and manifests it must refuse with a message that names
// the entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runner/functions/VariableBuiltInGroups.h"
#include "runner/object/VariableBuiltIn.h"
#include "tests/game/GameTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/Description.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct Generated {
    int exitCode = -1;
    std::string output;
};

class GameGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/runner-gamegen-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream file(dir_ / name, std::ios::binary);
        file << text;
    }

    std::string Read(const std::string& name) { return game_test::ReadText((dir_ / "out" / name).c_str()); }

    // `sources`: the source folders to scan for built-in references, each
    // quoted, as the build passes them.
    Generated Generate(const std::string& sources = "")
    {
        const std::string script = std::string(game_paths::SourceFolder()) + "/tools/gamegen/make_game.py";
        const std::string command = std::string("'") + GAME_PYTHON + "' '" + script + "' '" + (dir_ / "game.json").string() + "' '" +
                                    (dir_ / "out").string() + "' " + sources + " 2>&1";
        Generated result;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return result;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            result.output += buffer;
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    fs::path dir_;
};

// Two scripts (the second built), an object with three events ending in
// pre-create, a reserved object, one colliding with the first, a timeline
// of two moments, a room with creation code and an instance with its own,
// a room without, an extension script and a global script; three game
// variables, the middle slot reserved.
constexpr const char* kManifest = R"({
  "include": ["objects.json"],
  "scripts": [
    {"index": 0, "name": "first", "folder": "a"},
    {"index": 1, "name": "second", "folder": "b", "built": true}
  ],
  "timelines": [{"name": "tl_a", "moments": [{"time": 0, "folder": "c"}, {"time": 30, "folder": "c"}]}],
  "rooms": [
    {"index": 0, "name": "r_first", "creation_code": {"folder": "d"},
     "instances": [{"object": "o_plain"}, {"object": "o_plain", "creation_code": {"folder": "d"}}]},
    {"index": 1, "name": "r_second"}
  ],
  "extension_scripts": [{"name": "Ext_Init", "folder": "g"}],
  "extensions": [{"name": "ext", "files": [{"file": "e.ext", "init": "Ext_Init",
                                           "functions": [null, {"name": "f", "id": 3, "arguments": [1, 2]}]}]}],
  "global_scripts": [{"folder": "d"}],
  "variables": [{"slot": 0, "name": "mState"}, {"slot": 1, "name": "__reserved_variable_1", "reserved": true},
                {"slot": 2, "name": "default"}]
})";

constexpr const char* kObjects = R"({
  "objects": [
    {"index": 0, "name": "o_plain", "sprite": "s_unknown", "depth": -5, "events": [
      {"event": "Create_0", "folder": "e"},
      {"event": "Step_2", "folder": "e", "built": true},
      {"event": "PreCreate_0", "folder": "e"}
    ]},
    {"index": 1, "name": "__reserved_object_1", "reserved": true},
    {"index": 2, "name": "o_hitter", "parent": "o_plain", "events": [
      {"event": "Collision_o_plain", "folder": "f"}
    ]}
  ]
})";

TEST_F(GameGeneratorTest, TheTableListsScriptsEventsMomentsRoomsExtensionAndGlobalScriptsInThatOrder)
{
    Write("game.json", kManifest);
    Write("objects.json", kObjects);
    const Generated run = Generate();
    ASSERT_EQ(run.exitCode, 0) << run.output;

    datafile::DataFileDesc desc;
    std::string error;
    ASSERT_TRUE(datafile::Description_Parse(Read("description.json"), desc, error)) << error;
    std::vector<std::string> code;
    for (const datafile::CodeDesc& entry : desc.code)
        code.push_back(entry.name);
    EXPECT_THAT(code, ElementsAre("kwl_Script_first", "kwl_Script_second", "kwl_Object_o_plain_Create_0",
                                  "kwl_Object_o_plain_Step_2", "kwl_Object_o_plain_PreCreate_0",
                                  "kwl_Object_o_hitter_Collision_o_plain", "Timeline_tl_a_0", "Timeline_tl_a_1",
                                  "kwl_Room_r_first_Create", "kwl_RoomCC_r_first_1_Create", "Ext_Init",
                                  "kwl_GlobalScript_0"));
    // The data file points at the same entries.
    ASSERT_EQ(desc.objects.size(), 3u);
    ASSERT_EQ(desc.objects[0]->events.size(), 3u);
    EXPECT_EQ(desc.objects[0]->events[2].type, 14u);
    EXPECT_EQ(desc.objects[0]->events[2].codeIndex, 4u);
    EXPECT_EQ(desc.objects[0]->depth, -5);
    EXPECT_EQ(desc.objects[2]->parent, 0);
    EXPECT_EQ(desc.objects[2]->events[0].type, 4u);
    EXPECT_EQ(desc.objects[2]->events[0].subNumber, 0);
    EXPECT_TRUE(desc.objects[1].has_value());
    ASSERT_EQ(desc.timelines.size(), 1u);
    EXPECT_EQ(desc.timelines[0]->moments[1].time, 30);
    EXPECT_EQ(desc.timelines[0]->moments[1].codeIndex, 7u);
    EXPECT_EQ(desc.rooms[0]->creationCode, 8);
    EXPECT_EQ(desc.rooms[0]->instances[0].creationCode, -1);
    EXPECT_EQ(desc.rooms[0]->instances[1].creationCode, 9);
    EXPECT_EQ(desc.rooms[1]->creationCode, -1);
    EXPECT_EQ(desc.scripts[1]->codeIndex, 1u);
    // The extension's hook is a script after the numbered ones, named in
    // the extension record.
    ASSERT_EQ(desc.scripts.size(), 3u);
    EXPECT_EQ(desc.scripts[2]->name, "Ext_Init");
    EXPECT_EQ(desc.scripts[2]->codeIndex, 10u);
    ASSERT_EQ(desc.extensions.size(), 1u);
    const datafile::ExtensionFileDesc& file = *desc.extensions[0]->files.at(0);
    EXPECT_EQ(file.initName, "Ext_Init");
    EXPECT_FALSE(file.finalName.has_value());
    ASSERT_EQ(file.functions.size(), 2u);
    EXPECT_FALSE(file.functions[0].has_value());
    EXPECT_EQ(file.functions[1]->id, 3);
    EXPECT_THAT(file.functions[1]->argumentKinds, ElementsAre(1, 2));
    EXPECT_THAT(desc.globalScripts, ElementsAre(11u));
    EXPECT_THAT(desc.header.roomOrder, ElementsAre(0u, 1u));
    EXPECT_EQ(desc.globalVariableCount, 3u);

    // An object's sprite that content/ does not describe gets the default.
    ASSERT_EQ(desc.sprites.size(), 1u);
    EXPECT_EQ(desc.sprites[0]->name, "s_unknown");
    EXPECT_EQ(desc.objects[0]->sprite, 0);
    EXPECT_THAT(Read("defaults.txt"), HasSubstr("sprite s_unknown"));

    // Built routines are only declared; the rest are placeholders, listed
    // with their "folder" key.
    const std::string table = Read("game/GameTable.cpp");
    EXPECT_THAT(table, HasSubstr("RValue& kwl_Script_second(CInstance* self, CInstance* other, RValue& result, "
                                 "int argc, RValue** args);"));
    EXPECT_THAT(table, HasSubstr("void kwl_Object_o_plain_Step_2(CInstance* self, CInstance* other);"));
    EXPECT_THAT(table, HasSubstr("RValue& kwl_Script_first(CInstance*, CInstance*, RValue& result, int, RValue**) "
                                 "{ return game::Placeholder(result); }"));
    const std::string placeholders = Read("placeholders.txt");
    EXPECT_THAT(placeholders, HasSubstr("# 10 of 12 routines are placeholders"));
    EXPECT_THAT(placeholders, HasSubstr("kwl_Object_o_hitter_Collision_o_plain f\n"));
    EXPECT_EQ(placeholders.find("kwl_Script_second"), std::string::npos);
    // A variable named like a C++ keyword keeps its name for the link.
    EXPECT_THAT(table, HasSubstr("CodeVariableRef default_{\"default\", -1};"));
    // A reserved slot keeps its place in the link's list but gets no name
    // game code could use.
    EXPECT_THAT(table, HasSubstr("&gv::mState,\n    &reservedVariable1,\n    &gv::default_,\n    nullptr,"));
    const std::string header = Read("game/GameVariables.h");
    EXPECT_THAT(header, HasSubstr("extern CodeVariableRef default_;  // slot 2"));
    EXPECT_EQ(header.find("reserved"), std::string::npos);

    // Assets by name at their indexes: the extension script after the
    // numbered ones, the default sprite, no name for the reserved object.
    const std::string assets = Read("game/GameAssets.h");
    EXPECT_THAT(assets, HasSubstr("namespace obj {\ninline constexpr int32_t o_plain = 0;\n"
                                  "inline constexpr int32_t o_hitter = 2;\n}"));
    EXPECT_THAT(assets, HasSubstr("namespace scr {\ninline constexpr int32_t first = 0;\n"
                                  "inline constexpr int32_t second = 1;\ninline constexpr int32_t Ext_Init = 2;\n}"));
    EXPECT_THAT(assets, HasSubstr("namespace spr {\ninline constexpr int32_t s_unknown = 0;\n}"));
    EXPECT_THAT(assets, HasSubstr("namespace rm {\ninline constexpr int32_t r_first = 0;\n"
                                  "inline constexpr int32_t r_second = 1;\n}"));
    EXPECT_THAT(assets, HasSubstr("namespace tl {\ninline constexpr int32_t tl_a = 0;\n}"));
    EXPECT_THAT(assets, HasSubstr("namespace snd {\n}"));
    EXPECT_EQ(assets.find("reserved"), std::string::npos);
}

// Built-in references are declared in any number of files and compiled
// together, so the generator defines each name once: the game's in one file,
// those only the other folders declare in another. Only a declaration at the
// start of a line of a .cpp or .h counts (not the macro's own definition, a
// comment or a note).
TEST_F(GameGeneratorTest, EachDeclaredReferenceIsDefinedOnceTheGamesApartFromTheTests)
{
    fs::create_directories(dir_ / "game" / "sub");
    fs::create_directories(dir_ / "tests");
    Write("game/A.cpp", "GAME_BUILTIN(instance_exists)\nGAME_BUILTIN_VARIABLE(x)\n// GAME_BUILTIN(in_comment)\n");
    Write("game/sub/B.h", "  GAME_BUILTIN(instance_exists)\nGAME_BUILTIN( abs )\n#define GAME_BUILTIN(name) name\n");
    Write("game/notes.md", "GAME_BUILTIN(in_notes)\n");
    Write("tests/T.cpp", "GAME_BUILTIN(abs)\nGAME_BUILTIN(ds_map_size)\nGAME_BUILTIN_VARIABLE(x)\n"
                         "GAME_BUILTIN_VARIABLE(xstart)\n");
    Write("game.json", "{}");
    const Generated run = Generate("'" + (dir_ / "game").string() + "' '" + (dir_ / "tests").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto definitions = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("::game::"))
                lines.push_back(line);
        return lines;
    };
    EXPECT_THAT(definitions(Read("game/GameHandles.cpp")),
                ElementsAre("::game::Builtin abs{\"abs\"};", "::game::Builtin instance_exists{\"instance_exists\"};",
                            "::game::Variable x{\"x\"};"));
    EXPECT_THAT(definitions(Read("game/GameTestHandles.cpp")),
                ElementsAre("::game::Builtin ds_map_size{\"ds_map_size\"};", "::game::Variable xstart{\"xstart\"};"));
}

// The generator refuses built-in variable names from its own list; that
// list must be the runtime's table, name for name.
TEST_F(GameGeneratorTest, TheGeneratorsBuiltInVariableListIsTheRuntimesTable)
{
    if (Variable_BuiltIn_Count() == 0)
        Variable_BuiltIn_Init();
    std::set<std::string> runtime;
    for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i)
        runtime.insert(Variable_BuiltIn_GetName(i));
    std::istringstream list(game_test::ReadText(
        (std::string(game_paths::SourceFolder()) + "/tools/gamegen/builtin_variables.txt").c_str()));
    std::set<std::string> listed;
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#')
            listed.insert(line);
    EXPECT_EQ(listed, runtime);
}

TEST_F(GameGeneratorTest, FaultyManifestsAreRefusedWithTheEntryNamed)
{
    const struct {
        const char* what;
        const char* manifest;
        const char* message;
    } cases[] = {
        {"pre-create before another event",
         R"({"objects": [{"name": "o_a", "events": [{"event": "PreCreate_0"}, {"event": "Step_0"}]}]})",
         "objects[0] o_a.events[0]: the pre-create event comes last"},
        {"an index that is not the position",
         R"({"scripts": [{"index": 0, "name": "a"}, {"index": 3, "name": "b"}]})", "says index 3"},
        {"one routine twice",
         R"({"scripts": [{"name": "a"}, {"name": "a"}]})", "routine \"kwl_Script_a\" is listed twice"},
        {"a collision with no object",
         R"({"objects": [{"name": "o_a", "events": [{"event": "Collision_o_b"}]}]})", "which is no object"},
        {"an unknown event", R"({"objects": [{"name": "o_a", "events": [{"event": "Jump_0"}]}]})",
         "\"Jump_0\" is not an event"},
        {"a parent that is no object", R"({"objects": [{"name": "o_a", "parent": "o_z"}]})",
         "parent \"o_z\" is no object"},
        {"a variable off its slot", R"({"variables": [{"slot": 1, "name": "a"}]})", "says slot 1"},
        {"a built-in variable", R"({"variables": [{"name": "mState"}, {"name": "depth"}]})",
         "variables[1]: \"depth\" is a built-in variable, not a game variable"},
        {"an extension hook that is no extension script",
         R"({"extension_scripts": [{"name": "Ext_Init"}], "extensions": [{"files": [{"final": "Ext_End"}]}]})",
         "extensions[0].files[0]: the final hook \"Ext_End\" is no extension script"},
        {"a missing include", R"({"include": ["absent.json"]})", "cannot read included file absent.json"},
        {"a key given by two files", R"({"include": ["more.json"], "rooms": []})", "\"rooms\" is given already"},
        {"text that is not JSON", R"({"scripts": [)", "not valid JSON"},
        {"an asset name that is no identifier", R"({"rooms": [{"name": "r 1"}]})",
         "rooms[0]: \"r 1\" is not an identifier"},
        {"two assets of one kind sharing a name", R"({"timelines": [{"name": "tl_a"}, {"name": "tl_a"}]})",
         "timelines: two entries share a name"},
    };
    Write("more.json", R"({"rooms": []})");
    for (const auto& c : cases) {
        Write("game.json", c.manifest);
        const Generated run = Generate();
        EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr("make_game: ")) << c.what;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.what;
    }
}

}  // namespace

namespace {

// A caption may name its words by text key: the English text table beside
// the manifest gives them (a list of keys, one text a frame; a line break
// written as \n in the table); a key the table lacks, or a key with a text
// beside it, is refused.
TEST_F(GameGeneratorTest, CaptionKeysTakeTheirWordsFromTheEnglishTextTable)
{
    fs::create_directories(dir_ / "lang");
    Write("lang/en.txt", "continue=CONTINUE?\nhall=HALL\\nOF FAME\nunlock=UNLOCK \n");
    Write("game.json", R"({"sprites": [
        {"name": "s_a", "caption": {"key": "continue", "colour": "0xFFFFFF"}},
        {"name": "s_b", "caption": {"key": ["hall", "unlock"]}},
        {"name": "s_c", "caption": "PLAIN"}]})");
    const Generated run = Generate();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    datafile::DataFileDesc desc;
    std::string error;
    ASSERT_TRUE(datafile::Description_Parse(Read("description.json"), desc, error)) << error;
    ASSERT_EQ(desc.sprites.size(), 3u);
    EXPECT_THAT(desc.sprites[0]->caption->texts, ElementsAre("CONTINUE?"));
    EXPECT_EQ(desc.sprites[0]->caption->colour, 0xFFFFFFu);
    EXPECT_THAT(desc.sprites[1]->caption->texts, ElementsAre("HALL\nOF FAME", "UNLOCK"));
    EXPECT_THAT(desc.sprites[2]->caption->texts, ElementsAre("PLAIN"));

    const struct {
        const char* caption;
        const char* message;
    } faults[] = {
        {R"({"key": "absent"})", "sprites[0].caption: text key \"absent\" is not in the English text table"},
        {R"({"key": "unlock", "text": "X"})", "a caption takes \"key\" or \"text\", not both"},
    };
    for (const auto& f : faults) {
        Write("game.json", std::string(R"({"sprites": [{"name": "s_a", "caption": )") + f.caption + "}]}");
        const Generated bad = Generate();
        EXPECT_EQ(bad.exitCode, 1) << f.caption;
        EXPECT_THAT(bad.output, HasSubstr(f.message)) << bad.output;
    }
}

}  // namespace
