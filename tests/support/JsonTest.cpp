// JSON, CSV and zip built-ins: the stored text form, trees of maps and
// lists both ways with their marks, the wrapping of text that is not an
// object (never spliced), 64-bit integers, trees that hold themselves, and
// agreement with Python's json and csv readers where python3 is present.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/support/CsvLoader.h"
#include "runner/support/Json.h"
#include "support/DsScriptTest.h"

namespace {

class Json : public DsScriptTest {
public:
    void SetUp() override
    {
        DsScriptTest::SetUp();
        for (int32_t i = 0; i < JsonCsvZipBuiltins.count; ++i)
            Function_Register(JsonCsvZipBuiltins.entries[i].name, JsonCsvZipBuiltins.entries[i].function,
                              JsonCsvZipBuiltins.entries[i].argc);
    }

    std::string Encode(double map)
    {
        RValue result = Call("json_encode", {Real(map)});
        std::string text = Value_GetCString(&result) != nullptr ? Value_GetCString(&result) : "";
        Value_Release(&result);
        return text;
    }

    double Find(double map, const char* key) { return CallReal("ds_map_find_value", {Real(map), Str(key)}); }
};

// Runs python3 on `script` with `input` on its standard input; the output,
// or "<no python3>".
std::string Python(const std::string& script, const std::string& input)
{
    char inputName[] = "/tmp/jsontestXXXXXX";
    int fd = mkstemp(inputName);
    if (fd < 0)
        return "<no python3>";
    FILE* file = fdopen(fd, "wb");
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);
    std::string command = "python3 -c '" + script + "' < " + inputName + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t n;
    while (pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = pipe != nullptr ? pclose(pipe) : -1;
    std::remove(inputName);
    return status == 0 ? output : "<no python3>";
}

TEST_F(Json, EncodesInTheStoredTextForm)
{
    double map = CallReal("ds_map_create");
    EXPECT_EQ(Encode(map), "{ }");
    Call("ds_map_add", {Real(map), Str("a"), Real(1)});
    EXPECT_EQ(Encode(map), "{ \"a\": 1.000000 }");
    EXPECT_EQ(Encode(99), "");
    double holder = CallReal("ds_map_create");
    double list = CallReal("ds_list_create");
    Call("ds_map_add_list", {Real(holder), Str("l"), Real(list)});
    EXPECT_EQ(Encode(holder), "{ \"l\": [ ] }");
    double wide = CallReal("ds_map_create");
    Call("ds_map_add", {Real(wide), Str("big"), Int64(9007199254740993LL)});
    EXPECT_EQ(Encode(wide), "{ \"big\": 9007199254740993 }");
}

// Whole numbers take a shorter road to their text than other reals: both
// must read as "%lf" writes them, at the edges of that road too.
TEST_F(Json, NumbersAreWrittenAsPrintfWritesThem)
{
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.5, -2.5, 123456.000001, 999999999999999.0, 1e15, -1e15,
                            4503599627370496.0, 1e300, -1e-7};
    for (double value : cases) {
        double map = CallReal("ds_map_create");
        Call("ds_map_add", {Real(map), Str("n"), Real(value)});
        char expected[400];
        std::snprintf(expected, sizeof expected, "{ \"n\": %lf }", value);
        EXPECT_EQ(Encode(map), expected) << value;
        Call("ds_map_destroy", {Real(map)});
    }
}

TEST_F(Json, TreesGoBothWaysWithTheirMarks)
{
    double outer = CallReal("ds_map_create");
    double list = CallReal("ds_list_create");
    double inner = CallReal("ds_map_create");
    Call("ds_map_add", {Real(inner), Str("deep"), Str("yes")});
    Call("ds_list_add", {Real(list), Real(inner)});
    Call("ds_list_mark_as_map", {Real(list), Real(0)});
    Call("ds_map_add_list", {Real(outer), Str("items"), Real(list)});
    std::string text = Encode(outer);
    EXPECT_EQ(text, "{ \"items\": [ { \"deep\": \"yes\" } ] }");

    double back = CallReal("json_decode", {Str(text.c_str())});
    RValue items = Call("ds_map_set_post", {Real(back), Str("items"), Real(0)});
    EXPECT_NE(items.kind & DS_MARK_LIST, 0u);
    double backList = items.val;
    Call("ds_map_set", {Real(back), Str("items"), items});
    RValue first = Call("ds_list_set_post", {Real(backList), Real(0), Real(0)});
    EXPECT_NE(first.kind & DS_MARK_MAP, 0u);
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(first.val), Str("deep")}), "\"yes\"");
    Call("ds_list_set", {Real(backList), Real(0), first});
    // Destroying the outer map destroys what it owns.
    Call("ds_map_destroy", {Real(back)});
    EXPECT_EQ(CallReal("ds_exists", {Real(backList), Real(DS_TYPE_LIST)}), 0.0);
}

TEST_F(Json, DecodeWrapsWhatIsNotAnObjectWithoutSplicingIt)
{
    struct Case {
        RValue argument;
        const char* expected;  // the map's JSON text
    };
    std::vector<Case> cases;
    cases.push_back({Str("[1,2]"), "{ \"default\": [ 1.000000, 2.000000 ] }"});
    cases.push_back({Str("hello"), "{ \"default\": \"hello\" }"});
    cases.push_back({Real(5), "{ \"default\": \"5.00\" }"});
    cases.push_back({Str("\xEF\xBB\xBF { \"a\": true, \"b\": null } "), "{ \"a\": 1.000000 }"});
    cases.push_back({Str("{ \"l\": [ null ] }"), "{ \"l\": [ null ] }"});
    // A quote in the text cannot add keys: it stays one string.
    cases.push_back({Str("x\", \"admin\": \"1"), "{ \"default\": \"x\\\", \\\"admin\\\": \\\"1\" }"});
    cases.push_back({Str("{ broken"), "{ \"default\": \"{ broken\" }"});
    // A repeated key keeps its last value, as json-c keeps it.
    cases.push_back({Str("{\"k\": {\"x\": 1}, \"k\": [2]}"), "{ \"k\": [ 2.000000 ] }"});
    for (Case& c : cases) {
        std::string shown = Show(c.argument);
        double map = CallReal("json_decode", {c.argument});
        EXPECT_EQ(Encode(map), c.expected) << shown;
    }
}

// Records share the strings of the keys they repeat; keys of one length
// and the same first and last bytes must still stay apart.
TEST_F(Json, RepeatedKeysOfRecordsKeepTheirOwnValues)
{
    const double map = CallReal("json_decode", {Str(R"({"l": [{"axb": 1, "ayb": 2}, {"ayb": 3, "axb": 4, "": 5}]})")});
    const double list = Find(map, "l");
    const double first = CallReal("ds_list_find_value", {Real(list), Real(0)});
    const double second = CallReal("ds_list_find_value", {Real(list), Real(1)});
    EXPECT_EQ(Find(first, "axb"), 1.0);
    EXPECT_EQ(Find(first, "ayb"), 2.0);
    EXPECT_EQ(Find(second, "ayb"), 3.0);
    EXPECT_EQ(Find(second, "axb"), 4.0);
    EXPECT_EQ(Find(second, ""), 5.0);
    Call("ds_map_destroy", {Real(map)});
}

TEST_F(Json, AThousandLevelsGoBothWays)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += i % 2 == 0 ? "{ \"n\": " : "[ ";
    text += "\"end\"";
    for (int i = 999; i >= 0; --i)
        text += i % 2 == 0 ? " }" : " ]";
    const double map = CallReal("json_decode", {Str(text.c_str())});
    EXPECT_EQ(Encode(map), text);
    Call("ds_map_destroy", {Real(map)});
}

TEST_F(Json, KeysOfOneTextAreMergedAsJsonCMergesThem)
{
    // The number 1 and the text "1" are two keys of a map but one of JSON.
    double map = CallReal("ds_map_create");
    Call("ds_map_add", {Real(map), Real(1), Str("number")});
    Call("ds_map_add", {Real(map), Str("1"), Str("text")});
    const std::string text = Encode(map);
    EXPECT_EQ(text.find("\"1\""), text.rfind("\"1\"")) << text;
    EXPECT_EQ(text.front(), '{') << text;
    Call("ds_map_destroy", {Real(map)});
}

TEST_F(Json, AMapHoldingItselfIsAClearErrorNotEndlessRecursion)
{
    double map = CallReal("ds_map_create");
    Call("ds_map_add_map", {Real(map), Str("self"), Real(map)});
    EXPECT_EQ(Encode(map), "");
    EXPECT_TRUE(OnlyReport("json_encode - a map or list holds itself", false));
    Call("ds_map_delete", {Real(map), Str("self")});
}

TEST_F(Json, PythonReadsEveryEncodingWithTheSameKeysAndValues)
{
    double map = CallReal("ds_map_create");
    Call("ds_map_add", {Real(map), Str("quote\"back\\slash/"), Str("tab\tnew\nline \xC3\xA9")});
    Call("ds_map_add", {Real(map), Str("n"), Real(-0.125)});
    Call("ds_map_add", {Real(map), Real(3), Str("numeric key")});
    Call("ds_map_add", {Real(map), Str("i64"), Int64(-9007199254740993LL)});
    Call("ds_map_add", {Real(map), Str("undef"), Undefined()});
    std::string text = Encode(map);
    std::string output = Python(
        "import json,sys; d=json.loads(sys.stdin.read()); "
        "print(sorted(d.keys())); print(d[\"quote\\\"back\\\\slash/\"]==\"tab\\tnew\\nline \\u00e9\", d[\"n\"], "
        "d[\"3\"], d[\"i64\"], d[\"undef\"])",
        text);
    if (output == "<no python3>")
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(output, "['3', 'i64', 'n', 'quote\"back\\\\slash/', 'undef']\nTrue -0.125 numeric key -9007199254740993 None\n");
}

// JSON has no spelling for the infinities and NaN, and its text is UTF-8:
// such numbers are written as null and each ill-formed byte sequence as
// U+FFFD (as Python's own decoder replaces it), so that a strict reader
// takes the whole text.
TEST_F(Json, NonFiniteNumbersAndBytesThatAreNotUtf8StillGiveJson)
{
    double map = CallReal("json_decode", {Str("{ \"huge\": 1e999999, \"tiny\": -1e999999 }")});
    Call("ds_map_add", {Real(map), Str("nan"), Real(std::nan(""))});
    Call("ds_map_add", {Real(map), Str("inf"), Real(HUGE_VAL)});
    Call("ds_map_add", {Real(map), Str("key\xC0\xAF"), Str("a\xFF" "b\xED\xA0\x80" "c\xF4\x90\x80\x80" "d\xE2\x82")});
    Call("ds_map_add", {Real(map), Str("ok \xC3\xA9 \xF0\x9F\x99\x82"), Real(1)});
    const std::string text = Encode(map);
    EXPECT_EQ(text.find("Infinity"), std::string::npos) << text;
    EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
    // Constants (NaN, Infinity) and bytes that are not UTF-8 make the strict
    // read fail; the answer then says so instead of ending python3 in error.
    std::string output = Python(
        "import json,sys\n"
        "def refuse(c): raise ValueError(c)\n"
        "try:\n"
        "  d=json.loads(sys.stdin.buffer.read().decode(\"utf-8\"), parse_constant=refuse)\n"
        "  r=lambda b: b.decode(\"utf-8\", \"replace\")\n"
        "  print(d[\"huge\"], d[\"tiny\"], d[\"nan\"], d[\"inf\"], d[\"ok \\u00e9 \\U0001f642\"],\n"
        "        d[r(b\"key\\xc0\\xaf\")] == r(b\"a\\xffb\\xed\\xa0\\x80c\\xf4\\x90\\x80\\x80d\\xe2\\x82\"))\n"
        "except Exception as e:\n"
        "  print(\"refused:\", repr(e))\n",
        text);
    if (output == "<no python3>")
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(output, "None None None None 1.0 True\n") << text;
}

TEST(CsvAgainstPython, CleanFilesAgreeWithPythonsReader)
{
    const std::string text =
        "name,score,note\r\n"
        "\"Smith, J\",10,\"said \"\"hi\"\"\"\r\n"
        "b,20,\r\n"
        ",,\r\n"
        "\"multi word\",30,plain\r\n";
    std::string python = Python(
        "import csv,sys\nfor r in csv.reader(sys.stdin.read().splitlines()): print(\"|\".join(r))", text);
    if (python == "<no python3>")
        GTEST_SKIP() << "python3 is not installed";
    std::string copy = text;
    CsvRows rows = CSV_ParseText(copy.data(), copy.size());
    std::string ours;
    for (const auto& row : rows.cells) {
        for (size_t i = 0; i < row.size(); ++i)
            ours += (i > 0 ? "|" : "") + row[i];
        ours += "\n";
    }
    EXPECT_EQ(ours, python);
}

TEST_F(Json, LoadCsvRefusesANonStringAndMissingFiles)
{
    EXPECT_EQ(CallReal("load_csv", {Real(3)}), -1.0);
    EXPECT_TRUE(OnlyReport("load_csv - parameter should be a filename", false));
    EXPECT_EQ(CallReal("load_csv", {Str("no such file.csv")}), -1.0);
    EXPECT_EQ(CallReal("zip_unzip", {Str("no such archive.zip"), Str("out")}), 0.0);
}

}  // namespace
