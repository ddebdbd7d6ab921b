// Maps saved bound to the machine, through the real runner: a map saved to
// a file or a buffer comes back as a new map with the same entries on the
// same machine; a changed tag, another machine's form (here: another
// game's identity), a short file or a buffer read from the wrong place give
// no map (-1) and no message.

#include <gmock/gmock.h>

#include "functions/SaveAreaRunner.h"

namespace secure_map_runner {

using ::testing::HasSubstr;
using ::testing::Not;

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;
using save_area_runner::Labeled;
using save_area_runner::LineAfter;
using save_area_runner::RoomCodeGame;
using save_area_runner::SaveArea;

const std::string kMap = "push.v global.m\n";
const std::string kLoaded = "push.v global.l\n";
const std::string kBuffer = "push.v global.b\n";

// m = {"name": "Ada", "score": 42, "nested": [1, 2]}.
std::string MakeMap()
{
    return Call("ds_map_create", {}) + "pop.v.v global.m\n" +
           Call("ds_map_add", {kMap, Str("name"), Str("Ada")}) + "popz.v\n" +
           Call("ds_map_add", {kMap, Str("score"), Num(42)}) + "popz.v\n" + Call("ds_list_create", {}) +
           "pop.v.v global.list\n" + Call("ds_list_add", {"push.v global.list\n", Num(1), Num(2)}) + "popz.v\n" +
           Call("ds_map_add_list", {kMap, Str("nested"), "push.v global.list\n"}) + "popz.v\n";
}

// Prints the loaded map l: whether it is a new map, its size and entries.
std::string PrintLoaded(const std::string& label)
{
    return Labeled(label, kLoaded) +
           Labeled(label + " new", kLoaded + kMap + "set.v.v ne\nconv.b.v\n") +
           Labeled(label + " size", Call("ds_map_size", {kLoaded})) +
           Labeled(label + " name", Call("ds_map_find_value", {kLoaded, Str("name")})) +
           Labeled(label + " score", Call("ds_map_find_value", {kLoaded, Str("score")})) +
           Labeled(label + " nested", Call("ds_list_find_value",
                                           {Call("ds_map_find_value", {kLoaded, Str("nested")}), Num(1)}));
}

void ExpectLoaded(const std::string& output, const std::string& label)
{
    EXPECT_THAT(LineAfter(output, label), Not("-1")) << output;
    EXPECT_EQ(LineAfter(output, label + " new"), "1") << output;
    EXPECT_EQ(LineAfter(output, label + " size"), "3") << output;
    EXPECT_EQ(LineAfter(output, label + " name"), "Ada") << output;
    EXPECT_EQ(LineAfter(output, label + " score"), "42") << output;
    EXPECT_EQ(LineAfter(output, label + " nested"), "2") << output;
}

TEST(SecureMapRunner, AMapComesBackThroughAFileAndABufferOnTheSameMachine)
{
    const std::string code =
        MakeMap() + Labeled("saved", Call("ds_map_secure_save", {kMap, Str("secure.dat")})) +
        Call("ds_map_secure_load", {Str("secure.dat")}) + "pop.v.v global.l\n" + PrintLoaded("file") +
        // buffer_create(1, buffer_grow, 1)
        Call("buffer_create", {Num(1), Num(1), Num(1)}) + "pop.v.v global.b\n" +
        Labeled("written", Call("ds_map_secure_save_buffer", {kMap, kBuffer})) +
        Call("buffer_seek", {kBuffer, Num(0), Num(0)}) + "popz.v\n" +
        Call("ds_map_secure_load_buffer", {kBuffer}) + "pop.v.v global.l\n" + PrintLoaded("buffer") +
        // Read again from where the first read ended: nothing there.
        Labeled("again", Call("ds_map_secure_load_buffer", {kBuffer})) +
        Call("buffer_seek", {kBuffer, Num(0), Num(1)}) + "popz.v\n" +
        Labeled("from 1", Call("ds_map_secure_load_buffer", {kBuffer})) +
        Labeled("no buffer", Call("ds_map_secure_load_buffer", {Num(99)})) +
        Labeled("no file", Call("ds_map_secure_load", {Str("missing.dat")})) +
        // The buffer write's own report, which ends the game: last.
        Labeled("bad buffer", Call("ds_map_secure_save_buffer", {kMap, Num(99)}));
    SaveArea area;
    const auto result = area.Run(RoomCodeGame(code), "secure_round");
    const std::string& out = result.output;
    EXPECT_EQ(LineAfter(out, "saved"), "0") << out;
    EXPECT_EQ(LineAfter(out, "written"), "0") << out;
    ExpectLoaded(out, "file");
    ExpectLoaded(out, "buffer");
    EXPECT_EQ(LineAfter(out, "again"), "-1") << out;
    EXPECT_EQ(LineAfter(out, "from 1"), "-1") << out;
    EXPECT_THAT(out, HasSubstr("bad buffer\nERROR!!! :: ")) << out;
    EXPECT_THAT(out, HasSubstr("Illegal Buffer Index 99")) << out;
    EXPECT_EQ(LineAfter(out, "no buffer"), "-1") << out;
    EXPECT_EQ(LineAfter(out, "no file"), "-1") << out;
    // The file: 80 lower-case hex digits, then Base64 text.
    const std::vector<uint8_t> stored = area.Read("secure.dat");
    ASSERT_GT(stored.size(), 80u);
    for (size_t i = 0; i < 80; ++i)
        EXPECT_TRUE(std::isxdigit(stored[i]) && !std::isupper(stored[i])) << i;
}

struct StoredCase {
    const char* what;
    std::string project;  // the identity of the game that loads
    size_t changeAt;      // a byte changed before loading (past the end: none)
    size_t keep;          // bytes kept
};

TEST(SecureMapRunner, AChangedTagAnotherMachinesFormOrAShortFileGivesNoMap)
{
    const size_t whole = size_t(-1);
    const StoredCase cases[] = {
        {"unchanged", "game", whole, whole},
        {"first tag character", "game", 0, whole},
        {"last tag character", "game", 79, whole},
        {"another machine", "other", whole, whole},
        {"79 bytes", "game", whole, 79},
        {"tag only", "game", whole, 80},
    };
    for (const StoredCase& c : cases) {
        SaveArea area;
        const auto saved = area.Run(RoomCodeGame(MakeMap() + Call("ds_map_secure_save", {kMap, Str("s.dat")}) +
                                                 "popz.v\n"),
                                    "secure_save");
        ASSERT_EQ(saved.exitCode, 0) << saved.output;
        std::vector<uint8_t> stored = area.Read("s.dat");
        if (c.changeAt < stored.size())
            stored[c.changeAt] = stored[c.changeAt] == '0' ? '1' : '0';
        if (c.keep < stored.size())
            stored.resize(c.keep);
        area.Write("s.dat", stored);
        const auto loaded = area.Run(
            RoomCodeGame(Labeled("loaded", Call("ds_map_secure_load", {Str("s.dat")})), c.project), "secure_load");
        ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
        if (std::string(c.what) == "unchanged")
            EXPECT_NE(LineAfter(loaded.output, "loaded"), "-1") << loaded.output;
        else
            EXPECT_EQ(LineAfter(loaded.output, "loaded"), "-1") << c.what << "\n" << loaded.output;
        EXPECT_THAT(loaded.output, Not(HasSubstr("ERROR"))) << c.what << "\n" << loaded.output;
    }
}

TEST(SecureMapRunner, AMissingMapIsStoredAsAnEmptyObject)
{
    const std::string code = Call("ds_map_secure_save", {Num(1234), Str("none.dat")}) + "popz.v\n" +
                             Call("ds_map_secure_load", {Str("none.dat")}) + "pop.v.v global.l\n" +
                             Labeled("id", kLoaded) + Labeled("size", Call("ds_map_size", {kLoaded}));
    SaveArea area;
    const auto result = area.Run(RoomCodeGame(code), "secure_none");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(LineAfter(result.output, "id"), "-1") << result.output;
    EXPECT_EQ(LineAfter(result.output, "size"), "0") << result.output;
    // "{ }" and its zero byte in Base64, after the tag.
    const std::vector<uint8_t> stored = area.Read("none.dat");
    ASSERT_EQ(stored.size(), 88u);
    EXPECT_EQ(std::string(stored.begin() + 80, stored.end()), "eyB9AA==");
}

}  // namespace secure_map_runner
