// The high-score table through the real runner: byte code adds, clears and
// reads it; the table is written to "hiscore.dat" in the save area at the
// end of a run that added to it, read back by the next run, and left alone
// by a run that only cleared it. Damaged files give the cleared table, or
// keep the places read before the damage, and never stop the game.

#include <gmock/gmock.h>

#include "functions/SaveAreaRunner.h"

namespace high_score_runner {

using ::testing::HasSubstr;
using ::testing::Not;

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;
using save_area_runner::Labeled;
using save_area_runner::RoomCodeGame;
using save_area_runner::SaveArea;

// Byte code for one highscore_add call used as a statement: popz.v drops the call's result so the
// stack is back where it was before the next statement.
std::string Add(const std::string& name, double value)
{
    return Call("highscore_add", {Str(name), Num(value)}) + "popz.v\n";
}

// Same statement form for highscore_clear, which takes no arguments.
std::string Clear() { return Call("highscore_clear", {}) + "popz.v\n"; }

// Prints "table" and each place's name and score, 1 to 10, as "name=score".
std::string PrintTable()
{
    std::string code = Print(Str("table"));
    // Each line is built as string(highscore_name(place)), then "=" pushed and joined on with
    // add.v.v, then string(highscore_value(place)) joined on the same way, so a place prints as
    // "name=score".
    for (int place = 1; place <= 10; ++place)
        code += Print(Call("string", {Call("highscore_name", {Num(place)})}) + Str("=") + "add.v.v\n" +
                      Call("string", {Call("highscore_value", {Num(place)})}) + "add.v.v\n");
    return code;
}

// The text PrintTable prints, with places past the given ones filled in as a cleared place prints.
// For example, {"a=50"} gives "table\na=50\n" followed by nine "<nobody>=0" lines.
std::string Table(const std::vector<std::string>& places)
{
    std::string text = "table\n";
    for (size_t i = 0; i < 10; ++i)
        text += (i < places.size() ? places[i] : "<nobody>=0") + "\n";
    return text;
}

// adds is byte code run after a clear; places are the expected places from first onward, and the
// rest are expected to be cleared.
struct OrderCase {
    const char* what;
    std::string adds;
    std::vector<std::string> places;
};

TEST(HighScoreRunner, EntriesTakeTheirPlaceAfterEqualScoresAndTheTenthDropsOut)
{
    std::string eleven;
    std::vector<std::string> topTen;
    // p0 to p10 score 100 to 110. The expected ten run from p10=110 down to p1=101, so p0, the
    // lowest, is the one that drops out.
    for (int i = 0; i < 11; ++i)
        eleven += Add("p" + std::to_string(i), 100 + i);
    for (int i = 10; i >= 1; --i)
        topTen.push_back("p" + std::to_string(i) + "=" + std::to_string(100 + i));
    // Ties go after equal scores: d=30 lands after b=30. A 0 goes after the ten cleared zeros and
    // so past place ten, and a negative score is never placed.
    const OrderCase cases[] = {
        {"50 on ten zeros", Add("a", 50), {"a=50"}},
        {"0 on ten zeros changes nothing", Add("z", 0), {}},
        {"a tie goes after", Add("a", 50) + Add("b", 30) + Add("c", 40) + Add("d", 30), {"a=50", "c=40", "b=30", "d=30"}},
        {"negative scores stay out", Add("n", -5), {}},
        {"eleven entries", eleven, topTen},
    };
    for (const OrderCase& c : cases) {
        // A fresh save area for each case, so no hiscore.dat from an earlier case is read at the
        // start.
        SaveArea area;
        const auto result = area.Run(RoomCodeGame(Clear() + c.adds + PrintTable()), "hs_order");
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_THAT(result.output, HasSubstr(Table(c.places))) << c.what << "\n" << result.output;
    }
}

TEST(HighScoreRunner, ClearingWritesTheNobodyTextOfTheSettings)
{
    // Reads place 1 before and after an add and a clear. It then sets the second
    // highscore_set_strings argument, which the next clear writes into every place. Places 0 and
    // 11 lie outside 1 to 10 and are expected to give an empty name and a value of 0.
    const std::string code =
        Labeled("start", Call("highscore_name", {Num(1)})) + Add("a", 5) + Clear() +
        Labeled("cleared", Call("highscore_name", {Num(1)})) + Labeled("value", Call("highscore_value", {Num(1)})) +
        Call("highscore_set_strings", {Str("Best"), Str("nobody yet"), Str("esc")}) + "popz.v\n" + Clear() +
        Labeled("renamed", Call("highscore_name", {Num(10)})) +
        Labeled("place 0", Call("highscore_name", {Num(0)})) + Labeled("place 11", Call("highscore_name", {Num(11)})) +
        Labeled("value 11", Call("highscore_value", {Num(11)}));
    SaveArea area;
    const auto result = area.Run(RoomCodeGame(code), "hs_clear");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("start\n<nobody>\ncleared\n<nobody>\nvalue\n0\nrenamed\nnobody yet\n"
                                         "place 0\n\nplace 11\n\nvalue 11\n0\n"))
        << result.output;
}

TEST(HighScoreRunner, AddCurrentAddsTheScoreAsDefault)
{
    // The score is set to 1234 through the built-in score variable; highscore_add_current is
    // expected to add it under the name "DEFAULT".
    const std::string code = Clear() + Num(1234) + "pop.v.v builtin.score\n" +
                             Call("highscore_add_current", {}) + "popz.v\n" + PrintTable();
    SaveArea area;
    const auto result = area.Run(RoomCodeGame(code), "hs_current");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr(Table({"DEFAULT=1234"}))) << result.output;
}

// Four bytes, lowest first. For example, Word(0x12345678) gives 78 56 34 12.
std::vector<uint8_t> Word(uint32_t w) { return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)}; }

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) { to.insert(to.end(), more.begin(), more.end()); }

TEST(HighScoreRunner, TheTableIsWrittenAtTheEndAndReadBackByTheNextRun)
{
    SaveArea area;
    // bob's -1 is never placed, so the file should hold maria and al followed by eight cleared
    // places.
    const auto first = area.Run(RoomCodeGame(Clear() + Add("maria", 70) + Add("bob", -1) + Add("al", 9)), "hs_write");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // "HISC", the total length, then per place: length, name, 0xF0 up to a
    // multiple of 4, score.
    std::vector<uint8_t> expected = {'H', 'I', 'S', 'C'};
    // Placeholder for the total length, which is only known once all places are appended; lines
    // below overwrite it.
    Append(expected, Word(0));
    Append(expected, Word(5));
    // "maria" is 5 bytes, padded with three 0xF0 to 8.
    Append(expected, {'m', 'a', 'r', 'i', 'a', 0xF0, 0xF0, 0xF0});
    Append(expected, Word(70));
    Append(expected, Word(2));
    Append(expected, {'a', 'l', 0xF0, 0xF0});
    Append(expected, Word(9));
    for (int i = 0; i < 8; ++i) {
        Append(expected, Word(8));
        Append(expected, {'<', 'n', 'o', 'b', 'o', 'd', 'y', '>'});
        Append(expected, Word(0));
    }
    // The length written is that of the whole file, magic and the length word included.
    const std::vector<uint8_t> size = Word(uint32_t(expected.size()));
    std::copy(size.begin(), size.end(), expected.begin() + 4);
    EXPECT_EQ(area.Read("hiscore.dat"), expected);

    const auto second = area.Run(RoomCodeGame(PrintTable()), "hs_read");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr(Table({"maria=70", "al=9"}))) << second.output;

    // Clearing alone marks nothing: the file stays as it was.
    const auto third = area.Run(RoomCodeGame(Clear() + PrintTable()), "hs_clear_only");
    ASSERT_EQ(third.exitCode, 0) << third.output;
    EXPECT_THAT(third.output, HasSubstr(Table({}))) << third.output;
    EXPECT_EQ(area.Read("hiscore.dat"), expected);
}

// A file of places: "HISC", its length, then the given bytes.
std::vector<uint8_t> ScoreFile(const std::vector<uint8_t>& places, int32_t lengthDelta = 0)
{
    std::vector<uint8_t> file = {'H', 'I', 'S', 'C'};
    // 8 counts the magic and the length word itself, matching the whole-file length checked above.
    // lengthDelta makes the header lie: 1 claims one byte past the end.
    Append(file, Word(uint32_t(int32_t(8 + places.size()) + lengthDelta)));
    Append(file, places);
    return file;
}

std::vector<uint8_t> Place(const std::string& name, int32_t value)
{
    std::vector<uint8_t> bytes = Word(uint32_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    // The length word is 4 bytes, so padding the whole vector to a multiple of 4 pads the name.
    // For example, "al" gets two 0xF0.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0xF0);
    Append(bytes, Word(uint32_t(value)));
    return bytes;
}

// A zero-length name needs no padding: just the length word and the score.
std::vector<uint8_t> Nameless(int32_t value)
{
    std::vector<uint8_t> bytes = Word(0);
    Append(bytes, Word(uint32_t(value)));
    return bytes;
}

struct DamageCase {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<std::string> places;
};

TEST(HighScoreRunner, DamagedFilesGiveTheClearedTableOrKeepWhatCameBeforeTheDamage)
{
    // Two good places, then a name length of 300 with 300 bytes behind it. The two places read
    // before it are expected to stay.
    std::vector<uint8_t> twoThenLong = Place("ann", 40);
    Append(twoThenLong, Place("bo", 30));
    Append(twoThenLong, Word(300));
    Append(twoThenLong, std::vector<uint8_t>(300, 'x'));
    // Claims a 6-byte name but only two bytes follow and no score, so only ann is expected.
    std::vector<uint8_t> cutShort = Place("ann", 40);
    Append(cutShort, Word(6));
    Append(cutShort, {'a', 'b'});
    // A name length of 0xFFFFFFF0 with nothing behind it; ann, read before it, is expected to
    // stay.
    std::vector<uint8_t> hugeLength = Place("ann", 40);
    Append(hugeLength, Word(0xFFFFFFF0u));
    std::vector<uint8_t> wrongMagic = ScoreFile(Place("ann", 40));
    wrongMagic[0] = 'X';
    const DamageCase cases[] = {
        {"wrong magic", wrongMagic, {}},
        {"length past the end", ScoreFile(Place("ann", 40), 1), {}},
        {"empty file", {}, {}},
        {"magic only", {'H', 'I', 'S', 'C'}, {}},
        {"a name over 256 bytes stops", ScoreFile(twoThenLong), {"ann=40", "bo=30"}},
        {"a place cut short stops", ScoreFile(cutShort), {"ann=40"}},
        {"a length near 2^32 stops", ScoreFile(hugeLength), {"ann=40"}},
        {"a nameless place", ScoreFile(Nameless(7)), {"=7"}},
    };
    for (const DamageCase& c : cases) {
        SaveArea area;
        // The damaged file is in place before the run starts. The run only prints, so it adds
        // nothing that would make the table be written back.
        area.Write("hiscore.dat", c.file);
        const auto result = area.Run(RoomCodeGame(PrintTable()), "hs_damaged");
        ASSERT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr(Table(c.places))) << c.what << "\n" << result.output;
        // Nothing was added: the damaged file is left for the player.
        EXPECT_EQ(area.Read("hiscore.dat"), c.file) << c.what;
    }
}

struct SplashCase {
    std::string call;
    const char* answer;
};

// Splashes and the high-score window show nothing on the desktop: no
// missing file is reported and the run goes straight on.
TEST(HighScoreRunner, SplashesAndTheScoreWindowShowNothingAndReportNoMissingFile)
{
    // A path with no file behind it, given to every splash call that takes a file.
    const std::string missing = Str("no/such/file.png");
    const SplashCase cases[] = {
        {Call("show_image", {missing, Num(1), Num(10)}), "undefined"},
        {Call("show_video", {missing, Num(0), Num(1)}), "undefined"},
        {Call("show_text", {missing, Num(1), Num(255), Num(10)}), "undefined"},
        {Call("splash_show_image", {missing, Num(10)}), "undefined"},
        {Call("splash_show_video", {missing, Num(1)}), "undefined"},
        {Call("splash_show_text", {missing, Num(10)}), "undefined"},
        {Call("splash_set_size", {Num(320), Num(200)}), "undefined"},
        {Call("splash_set_caption", {Str("Intro")}), "undefined"},
        {Call("show_image", {missing, Num(0)}), "undefined"},  // without the delay
        {Call("highscore_show", {Num(5)}), "undefined"},
        {Call("highscore_show", {}), "undefined"},
        {Call("highscore_show_ext", {Num(5), Num(-1), Num(1), Num(255), Num(0), Str("Sans"), Num(14)}), "undefined"},
        {Call("highscore_set_font", {Str(""), Num(14), Num(0)}), "undefined"},
        {Call("load_info", {missing}), "0"},
    };
    std::string code;
    // Each call is wrapped in string() and printed under the label "call i", so LineAfter can pick
    // out that call's answer by its index.
    for (size_t i = 0; i < std::size(cases); ++i)
        code += Labeled("call " + std::to_string(i), Call("string", {cases[i].call}));
    SaveArea area;
    const auto result = area.Run(RoomCodeGame(code + Print(Str("went on"))), "hs_splash");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(save_area_runner::LineAfter(result.output, "call " + std::to_string(i)), cases[i].answer)
            << i << "\n" << result.output;
    EXPECT_THAT(result.output, HasSubstr("went on\n"));
    // The absence of "ERROR" shows that no missing file or other failure was reported during the
    // run.
    EXPECT_THAT(result.output, Not(HasSubstr("ERROR"))) << result.output;
}

}  // namespace high_score_runner
