// The string built-ins as scripts call them: through the built-in table,
// with an argument array, errors caught and kept.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Value.h"
#include "runner/functions/StringBuiltins.h"

namespace {

// An argument as a script writes it: a text, a number or undefined; or a
// string value whose holder has no text.
struct Arg {
    // The kind decides which field MakeValue and Describe read: Text uses only text, Number uses
    // only number, and Undefined and NoText use neither.
    enum Kind { Text, Number, Undefined, NoText } kind;
    std::string text;
    double number;
};

// Each maker fills the fields its kind does not use with empty or zero values, so a table row can
// name an argument in a single short call such as S("abc") or N(2).
Arg S(std::string text) { return {Arg::Text, std::move(text), 0.0}; }
Arg N(double number) { return {Arg::Number, {}, number}; }
Arg Undef() { return {Arg::Undefined, {}, 0.0}; }
Arg NoText() { return {Arg::NoText, {}, 0.0}; }

// Text and NoText values are built through Value_InitString and released by Call after the
// built-in returns; Number and Undefined values set only kind and val, so releasing them has
// nothing to free.
RValue MakeValue(const Arg& arg)
{
    RValue value;
    switch (arg.kind) {
    case Arg::Text:
        Value_InitString(&value, arg.text.c_str());
        break;
    case Arg::Number:
        value.kind = VALUE_NUMBER;
        value.val = arg.number;
        break;
    case Arg::Undefined:
        value.kind = VALUE_UNDEFINED;
        break;
    // A null text gives a string-kind value that holds no text; StringWithoutTextReadsAsEmpty
    // expects each built-in to read it as "".
    case Arg::NoText:
        Value_InitString(&value, nullptr);
        break;
    }
    return value;
}

// Holds one captured error: the text of Error_Last when the error was taken, and whether Call saw
// Error_FatalShown (raised) or only Error_Occurred.
struct Report {
    std::string text;
    bool fatal;
};

// A text result, or a number result.
struct Expect {
    // isText tells ExpectRows whether to check for a string result against text or a number result
    // against number.
    bool isText;
    std::string text;
    double number;
};

// T builds an expected text result; R builds an expected number result.
Expect T(std::string text) { return {true, std::move(text), 0.0}; }
Expect R(double number) { return {false, {}, number}; }

// One scripted call and its expected result; name must already be in the built-in table, or Call
// records a failure.
struct Row {
    const char* name;
    std::vector<Arg> args;
    Expect expected;
};

class StringBuiltinsTest : public ::testing::Test {
protected:
    // The table is cleared before only the string built-ins are registered, so Function_Count and
    // the table order in RegistersTheStringRunInGroupOrder cover exactly this group.
    void SetUp() override
    {
        s_current = this;
        Function_ClearTable();
        String_RegisterBuiltins();
    }

    // The error flags are reset so that an error left over by one test does not reach the next
    // test's first Call.
    void TearDown() override
    {
        Function_ClearTable();
        Error_FatalShown = false;
        Error_Occurred = false;
        Error_Shutdown();
        s_current = nullptr;
    }

    // Calls `name` through the dispatcher with the arguments given; the
    // caller releases the result.
    RValue Call(const char* name, const std::vector<Arg>& args)
    {
        // The result starts as undefined, so the early return for an unregistered name still gives
        // the caller a value with a known kind.
        RValue result;
        result.kind = VALUE_UNDEFINED;
        int32_t index = -1;
        if (!Function_Find(name, &index)) {
            ADD_FAILURE() << name << " is not registered";
            return result;
        }
        // The pointers are taken only after values has all its elements, because each push_back
        // may reallocate and move the earlier RValues, which would leave stale addresses.
        std::vector<RValue> values;
        for (const Arg& arg : args)
            values.push_back(MakeValue(arg));
        std::vector<RValue*> pointers;
        for (RValue& value : values)
            pointers.push_back(&value);
        // Output printed during the call is captured and dropped, so error text written by the
        // built-in does not clutter the test log.
        testing::internal::CaptureStdout();
        VM_CallBuiltin(nullptr, nullptr, result, int(values.size()), index, pointers.data());
        testing::internal::GetCapturedStdout();
        // A raised (fatal) error ended the game and came back here.
        if (Error_FatalShown) {
            TakeReport(true);
            Error_FatalShown = false;
        } else if (Error_Occurred) {
            TakeReport(false);
        }
        // Only the argument values are released here; the result belongs to the caller.
        for (RValue& value : values)
            Value_Release(&value);
        return result;
    }

    // Runs the rows in order. A wrong result kind fails through ASSERT_EQ, which returns from
    // ExpectRows, so the rows after it in the same table are not run.
    void ExpectRows(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            std::string call = Describe(row);
            RValue result = Call(row.name, row.args);
            if (row.expected.isText) {
                ASSERT_EQ(Value_Kind(&result), VALUE_STRING) << call;
                const char* text = Value_GetCString(&result);
                // A null text pointer is compared as "".
                EXPECT_EQ(std::string(text != nullptr ? text : ""), row.expected.text) << call;
            } else {
                ASSERT_EQ(Value_Kind(&result), VALUE_NUMBER) << call;
                // The comparison is exact, so the expected numbers must be ones the built-in
                // produces exactly, such as whole numbers.
                EXPECT_EQ(result.val, row.expected.number) << call;
            }
            Value_Release(&result);
            // Every row here expects a clean call, so any report counts as a failure; clearing the
            // reports after each row ties each failure to its own call.
            for (const Report& r : reports)
                ADD_FAILURE() << call << " reported: " << r.text;
            reports.clear();
        }
    }

    // True when the last calls made exactly one report, of that kind,
    // holding `message`; the reports are then cleared.
    bool OnlyReport(const std::string& message, bool fatal)
    {
        // Passing needs exactly one report, of the given kind, with message found anywhere in its
        // text. When the check fails, every report that did come is printed, and the list is
        // cleared either way.
        bool ok = reports.size() == 1 && reports[0].fatal == fatal
               && reports[0].text.find(message) != std::string::npos;
        for (const Report& r : reports) {
            if (!ok)
                ADD_FAILURE() << (r.fatal ? "fatal: " : "non-fatal: ") << r.text;
        }
        reports.clear();
        return ok;
    }

    // Returns the result's text, or "" when it has none, and releases the result; any report from
    // the call stays in reports for the test to check.
    std::string TextOf(const char* name, const std::vector<Arg>& args)
    {
        RValue result = Call(name, args);
        const char* text = Value_GetCString(&result);
        std::string out = text != nullptr ? text : "";
        Value_Release(&result);
        return out;
    }

    // Filled by TakeReport during Call, and drained by ExpectRows, OnlyReport or the test itself.
    std::vector<Report> reports;

private:
    // Builds the label shown with failures, for example string_copy('hello', 0.000000, 2.000000):
    // std::to_string prints a double with six decimals.
    static std::string Describe(const Row& row)
    {
        std::string call = std::string(row.name) + "(";
        for (size_t i = 0; i < row.args.size(); ++i) {
            if (i > 0)
                call += ", ";
            const Arg& arg = row.args[i];
            call += arg.kind == Arg::Text     ? "'" + arg.text + "'"
                  : arg.kind == Arg::Number ? std::to_string(arg.number)
                  : arg.kind == Arg::NoText ? "<no text>"
                                            : "undefined";
        }
        return call + ")";
    }

    // Copies the error text, or "" when Error_Last or its text is null. Clearing Error_Occurred
    // makes the next Call see only its own error.
    void TakeReport(bool fatal)
    {
        reports.push_back({Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "", fatal});
        Error_Occurred = false;
    }

    static inline StringBuiltinsTest* s_current = nullptr;
    ErrorsReturn errorsReturn_;
};

// Two-, three- and four-byte characters: é (U+00E9), € (U+20AC), 𝄞 (U+1D11E).
const std::string kE = "\xC3\xA9";
const std::string kEuro = "\xE2\x82\xAC";
const std::string kClef = "\xF0\x9D\x84\x9E";
// With 1-based character positions, a is 1, é is 2, € is 3, the clef is 4 and z is 5; the bytes
// number 1 + 2 + 3 + 4 + 1 = 11.
const std::string kMixed = "a" + kE + kEuro + kClef + "z";  // 5 characters, 11 bytes

TEST_F(StringBuiltinsTest, RegistersTheStringRunInGroupOrder)
{
    struct Entry {
        const char* name;
        int32_t argc;
    };
    const Entry expected[] = {
        {"real", 1}, {"bool", 1}, {"string", 1}, {"int64", 1}, {"ptr", 1}, {"string_format", 3},
        {"chr", 1}, {"ansi_char", 1}, {"ord", 1}, {"string_length", 1}, {"string_pos", 2},
        {"string_copy", 3}, {"string_char_at", 2}, {"string_ord_at", 2}, {"string_byte_length", 1},
        {"string_byte_at", 2}, {"string_set_byte_at", 3}, {"string_delete", 3}, {"string_insert", 3},
        {"string_lower", 1}, {"string_upper", 1}, {"string_repeat", 2}, {"string_letters", 1},
        {"string_digits", 1}, {"string_lettersdigits", 1}, {"string_replace", 3},
        {"string_replace_all", 3}, {"string_count", 2}, {"string_hash_to_newline", 1},
    };
    // The count is checked with ASSERT first, so the loop below never reads past the expected
    // array.
    ASSERT_EQ(Function_Count, int32_t(std::size(expected)));
    for (int32_t i = 0; i < Function_Count; ++i) {
        EXPECT_STREQ(Function_Table[i].name, expected[i].name) << "entry " << i;
        EXPECT_EQ(Function_Table[i].argc, expected[i].argc) << expected[i].name;
    }
}

// Positions count characters from 1, not bytes. The rows show the rules at the edges:
// string_char_at moves position 0 or below up to 1 and gives "" past the end, while string_delete
// with position 0 leaves the text unchanged.
TEST_F(StringBuiltinsTest, LengthAndAccessHoldPositionsToTheText)
{
    // Number arguments are measured as their text: 123 reads as "123" (3 characters) and -2.5 as
    // "-2.50" (5). string_byte_at moves position 10 back to the last byte, and string_set_byte_at
    // stores only the low byte: 0x158 becomes 0x58, which is 'X'. string_insert at length + 1, or
    // at any position beyond it, appends; at -5, or at the lowest 32-bit value, it prepends.
    ExpectRows({
        {"string_length", {S("h" + kE + "llo")}, R(5)},
        {"string_byte_length", {S("h" + kE + "llo")}, R(6)},
        {"string_length", {S(kMixed)}, R(5)},
        {"string_byte_length", {S(kMixed)}, R(11)},
        {"string_length", {S("")}, R(0)},
        {"string_length", {N(123)}, R(3)},
        {"string_length", {N(-2.5)}, R(5)},

        {"string_char_at", {S("abc"), N(0)}, T("a")},
        {"string_char_at", {S("abc"), N(-7)}, T("a")},
        {"string_char_at", {S("abc"), N(3)}, T("c")},
        {"string_char_at", {S("abc"), N(4)}, T("")},
        {"string_char_at", {S(kMixed), N(2)}, T(kE)},
        {"string_char_at", {S(kMixed), N(3)}, T(kEuro)},
        {"string_char_at", {S(kMixed), N(4)}, T(kClef)},
        {"string_char_at", {S(kMixed), N(5)}, T("z")},
        {"string_char_at", {S(""), N(1)}, T("")},

        {"string_ord_at", {S("abc"), N(9)}, R(-1)},
        {"string_ord_at", {S("abc"), N(0)}, R('a')},
        {"string_ord_at", {S(kMixed), N(2)}, R(0xE9)},
        {"string_ord_at", {S(kMixed), N(3)}, R(0x20AC)},
        {"string_ord_at", {S(kMixed), N(4)}, R(0x1D11E)},
        {"string_ord_at", {S(""), N(1)}, R(-1)},

        {"string_byte_at", {S("abc"), N(10)}, R('c')},
        {"string_byte_at", {S("abc"), N(0)}, R('a')},
        {"string_byte_at", {S(kE), N(2)}, R(0xA9)},
        {"string_byte_at", {S(""), N(1)}, R(0)},

        {"string_set_byte_at", {S("abc"), N(2), N(0x158)}, T("aXc")},
        {"string_set_byte_at", {S("abc"), N(1), N(65)}, T("Abc")},

        {"string_copy", {S("hello"), N(0), N(2)}, T("he")},
        {"string_copy", {S("hello"), N(4), N(10)}, T("lo")},
        {"string_copy", {S("hello"), N(9), N(2)}, T("")},
        {"string_copy", {S("hello"), N(2), N(-3)}, T("")},
        {"string_copy", {S(kMixed), N(2), N(3)}, T(kE + kEuro + kClef)},

        {"string_delete", {S("hello"), N(0), N(2)}, T("hello")},
        {"string_delete", {S("hello"), N(6), N(1)}, T("hello")},
        {"string_delete", {S("hello"), N(2), N(99)}, T("h")},
        {"string_delete", {S("hello"), N(2), N(0)}, T("hello")},
        {"string_delete", {S("hello"), N(5), N(1)}, T("hell")},
        {"string_delete", {S(kMixed), N(2), N(2)}, T("a" + kClef + "z")},

        {"string_insert", {S("X"), S("abc"), N(-5)}, T("Xabc")},
        {"string_insert", {S("X"), S("abc"), N(99)}, T("abcX")},
        {"string_insert", {S("X"), S("abc"), N(4)}, T("abcX")},
        {"string_insert", {S("X"), S("abc"), N(2)}, T("aXbc")},
        {"string_insert", {S(kEuro), S(kMixed), N(3)}, T("a" + kE + kEuro + kEuro + kClef + "z")},
        {"string_insert", {S("X"), S("abc"), N(-2147483648.0)}, T("Xabc")},
    });
}

TEST_F(StringBuiltinsTest, StringWithoutTextReadsAsEmpty)
{
    // A string value with no text must behave like "" in each position it can take, including the
    // pattern of string_pos and the inserted text of string_insert.
    ExpectRows({
        {"string_length", {NoText()}, R(0)},
        {"string_char_at", {NoText(), N(1)}, T("")},
        {"string_byte_at", {NoText(), N(1)}, R(0)},
        {"string_pos", {S("a"), NoText()}, R(0)},
        {"string_insert", {NoText(), S("ab"), N(2)}, T("ab")},
        {"string_upper", {NoText()}, T("")},
        {"string_format", {NoText(), N(4), N(2)}, T("")},
        {"string_hash_to_newline", {NoText()}, T("")},
        {"string", {NoText()}, T("")},
        {"ord", {NoText()}, R(0)},
    });
}

TEST_F(StringBuiltinsTest, SetByteOutsideTheTextReportsAndGivesTheCopy)
{
    // Each of 0, 4 and -1 is outside bytes 1 to 3 of "abc". The call gives the text back unchanged
    // and makes a non-fatal report, unlike the argument-type errors, which are fatal.
    for (double position : {0.0, 4.0, -1.0}) {
        EXPECT_EQ(TextOf("string_set_byte_at", {S("abc"), N(position), N(65)}), "abc");
        EXPECT_TRUE(OnlyReport("string_set_byte_at : index beyond end of string", false)) << position;
    }
}

// A text that ends inside a multi-byte character: the cut character ends
// at the terminator and nothing reads past it.
TEST_F(StringBuiltinsTest, TruncatedSequenceAtTheEnd)
{
    // cutEuro is "ab" followed by the first two bytes of €, so it holds 3 characters, and
    // character 3 is the two-byte stub. The cut clef in cutClef is character 2.
    const std::string cutEuro = "ab\xE2\x82";
    const std::string cutClef = "x\xF0\x9D";
    // The decode fills the missing bytes with zero. For string_ord_at at position 3, the lead byte
    // 0xE2 gives 0x2 << 12 = 0x2000 and 0x82 gives 0x02 << 6 = 0x80, so the result is 0x2080. For
    // ord of "\xC3", the bits 0x03 << 6 give 0xC0. Counting "" gives the number of characters, so
    // cutClef gives 2.
    ExpectRows({
        {"string_length", {S(cutEuro)}, R(3)},
        {"string_length", {S("\xC3")}, R(1)},
        {"string_char_at", {S(cutEuro), N(3)}, T("\xE2\x82")},
        {"string_char_at", {S(cutEuro), N(4)}, T("")},
        {"string_ord_at", {S(cutEuro), N(3)}, R(0x2080)},
        {"string_ord_at", {S(cutEuro), N(4)}, R(-1)},
        {"string_copy", {S(cutClef), N(2), N(5)}, T("\xF0\x9D")},
        {"string_delete", {S(cutClef), N(2), N(1)}, T("x")},
        {"string_insert", {S("Y"), S(cutClef), N(9)}, T(cutClef + "Y")},
        {"string_pos", {S("b"), S(cutEuro)}, R(2)},
        {"string_pos", {S("\xE2\x82\xAC"), S(cutEuro)}, R(0)},
        {"string_count", {S(""), S(cutClef)}, R(2)},
        {"string_upper", {S(cutEuro)}, T("AB\xE2\x82")},
        {"string_lower", {S("A\xC3")}, T("a\xC3")},
        {"string_letters", {S(cutEuro)}, T("ab")},
        {"string_replace_all", {S(cutEuro), S("b"), S("--")}, T("a--\xE2\x82")},
        {"string_hash_to_newline", {S("#\xF0\x9D")}, T("\r\n\xF0\x9D")},
        {"ord", {S("\xC3")}, R(0xC0)},
    });
}

TEST_F(StringBuiltinsTest, SearchCountReplaceAndRepeat)
{
    // string_pos returns a 1-based character position, so the clef pair in kMixed is at 4, not at
    // byte 7. It returns 0 when the text is not found or either text is empty. string_count counts
    // matches that overlap ("aa" in "aaaa" gives 3). string_replace_all moves past each match and
    // never rescans inserted text, so "a" to "aa" on "aaa" gives six a's.
    ExpectRows({
        {"string_pos", {S(""), S("abc")}, R(0)},
        {"string_pos", {S("a"), S("")}, R(0)},
        {"string_pos", {S("c"), S("abc")}, R(3)},
        {"string_pos", {S("x"), S("abc")}, R(0)},
        {"string_pos", {S(kClef + "z"), S(kMixed)}, R(4)},
        {"string_pos", {S("ab"), S("aab")}, R(2)},

        {"string_count", {S("aa"), S("aaaa")}, R(3)},
        {"string_count", {S("aa"), S("aaa")}, R(2)},
        {"string_count", {S(""), S(kMixed)}, R(5)},
        {"string_count", {S(kEuro), S(kEuro + "x" + kEuro)}, R(2)},
        {"string_count", {S("q"), S("abc")}, R(0)},
        {"string_count", {S("a"), S("")}, R(0)},

        {"string_replace", {S("abc"), S(""), S("x")}, T("abc")},
        {"string_replace", {S("abcabc"), S("b"), S("XY")}, T("aXYcabc")},
        {"string_replace", {S("abc"), S("q"), S("x")}, T("abc")},
        {"string_replace_all", {S("aaa"), S("a"), S("")}, T("")},
        {"string_replace_all", {S("abcabc"), S("b"), S("XY")}, T("aXYcaXYc")},
        {"string_replace_all", {S("aaa"), S("a"), S("aa")}, T("aaaaaa")},
        {"string_replace_all", {S("aaaa"), S("aa"), S("b")}, T("bb")},
        {"string_replace_all", {S(kMixed), S(kEuro), S(kE)}, T("a" + kE + kE + kClef + "z")},
        {"string_replace_all", {S(""), S("a"), S("b")}, T("")},

        {"string_repeat", {S("ab"), N(0)}, T("")},
        {"string_repeat", {S("ab"), N(-3)}, T("")},
        {"string_repeat", {S("ab"), N(3)}, T("ababab")},
        {"string_repeat", {S(kEuro), N(2)}, T(kEuro + kEuro)},
        {"string_repeat", {S(""), N(2147483647)}, T("")},
    });
}

TEST_F(StringBuiltinsTest, RepeatTooLongForAStringIsRefused)
{
    // 3 bytes times 2147483647 is too long for one string, so the call makes a non-fatal report
    // and returns "". Repeating "" the same number of times succeeds, because the result length is
    // zero.
    EXPECT_EQ(TextOf("string_repeat", {S("abc"), N(2147483647)}), "");
    EXPECT_TRUE(OnlyReport("string_repeat : result is too long", false));
}

// The mapping is the engine's own: the same under any process locale.
TEST_F(StringBuiltinsTest, CaseMappingCoversNonAsciiLetters)
{
    const std::string deseretCapital = "\xF0\x90\x90\x80";  // U+10400, beyond the mapped plane
    // The byte length can change under the mapping: the Kelvin sign (3 bytes) lowers to 'k' (1
    // byte), and Ⱥ (2 bytes) lowers to 3 bytes. ß stays as it is, and U+10400 lies outside the
    // mapped range, so it passes through unchanged.
    ExpectRows({
        {"string_upper", {S("abc XYZ 123")}, T("ABC XYZ 123")},
        {"string_lower", {S("abc XYZ 123")}, T("abc xyz 123")},
        {"string_upper", {S("\xC3\xA9t\xC3\xA9")}, T("\xC3\x89T\xC3\x89")},               // été
        {"string_lower", {S("\xC3\x89T\xC3\x89")}, T("\xC3\xA9t\xC3\xA9")},
        {"string_upper", {S("\xCF\x83\xCE\xB1")}, T("\xCE\xA3\xCE\x91")},                 // σα
        {"string_lower", {S("\xD0\x96\xD0\xA9")}, T("\xD0\xB6\xD1\x89")},                 // ЖЩ
        {"string_upper", {S("\xC3\xBF")}, T("\xC5\xB8")},                                 // ÿ -> Ÿ
        {"string_lower", {S("\xE2\x84\xAA")}, T("k")},                                    // Kelvin sign
        {"string_lower", {S("\xC8\xBA")}, T("\xE2\xB1\xA5")},                             // Ⱥ grows a byte
        {"string_upper", {S("\xE2\xB1\xA5")}, T("\xC8\xBA")},                             // and shrinks back
        {"string_upper", {S("\xC3\x9F")}, T("\xC3\x9F")},                                 // ß has no single capital
        {"string_lower", {S("\xEF\xBC\xA1")}, T("\xEF\xBD\x81")},                         // fullwidth A
        {"string_lower", {S(deseretCapital)}, T(deseretCapital)},
        {"string_upper", {S(kMixed)}, T("A" + std::string("\xC3\x89") + kEuro + kClef + "Z")},
        {"string_upper", {S("")}, T("")},
        {"string_upper", {N(12)}, T("12")},
    });
}

TEST_F(StringBuiltinsTest, FiltersAndHashToNewline)
{
    // The filters keep only ASCII letters and digits, so é is dropped from every filter.
    // string_hash_to_newline turns each unescaped # into "\r\n" and leaves "\\#" as written. An
    // undefined value reads here as "undefined", whereas string_length with undefined is a fatal
    // type error.
    ExpectRows({
        {"string_letters", {S("a1-B2_c" + kE + "Z")}, T("aBcZ")},
        {"string_digits", {S("a1-B2_c" + kE + "9")}, T("129")},
        {"string_lettersdigits", {S("a1-B2_c" + kE + "9")}, T("a1B2c9")},
        {"string_digits", {N(-12.5)}, T("1250")},  // read as "-12.50"
        {"string_letters", {S("")}, T("")},

        {"string_hash_to_newline", {S("1#2")}, T("1\r\n2")},
        {"string_hash_to_newline", {S("a\\#b")}, T("a\\#b")},
        {"string_hash_to_newline", {S("##")}, T("\r\n\r\n")},
        {"string_hash_to_newline", {S(kE + "#" + kClef)}, T(kE + "\r\n" + kClef)},
        {"string_hash_to_newline", {S("")}, T("")},
        {"string_hash_to_newline", {N(7)}, T("7")},
        {"string_hash_to_newline", {Undef()}, T("undefined")},
    });
}

TEST_F(StringBuiltinsTest, CharactersAndCodes)
{
    // ansi_char keeps the low byte as a single raw byte: 233 gives 0xE9, not UTF-8; 0x141 gives
    // 'A'; and 256 gives a low byte of 0, which yields "". chr encodes its code as UTF-8. ord of
    // the number 65 reads its text "65" and gives '6', which is 54.
    ExpectRows({
        {"chr", {N(0)}, T("")},
        {"chr", {N(65)}, T("A")},
        {"chr", {N(233)}, T(kE)},
        {"chr", {N(0x20AC)}, T(kEuro)},
        {"chr", {N(0x1D11E)}, T(kClef)},
        {"chr", {N(-191)}, T("A")},
        {"chr", {N(-128)}, T("")},
        {"ansi_char", {N(233)}, T("\xE9")},
        {"ansi_char", {N(0x141)}, T("A")},
        {"ansi_char", {N(256)}, T("")},
        {"ord", {S("")}, R(0)},
        {"ord", {N(65)}, R(54)},
        {"ord", {S(kClef + "x")}, R(0x1D11E)},
        {"ord", {S(kEuro)}, R(0x20AC)},
    });
}

TEST_F(StringBuiltinsTest, ConversionsAndNumberFormatting)
{
    // string writes whole numbers without decimals and other numbers with two, so -0.126 rounds to
    // "-0.13". For string_format, width 4 and 2 decimals on 3.14159 give 4 + 1 + 2 = 7 characters,
    // "   3.14". A width too small never cuts digits, and a negative width or negative decimals
    // give the bare "7".
    ExpectRows({
        {"real", {N(2.5)}, R(2.5)},
        {"real", {S("12.5")}, R(12.5)},
        {"real", {S("-3")}, R(-3)},
        {"string", {N(3)}, T("3")},
        {"string", {N(2.5)}, T("2.50")},
        {"string", {N(-0.126)}, T("-0.13")},
        {"string", {S(kE)}, T(kE)},
        {"string", {Undef()}, T("undefined")},

        {"string_format", {N(3.14159), N(4), N(2)}, T("   3.14")},
        {"string_format", {N(5), N(3), N(0)}, T("  5")},
        {"string_format", {N(-2.5), N(0), N(1)}, T("-2.5")},
        {"string_format", {N(1234.5), N(1), N(0)}, T("1234")},
        {"string_format", {N(7), N(-4), N(-2)}, T("7")},
        {"string_format", {S("as is"), N(10), N(2)}, T("as is")},
        {"string_format", {N(0.5), N(0), N(3)}, T("0.500")},
    });
}

TEST_F(StringBuiltinsTest, ConversionKinds)
{
    struct KindRow {
        const char* name;
        Arg arg;
        uint32_t kind;
        // The bool result is read from val, and the others from v64.
        int64_t payload;  // the bool's 0 or 1, the integer, the address
    };
    // bool is true only above 0.5. int64 drops the fraction toward zero. 9007199254740993 is 2^53
    // + 1, which a double cannot hold, so the exact result shows the text is read as an integer.
    // ptr reads "ff" as hex, giving 255.
    const KindRow rows[] = {
        {"bool", N(0.6), VALUE_BOOL, 1},
        {"bool", N(0.5), VALUE_BOOL, 0},
        {"bool", S("true"), VALUE_BOOL, 1},
        {"int64", N(-7.9), VALUE_INT64, -7},
        {"int64", S("9007199254740993"), VALUE_INT64, 9007199254740993},
        {"ptr", S("ff"), VALUE_PTR, 255},
        {"ptr", N(16.7), VALUE_PTR, 16},
    };
    for (const KindRow& row : rows) {
        RValue result = Call(row.name, {row.arg});
        EXPECT_EQ(result.kind, row.kind) << row.name;
        int64_t payload = row.kind == VALUE_BOOL ? int64_t(result.val) : result.v64;
        EXPECT_EQ(payload, row.payload) << row.name;
        Value_Release(&result);
    }
    EXPECT_TRUE(reports.empty());
}

// The huge magnitudes and widths that a fixed 256-byte area cannot hold
// come back whole.
TEST_F(StringBuiltinsTest, FormattingIsNeverCutShort)
{
    // 1e300 has 301 integer digits, and 2 decimals add ".00", giving 304 characters.
    std::string huge = TextOf("string_format", {N(1e300), N(0), N(2)});
    EXPECT_EQ(huge.size(), 301u + 3u);
    EXPECT_EQ(huge.substr(0, 4), "1000");
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00");

    // Width 500 with 1 decimal gives 500 + 2 = 502 characters: 498 spaces, then "42.0".
    std::string wide = TextOf("string_format", {N(42), N(500), N(1)});
    EXPECT_EQ(wide.size(), 502u);
    EXPECT_EQ(wide.substr(wide.size() - 4), "42.0");
    EXPECT_EQ(wide.find_first_not_of(' '), 498u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(StringBuiltinsTest, ArgumentErrorsNameTheBuiltin)
{
    struct ErrorRow {
        const char* name;
        std::vector<Arg> args;
        const char* message;
    };
    // Each type error is fatal and names the built-in, the argument's position and the kind
    // received. Arguments a call does not supply are read as undefined, as the last two rows show.
    const ErrorRow rows[] = {
        {"string_length", {Undef()}, "string_length argument 1 incorrect type (undefined) expecting a String (VXGS)"},
        {"string_pos", {S("a"), Undef()}, "string_pos argument 2 incorrect type (undefined) expecting a String (VXGS)"},
        {"string_copy", {S("abc"), S("x"), N(1)}, "string_copy argument 2 incorrect type (string) expecting a Number (VXGI32)"},
        {"string_format", {S("1"), N(1), N(1)}, nullptr},
        {"string_format", {Undef(), N(1), N(1)}, "string_format argument 1 incorrect type (undefined) expecting a Number (VXGR)"},
        {"chr", {S("x")}, "chr argument 1 incorrect type (string) expecting a Number (VXGI32)"},
        {"real", {S("abc")}, "unable to convert string \"abc\" to number"},
        {"real", {Undef()}, "REAL argument is undefined"},
        {"bool", {S("maybe")}, "unable to convert string \"maybe\" to bool"},
        {"int64", {Undef()}, "I64 argument is undefined"},
        {"ptr", {Undef()}, "PTR argument is undefined"},
        // A call that supplies fewer arguments than the built-in reads.
        {"string_copy", {S("abc")}, "string_copy argument 2 incorrect type (undefined) expecting a Number (VXGI32)"},
        {"string_set_byte_at", {}, "string_set_byte_at argument 1 incorrect type (undefined) expecting a String (VXGS)"},
    };
    for (const ErrorRow& row : rows) {
        RValue result = Call(row.name, row.args);
        Value_Release(&result);
        if (row.message == nullptr) {
            EXPECT_TRUE(reports.empty()) << row.name;  // a string value is formatted as it is
            reports.clear();
            continue;
        }
        // ASSERT stops the test here, so reports[0] is never read from an empty list.
        ASSERT_FALSE(reports.empty()) << row.message;
        EXPECT_TRUE(reports[0].fatal) << row.message;
        EXPECT_NE(reports[0].text.find(row.message), std::string::npos) << reports[0].text;
        reports.clear();
    }
}

}  // namespace
