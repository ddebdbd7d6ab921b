// String objects and the methods of String.prototype, called by name on
// String objects as a script calls them.
#include "tests/script/StringTestSupport.h"

#include "runner/object/VariableNames.h"

namespace {

using StringObjectTest = StringFixture;

// U+1F600 (a surrogate pair in UTF-16), U+00E9 and three Cyrillic letters.
#define EMOJI "\xF0\x9F\x98\x80"
#define E_ACUTE "\xC3\xA9"
#define CYRILLIC "\xD0\xB0\xD0\xB1\xD0\xB2"

// Lengths count UTF-16 units, not bytes. "h" E_ACUTE "llo" is 6 bytes but 5 units, EMOJI is 4
// bytes but 2 units, and the empty text has length 0 and no indices.
TEST_F(StringObjectTest, ObjectsCountUtf16UnitsAndListTheirIndices)
{
    struct Case {
        const char* text;
        double length;
    };
    const Case cases[] = {{"h" E_ACUTE "llo", 5}, {EMOJI, 2}, {CYRILLIC, 3}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VXObjectBase* object = JS_NewStringObject(c.text);
        EXPECT_EQ(object->m_prototype, JS_Prototypes.string);
        RValue value;
        JS_GetPropertyValue(object, &value, "length");
        EXPECT_EQ(value.val, c.length);
        // Every index is an own enumerable property (enumeration lists it).
        for (int i = 0; i < int(c.length); ++i) {
            // The get hook is used here instead of a plain read because the check reads the
            // property flags it leaves in value.
            JS_CallGetHook(object, &value, std::to_string(i).c_str());
            EXPECT_EQ(value.flags & PROPERTY_ENUMERABLE, PROPERTY_ENUMERABLE) << i;
        }
        Value_Release(&value);
    }
}

TEST_F(StringObjectTest, IndexNamesReadCharactersWithoutAddingNames)
{
    VXObjectBase* object = JS_NewStringObject("abc");
    struct Case {
        const char* name;
        const char* shown;
    };
    // "01", "+1" and "-1" are no indices (no property: unset); past the
    // end is undefined and does not look further along the chain.
    const Case cases[] = {{"1", "'b'"}, {"01", "unset"}, {"+1", "unset"}, {"-1", "unset"},
                          {"5", "undefined"}, {"4000000000", "unset"}, {"98765", "undefined"}};
    for (const Case& c : cases) {
        RValue value;
        JS_GetPropertyValue(object, &value, c.name);
        // In this table "unset" means the name is no property at all, while "undefined" means an
        // index past the end that still answers.
        EXPECT_EQ(Show(value), c.shown) << c.name;
        Value_Release(&value);
    }
    // Reads parse the name: untrusted index names never grow the table.
    EXPECT_EQ(Variable_Slot_Find(object, "98765"), -1);
    EXPECT_EQ(Variable_Slot_Find(object, "4000000000"), -1);
}

TEST_F(StringObjectTest, TheUtf16CopyNeverLeavesItsObject)
{
    // A script reading the owning value would free the text when it drops
    // the copy, and the next length-based read would use freed memory.
    VXObjectBase* object = JS_NewStringObject("abc");
    // The internal name is read twice: if the first read had handed out the owning value,
    // releasing it would free the text before the second read.
    for (int i = 0; i < 2; ++i) {
        RValue value;
        JS_GetPropertyValue(object, &value, "[[PrimitiveValue_UTF16]]");
        EXPECT_EQ(Value_Kind(&value), VALUE_UNSET);
        Value_Release(&value);
    }
    RValue value;
    // Reading index 2 afterwards checks that the text is still there after both releases.
    JS_GetPropertyValue(object, &value, "2");
    EXPECT_EQ(Show(value), "'c'");
    Value_Release(&value);
}

TEST_F(StringObjectTest, MethodsAnswerAsScriptsExpect)
{
    struct Case {
        const char* text;
        const char* method;
        std::vector<RValue> args;
        const char* shown;
    };
    // Worked cases: charCodeAt() with no argument reads index 0, giving 97. indexOf("", 10) on
    // "abc" clamps the start to the length, giving 3. indexOf("c", -4) clamps the start to 0,
    // giving 2. slice(1, -2) on the 5-unit "h" E_ACUTE "llo" makes -2 into 3 and returns units 1
    // and 2. substring(4, 1) swaps its bounds to take 1..4, giving 'bcd'. slice(2, 1) gives ''
    // because the end comes before the start.
    const Case cases[] = {
        // Out of range is 0 for charCodeAt and "" for charAt.
        {"abc", "charCodeAt", {Number(3)}, "0"},
        {"abc", "charCodeAt", {Number(-1)}, "0"},
        {"abc", "charCodeAt", {Number(1e10)}, "0"},
        {"abc", "charCodeAt", {}, "97"},
        {"abc", "charAt", {Number(-1)}, "''"},
        {EMOJI, "charCodeAt", {Number(0)}, "55357"},
        {EMOJI, "charCodeAt", {Number(1)}, "56832"},
        {EMOJI, "charAt", {Number(0)}, "'\xED\xA0\xBD'"},
        {CYRILLIC, "charCodeAt", {Number(1)}, "1073"},
        {"ab", "concat", {Text("c"), Number(1), Bool(true)}, "'abc1true'"},
        {"abc", "indexOf", {Text(""), Number(10)}, "3"},
        {"abc", "indexOf", {Text("c"), Number(-4)}, "2"},
        {"abcabc", "indexOf", {Text("c"), Number(3)}, "5"},
        {"abcabc", "lastIndexOf", {Text("abc")}, "3"},
        {"abcabc", "lastIndexOf", {Text("abd")}, "-1"},
        {"abc", "lastIndexOf", {Text("a"), Number(-5)}, "0"},
        {"abcabc", "lastIndexOf", {Text("c"), Undefined()}, "-1"},
        {"ab", "lastIndexOf", {Text("abc")}, "-1"},
        {"a", "localeCompare", {Text("b")}, "-1"},
        {E_ACUTE, "localeCompare", {Text("z")}, "1"},
        {"abc", "localeCompare", {Text("abc")}, "0"},
        {"h" E_ACUTE "llo", "slice", {Number(1), Number(-2)}, "'" E_ACUTE "l'"},
        {"abc", "slice", {Number(-2)}, "'bc'"},
        {"abc", "slice", {Number(2), Number(1)}, "''"},
        {EMOJI "x", "slice", {Number(1)}, "'\xED\xB8\x80x'"},
        {"abcdef", "substring", {Number(4), Number(1)}, "'bcd'"},
        {"abc", "substring", {Number(-3), Undefined()}, "'abc'"},
        {"\xC4\xB0", "toLowerCase", {}, "'i'"},
        {"\xC7\x85", "toUpperCase", {}, "'\xC7\x84'"},
        {"Stra\xC3\x9F" "e", "toUpperCase", {}, "'STRA\xC3\x9F" "E'"},
        {"", "toUpperCase", {}, "''"},
        {" \x0B x \xEF\xBB\xBF", "trim", {}, "'\x0B x \xEF\xBB\xBF'"},
        {"\xE2\x80\xA8\t a \xC2\xA0\n", "trim", {}, "'a'"},
        {"  ", "trim", {}, "''"},
        {"abc", "toLocaleUpperCase", {}, "throw ReferenceError: unimplemented function"},
        {"abc", "toLocaleLowerCase", {}, "throw ReferenceError: unimplemented function"},
        {"abc", "valueOf", {}, "'abc'"},
    };
    // Each failure names the text and the method, so the failing row can be told apart in the
    // table.
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.text, c.method, c.args), c.shown) << c.text << "." << c.method;
}

TEST_F(StringObjectTest, ReceiversThatAreNoStringsAreRefused)
{
    // String.prototype is of class "[[String]]": its own toString refuses it.
    EXPECT_EQ(CallOn(JS_Prototypes.string, "toString", {}), "throw TypeError: NoMessage");
    // valueOf refuses the prototype with the same TypeError that toString gives.
    EXPECT_EQ(CallOn(JS_Prototypes.string, "valueOf", {}), "throw TypeError: NoMessage");
    // Its text is the text its toString gives: none.
    EXPECT_EQ(CallOn(JS_Prototypes.string, "concat", {Text("x")}), "throw TypeError: NoMessage");
}

TEST_F(StringObjectTest, ConstructorAndFromCharCode)
{
    RValue constructor;
    JS_GetPropertyValue(JS_Prototypes.string, &constructor, "constructor");
    // The constructor is read from String.prototype, and fromCharCode is then called with that
    // function object as the receiver.
    ASSERT_NE(JS_FunctionOf(&constructor), nullptr);
    VXObjectBase* string = constructor.pObject;
    struct Case {
        std::vector<RValue> args;
        const char* shown;
    };
    // Code units wrap modulo 65536 after the fraction is dropped. 65536 + 66 = 65602 wraps to 66,
    // giving 'B'. -65536 + 67.9 = -65468.1 becomes -65468, and -65468 + 65536 = 68, giving 'D'. A
    // null argument counts as 0, just as the explicit 0 does.
    const Case cases[] = {
        {{Number(0xD83D), Number(0xDE00)}, "'" EMOJI "'"},
        {{Number(0xE000)}, "'\xEE\x80\x80'"},
        {{Number(0x7F)}, "'\x7F'"},
        {{Number(65536 + 66)}, "'B'"},
        {{Number(-65536 + 67.9)}, "'D'"},
        {{Number(65), Number(0), Number(66)}, "'A'"},
        {{Number(0xD83D), Number(65)}, "'A'"},
        {{Number(65.9), Kind(VALUE_NULL), Number(66)}, "'A'"},
        {{Number(1e300), Number(65)}, "''"},
        {{}, "''"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallOn(string, "fromCharCode", c.args), c.shown);

    // String() and new String(): the text, or "".
    RValue result;
    // With no arguments, String() gives the empty text. With 1.5 it gives the text '1.5', not an
    // object.
    JS_String_Call(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Show(result), "''");
    RValue number = Number(1.5);
    JS_String_Call(&result, nullptr, nullptr, 1, &number);
    EXPECT_EQ(Show(result), "'1.5'");
    // new String(1.5) instead gives an object of class "String" that wraps "1.5", so its length is
    // 3 and index 2 reads '5'.
    JS_String_Construct(&result, nullptr, nullptr, 1, &number);
    ASSERT_EQ(Value_Kind(&result), VALUE_OBJECT);
    EXPECT_STREQ(result.pObject->m_className, "String");
    EXPECT_EQ(Member(result, "length"), "3");
    EXPECT_EQ(Member(result, "2"), "'5'");
    Value_Release(&result);
}

TEST_F(StringObjectTest, TextReplaceUsesTheFirstMatchAndTheTemplate)
{
    struct Case {
        const char* text;
        std::vector<RValue> args;
        const char* shown;
    };
    // Only the first match is replaced. For "aXbX", $& is "X", $` is "a" and $' is "bX", so the
    // first X becomes "[XabX]" and the second X stays. $$ gives one '$', while $1 and $x stay as
    // written. An empty needle matches at 0, and number arguments are turned into text.
    const Case cases[] = {
        {"aXbX", {Text("X"), Text("[$&$`$']")}, "'a[XabX]bX'"},
        {"abc", {Text("b"), Text("$")}, "'a$c'"},
        {"abc", {Text("b"), Text("$$-$1-$x")}, "'a$-$1-$xc'"},
        {"abc", {Text("z"), Text("y")}, "'abc'"},
        {"abc", {Text(""), Text("-")}, "'-abc'"},
        {"a1", {Number(1), Number(2)}, "'a2'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.text, "replace", c.args), c.shown) << c.text;
}

// The replacer's arguments, recorded by the native below.
std::string g_replacerArgs;

// A native function with the runtime's call signature. It ignores both object arguments, records
// every argument as Show prints it, and answers "<>".
void RecordingReplacer(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    g_replacerArgs.clear();
    for (int i = 0; i < argc; ++i)
        g_replacerArgs += StringFixture::Show(args[i]) + ";";
    Value_SetString(result, "<>");
}

TEST_F(StringObjectTest, TextReplaceCallsAReplacerWithTheByteOffset)
{
    RValue replacer = Object(JS_NewBuiltinFunction(RecordingReplacer, 3));
    // The offset passed to the replacer is 2, a byte count: E_ACUTE takes two bytes, although it
    // is a single UTF-16 unit.
    EXPECT_EQ(Call(E_ACUTE "x", "replace", {Text("x"), replacer}), "'" E_ACUTE "<>'");
    EXPECT_EQ(g_replacerArgs, "'x';2;'" E_ACUTE "x';");
}

TEST_F(StringObjectTest, ReplaceBuildsResultsOfAnyLength)
{
    // Before and after the match more than any fixed buffer would hold.
    const std::string before(40000, 'a');
    const std::string after(30000, 'b');
    const std::string text = before + "needle" + after;
    // The expected offset is built from before.size() (40000), so it matches the literal "|40000]"
    // in the template. The whole result is longer than 70000 bytes.
    const std::string expected = "'" + before + "[needle|" + std::to_string(before.size()) + "]" + after + "'";
    EXPECT_EQ(Call(text.c_str(), "replace", {Text("needle"), Text("[$&|40000]")}), expected);
}

TEST_F(StringObjectTest, TextsCutInsideACharacterEndAtTheTerminator)
{
    // A lead byte whose continuation bytes the terminator cuts off: every
    // reader stops at the zero byte (the sanitizers see any read past it).
    const char* const cut[] = {"a\xF0", "a\xE2", "a\xF0\x9F", "\xC3"};
    const char* const methods[] = {"toUpperCase", "trim", "slice", "charAt", "indexOf", "split"};
    for (const char* text : cut) {
        for (const char* method : methods) {
            // Each method gets Number(1) whatever arguments it usually takes. The only requirement
            // is that none of them throws.
            const std::string shown = Call(text, method, {Number(1)});
            EXPECT_EQ(shown.find("throw"), std::string::npos) << method << ": " << shown;
        }
        VXObjectBase* object = JS_NewStringObject(text);
        RValue length;
        JS_GetPropertyValue(object, &length, "length");
        // None of the cut texts has more than three bytes, so its length can be at most 3 whatever
        // the cut sequence decodes to.
        EXPECT_LE(length.val, 3.0) << text;
    }
}

TEST_F(StringObjectTest, TextSplitCutsAtBytes)
{
    struct Case {
        const char* text;
        std::vector<RValue> args;
        const char* shown;
    };
    // A limit of 2 keeps the first two pieces and a limit of 0 keeps none. Splitting "" by ""
    // gives no pieces, but splitting it by "x" gives one empty piece. A trailing separator leaves
    // an empty last piece. With no separator the whole text is one piece. Splitting E_ACUTE by ""
    // gives its two bytes as separate pieces.
    const Case cases[] = {
        {"a-b-c", {Text("-"), Number(2)}, "['a','b']"},
        {"a-b-c", {Text("-"), Number(0)}, "[]"},
        {"", {Text("")}, "[]"},
        {"", {Text("x")}, "['']"},
        {"abc", {Text("")}, "['a','b','c']"},
        {"a-", {Text("-")}, "['a','']"},
        {"a--b", {Text("--")}, "['a','b']"},
        {"abc", {}, "['abc']"},
        {"abc", {Undefined(), Number(0)}, "['abc']"},
        {E_ACUTE, {Text("")}, "['\xC3','\xA9']"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.text, "split", c.args), c.shown) << c.text;
}

}  // namespace
