// The online-service built-ins through the real runner, as the desktop
// answers them without any service: fixed answers, the argument checks of
// the post, cloud, advertising and analytics built-ins with their messages,
// and the achievement cache file, which a run reads from the save area and
// leaves holding its whole records, never stopping at a damaged one.

#include <gmock/gmock.h>

#include "functions/SaveAreaRunner.h"

namespace service_runner {

using ::testing::HasSubstr;
using ::testing::Not;

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;
using save_area_runner::Labeled;
using save_area_runner::RoomCodeGame;
using save_area_runner::SaveArea;
using save_area_runner::Section;

// One case: the byte code of a call, its answer as printed, and a message its section must
// contain.
struct ServiceCase {
    std::string call;
    const char* answer;  // as string() prints it; "id" for the request id
    const char* line;    // a message the call must print; null: no error
};

TEST(ServiceRunner, ServicesAnswerAsTheDesktopDoesAndCheckTheirArguments)
{
    const std::string s = Str("s");
    const ServiceCase cases[] = {
        {Call("achievement_available", {}), "0", nullptr},
        {Call("Vexa_AchievementsAvailable", {}), "0", nullptr},
        {Call("achievement_login_status", {}), "0", nullptr},
        {Call("achievement_post", {Str("ach"), Num(50)}), "0", nullptr},
        {Call("achievement_post_score", {Str("board"), Num(12)}), "0", nullptr},
        {Call("achievement_post", {Str("ach"), Str("50")}), "0", "Illegal argument type"},
        {Call("achievement_increment", {Num(1), Num(2)}), "0", "Illegal argument type"},
        {Call("achievement_post", {Str("ach")}), "0", "Illegal argument count"},
        {Call("achievement_event", {s}), "0", "Calling F_Vexa_AchievementEvent"},
        {Call("achievement_show_achievements", {}), "undefined", nullptr},
        {Call("achievement_show_leaderboards", {}), "undefined", nullptr},
        {Call("achievement_load_leaderboard", {s, Num(1), Num(2), Num(3)}), "0", nullptr},
        {Call("achievement_send_challenge", {s, s, Num(1), Num(2), s}), "0", nullptr},
        {Call("openfeint_accept_challenge", {}), "", nullptr},
        {Call("achievement_map_leaderboard", {s, s}), "undefined", nullptr},
        {Call("cloud_string_save", {Num(5), Str("description")}), "id", nullptr},
        {Call("cloud_string_save", {Num(5), Num(6)}), "0", "Illegal argument type"},
        {Call("cloud_string_save", {s}), "0", "Illegal argument count"},
        {Call("cloud_synchronise", {}), "id", nullptr},
        {Call("cloud_file_save", {Str("cloud.txt"), s}), "id", nullptr},
        {Call("cloud_file_save", {Str("nowhere.txt"), s}), "0", "ERROR!!! :: Failed to open file: nowhere.txt\n"},
        {Call("ads_disable", {Num(5)}), "undefined", "Illegal advertising slot number"},
        {Call("ads_disable", {Num(4)}), "undefined", nullptr},
        {Call("Vexa_DisableAds", {}), "undefined", nullptr},
        {Call("ads_get_display_width", {Num(4)}), "0", nullptr},
        {Call("ads_get_display_height", {Num(-1)}), "0", "Illegal advertising slot number"},
        {Call("ads_move", {Num(1), Num(2), Num(9)}), "undefined", "Illegal advertising slot number"},
        {Call("ads_interstitial_available", {}), "0", nullptr},
        {Call("analytics_event_ext", {Str("ev"), Str("k"), Num(1), Str("trailing")}), "undefined", nullptr},
        {Call("analytics_event_ext", {Str("ev"), Num(1), Str("k")}), "undefined",
         "malformed analytics parameter must be string, number pair"},
        {Call("analytics_event", {Str("ev")}), "undefined", nullptr},
    };
    // Each call is wrapped in string() after its own "call i" label, so Section can cut the output
    // into one piece per case.
    std::string code;
    for (size_t i = 0; i < std::size(cases); ++i)
        code += Labeled("call " + std::to_string(i), Call("string", {cases[i].call}));
    SaveArea area;
    // cloud.txt exists in the save folder so cloud_file_save of it succeeds, while nowhere.txt is
    // absent and gives the failure message.
    std::ofstream(area.Path("cloud.txt")) << "cloud data";
    // The closing "call end" label bounds the last case's section, and its presence shows the run
    // went past every error.
    const auto result = area.Run(RoomCodeGame(code + Print(Str("call end"))), "services");
    // Errors are not fatal: the game goes on (and its run ends with the
    // failure code of a run that met errors).
    ASSERT_THAT(result.output, HasSubstr("call end\n")) << result.output;
    // No request was made: every cloud call answers the same next id (0
    // before any request).
    std::string id;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ServiceCase& c = cases[i];
        const std::string section = Section(result.output, "call " + std::to_string(i));
        // The answer is the section's last line. Searching back from size - 2 skips the trailing
        // newline: for "call 3\n0\n" (size 9) the search finds index 6, and substr(7, 1) gives
        // "0".
        const size_t last = section.rfind('\n', section.size() - 2);
        const std::string answer = last == std::string::npos ? "" : section.substr(last + 1, section.size() - last - 2);
        // The first case that expects an id fixes the value, and every later one must print the
        // same.
        if (std::string(c.answer) == "id") {
            if (id.empty())
                id = answer;
            EXPECT_EQ(answer, id) << i << "\n" << section;
        } else {
            EXPECT_EQ(answer, c.answer) << i << "\n" << section;
        }
        // A case with no expected message must print nothing containing "ERROR".
        if (c.line != nullptr)
            EXPECT_THAT(section, HasSubstr(c.line)) << i << "\n" << section;
        else
            EXPECT_THAT(section, Not(HasSubstr("ERROR"))) << i << "\n" << section;
    }
}

// The cache file's name inside the game's save folder.
constexpr const char* kCacheFile = "playerachievementcache.dat";

// A record is a 4-byte little-endian kind, the name's bytes, a zero byte, then a 4-byte
// little-endian value.
std::vector<uint8_t> Record(uint32_t kind, const std::string& name, uint32_t value)
{
    std::vector<uint8_t> bytes = {uint8_t(kind), uint8_t(kind >> 8), uint8_t(kind >> 16), uint8_t(kind >> 24)};
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(value >> shift));
    return bytes;
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct CacheCase {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<uint8_t> after;
};

TEST(ServiceRunner, TheAchievementCacheFileKeepsItsWholeRecords)
{
    const std::vector<uint8_t> progress = Record(1, "a", 0x3F800000u);
    // Kind 1 gives 01 00 00 00, "a" gives 0x61 then 0, and 0x3F800000 gives 00 00 80 3F.
    ASSERT_EQ(progress, (std::vector<uint8_t>{0x01, 0, 0, 0, 0x61, 0, 0, 0, 0x80, 0x3F}));
    const std::vector<uint8_t> two = Join({progress, Record(2, "board", 1234)});
    std::vector<uint8_t> many;
    std::vector<uint8_t> firstKept;
    // Builds 3000 records but expects only the first 2049 to remain in the file after the run.
    for (int i = 0; i < 3000; ++i) {
        const std::vector<uint8_t> record = Record(3, "s" + std::to_string(i), uint32_t(i));
        many.insert(many.end(), record.begin(), record.end());
        if (i < 2049)
            firstKept.insert(firstKept.end(), record.begin(), record.end());
    }
    // A cut-off final record is removed and the rest kept; an unknown kind survives. Two bytes
    // hold no whole record, and that file is left exactly as written.
    const CacheCase cases[] = {
        {"one progress record", progress, progress},
        {"two records", two, two},
        {"a short final record is dropped", Join({two, {0x01, 0, 0}}), two},
        {"a name without its end is dropped", Join({two, {0x02, 0, 0, 0, 'x', 'y'}}), two},
        {"a value cut short is dropped", Join({two, {0x02, 0, 0, 0, 'x', 0, 1, 2}}), two},
        {"an unknown kind is kept", Record(77, "odd", 5), Record(77, "odd", 5)},
        {"no whole record leaves the file", {0xFF, 0xFF}, {0xFF, 0xFF}},
        {"at most 2,049 records", many, firstKept},
    };
    for (const CacheCase& c : cases) {
        SaveArea area;
        // The file is placed before the run, in the folder SaveArea created, so the runner reads
        // it at start-up and rewrites it.
        area.Write(kCacheFile, c.file);
        // The room code only prints "ran", so any change to the file comes from the cache alone.
        const auto result = area.Run(RoomCodeGame(Print(Str("ran"))), "cache");
        ASSERT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr("ran\n")) << c.what;
        EXPECT_EQ(area.Read(kCacheFile), c.after) << c.what;
    }
    // No file, no cache: none is made.
    SaveArea area;
    const auto result = area.Run(RoomCodeGame(Print(Str("ran"))), "cache");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(area.Exists(kCacheFile));
}

}  // namespace service_runner
