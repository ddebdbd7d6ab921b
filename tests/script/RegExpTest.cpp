// RegExp objects and the RegExp sides of String.prototype's match, search,
// replace and split, called by name as scripts call them.
#include "tests/script/StringTestSupport.h"

#include "runner/core/Console.h"

namespace {

using RegExpTest = StringFixture;

#define E_ACUTE "\xC3\xA9"

TEST_F(RegExpTest, ConstructionReadsPatternAndFlags)
{
    struct Case {
        std::vector<RValue> args;
        const char* shown;  // toString of the object, or the error
    };
    const Case cases[] = {
        {{Text("a+"), Text("gim")}, "'/a+/gim'"},
        {{Text("a"), Text("mg")}, "'/a/gm'"},
        {{Undefined(), Undefined()}, "'//'"},
        {{Number(12)}, "'/12/'"},
        {{Text("a"), Text("gg")}, "throw SyntaxError: malformed flags in RegExp"},
        {{Text("a"), Text("x")}, "throw SyntaxError: malformed flags in RegExp"},
        {{Text("(a")}, "throw SyntaxError: missing )"},
        {{RegExp("b", "gi")}, "'/b/gi'"},
        {{RegExp("b", "g"), Text("g")}, "throw TypeError: flags is not undefined at RegExp construction"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args = c.args;
        RValue result;
        JS_ClearException();
        JS_RegExp_Construct(&result, nullptr, nullptr, int(args.size()), args.data());
        const std::string shown = Value_Kind(&result) == VALUE_OBJECT
                                      ? CallOn(result.pObject, "toString", {})
                                      : "throw " + PendingMember("name") + ": " + PendingMember("message");
        EXPECT_EQ(shown, c.shown);
        Value_Release(&result);
    }
    RValue re = RegExp("x", "m");
    EXPECT_EQ(Member(re, "source"), "'x'");
    EXPECT_EQ(Member(re, "multiline"), "true");
    EXPECT_EQ(Member(re, "global"), "false");
    EXPECT_EQ(Member(re, "lastIndex"), "0");
}

TEST_F(RegExpTest, ExecReportsGroupsIndexAndLastIndex)
{
    RValue re = RegExp("a(b)c", "g");
    EXPECT_EQ(CallOn(re.pObject, "exec", {Text("xabcabc")}), "['abc','b']");
    EXPECT_EQ(Member(re, "lastIndex"), "4");
    RValue match;
    RValue subject = Text("xabcabc");
    JS_RegExp_Exec(&match, re.pObject, nullptr, 1, &subject);
    EXPECT_EQ(Member(match, "index"), "4");
    EXPECT_EQ(Member(match, "input"), "'xabcabc'");
    EXPECT_EQ(Member(re, "lastIndex"), "7");
    EXPECT_EQ(CallOn(re.pObject, "exec", {Text("xabcabc")}), "null");
    EXPECT_EQ(Member(re, "lastIndex"), "0");
    Value_Release(&match);

    struct Case {
        const char* pattern;
        const char* subject;
        const char* shown;
        const char* lastIndex;
    };
    const Case cases[] = {
        // lastIndex moves although the regexp is not global.
        {"a", "ba", "['a']", "2"},
        // A group below the count that took no part is empty text; above
        // it, undefined.
        {"(a)|(b)", "xb", "['b','','b']", "2"},
        {"(a)|(b)", "a", "['a','a',undefined]", "1"},
        // Byte offsets of the UTF-8 text; "." is one byte.
        {E_ACUTE, "x" E_ACUTE, "['" E_ACUTE "']", "3"},
        {"x.", "x" E_ACUTE, "['x\xC3']", "2"},
        {"q", "abc", "null", "0"},
    };
    for (const Case& c : cases) {
        RValue regexp = RegExp(c.pattern);
        EXPECT_EQ(CallOn(regexp.pObject, "exec", {Text(c.subject)}), c.shown) << c.pattern;
        EXPECT_EQ(Member(regexp, "lastIndex"), c.lastIndex) << c.pattern;
    }
}

TEST_F(RegExpTest, MatchVectorsHoldEveryGroupOfThePattern)
{
    // 40 groups: more than a fixed vector of 33 pairs holds, which PCRE
    // answers with a count of 0 and no groups.
    std::string pattern;
    std::string subject;
    for (int i = 0; i < 40; ++i) {
        pattern += "(" + std::string(1, char('a' + i % 26)) + ")";
        subject += char('a' + i % 26);
    }
    RValue re = RegExp(pattern.c_str());
    RValue match;
    RValue text = Text(subject.c_str());
    JS_RegExp_Exec(&match, re.pObject, nullptr, 1, &text);
    ASSERT_EQ(Value_Kind(&match), VALUE_OBJECT);
    EXPECT_EQ(Member(match, "length"), "41");
    EXPECT_EQ(Member(match, "40"), "'n'");
    EXPECT_EQ(Call(subject.c_str(), "replace", {RegExp(pattern.c_str()), Text("$40$1")}), "'na'");
    Value_Release(&match);
}

TEST_F(RegExpTest, TestNeverMovesLastIndex)
{
    RValue re = RegExp("a", "g");
    EXPECT_EQ(CallOn(re.pObject, "test", {Text("a")}), "true");
    EXPECT_EQ(CallOn(re.pObject, "test", {Text("a")}), "true");
    EXPECT_EQ(Member(re, "lastIndex"), "0");
    EXPECT_EQ(CallOn(re.pObject, "test", {Text("b")}), "false");
}

TEST_F(RegExpTest, ThePrototypeHasNoPatternAndIsRefused)
{
    // RegExp.prototype is of class "RegExp" but was never compiled: a
    // search with it must end at once instead of retrying for ever.
    EXPECT_EQ(CallOn(JS_Prototypes.regExp, "exec", {Text("abc")}), "throw TypeError: NoMessage");
    EXPECT_EQ(CallOn(JS_Prototypes.regExp, "test", {Text("abc")}), "throw TypeError: NoMessage");
    EXPECT_EQ(CallOn(JS_Prototypes.regExp, "toString", {}), "'/(?:)/'");
    EXPECT_EQ(Call("abc", "match", {Object(JS_Prototypes.regExp)}), "null");
    EXPECT_EQ(Call("abc", "replace", {Object(JS_Prototypes.regExp), Text("x")}), "'abc'");
    RValue re = RegExp("a");
    RValue plain = Object(JS_NewPlainObject());
    RValue result;
    JS_RegExp_Exec(&result, plain.pObject, nullptr, 0, nullptr);
    EXPECT_EQ(PendingMember("name"), "TypeError");
    JS_ClearException();
    // The compiled pattern's owning value never reaches a script.
    EXPECT_EQ(Member(re, "[[RegExpPattern]]"), "unset");
    EXPECT_EQ(CallOn(re.pObject, "test", {Text("a")}), "true");
}

TEST_F(RegExpTest, APatternThatRunsAwayThrowsARangeErrorInsteadOfAnsweringNoMatch)
{
    // Nested quantifiers on a text that almost matches: PCRE gives up at
    // the match limit instead of running for minutes, and deep
    // backtracking stops at the recursion limit instead of the stack's end.
    // Neither says there is no match, so every method throws.
    const std::string runaway = std::string(40, 'a') + "!";
    const std::string deep = std::string(200000, 'a');
    const std::string thrown =
        "throw RangeError: RegExp match abandoned: the pattern backtracks past the match limit on this text";
    struct Case {
        const char* pattern;
        const std::string* subject;
        const char* method;
    };
    const Case cases[] = {
        {"(a+)+$", &runaway, "test"},
        {"(a|b)*c", &deep, "test"},
        {"(a+)+$", &runaway, "exec"},
    };
    for (const Case& c : cases) {
        RValue re = RegExp(c.pattern);
        EXPECT_EQ(CallOn(re.pObject, c.method, {Text(c.subject->c_str())}), thrown) << c.pattern;
    }
    for (const char* method : {"search", "match", "split"})
        EXPECT_EQ(Call(runaway.c_str(), method, {RegExp("(a+)+$")}), thrown) << method;
    EXPECT_EQ(Call(runaway.c_str(), "match", {RegExp("(a+)+$", "g")}), thrown);
    EXPECT_EQ(Call(runaway.c_str(), "replace", {RegExp("(a+)+$", "g"), Text("x")}), thrown);
}

TEST_F(RegExpTest, MatchAndSearch)
{
    struct Case {
        const char* text;
        const char* method;
        std::vector<RValue> args;
        const char* shown;
    };
    const Case cases[] = {
        {"xay", "search", {RegExp("a")}, "1"},
        {E_ACUTE "a", "search", {RegExp("a")}, "2"},
        {"abc", "search", {Text("c")}, "2"},
        {"abc", "search", {RegExp("z")}, "-1"},
        {"a1b22c333", "match", {RegExp("\\d+", "g")}, "['1','22','333']"},
        {"abc", "match", {RegExp("x*", "g")}, "['','','','']"},
        {"abc", "match", {RegExp("z", "g")}, "null"},
        {"abcb", "match", {Text("b")}, "['b']"},
        {"abc", "match", {}, "['']"},
        {"abc", "match", {Text("(")}, "throw SyntaxError: missing )"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.text, c.method, c.args), c.shown) << c.text << "." << c.method;
}

// The replacer's arguments, recorded by the native below.
std::string g_regexpReplacerArgs;

void RecordingRegExpReplacer(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    for (int i = 0; i < argc; ++i)
        g_regexpReplacerArgs += StringFixture::Show(args[i]) + ";";
    g_regexpReplacerArgs += "|";
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = argc == 4 ? 2.5 : 7;
}

void UndefinedReplacer(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue*)
{
    Value_Release(result);
    result->kind = VALUE_UNDEFINED;
}

TEST_F(RegExpTest, ReplaceWithARegExp)
{
    struct Case {
        const char* text;
        std::vector<RValue> args;
        const char* shown;
    };
    const Case cases[] = {
        {"aaa", {RegExp("a", "g"), Text("b")}, "'bbb'"},
        {"abc", {RegExp("b"), Text("[$`|$&|$']")}, "'a[a|b|c]c'"},
        {"abc", {RegExp("(b)"), Text("$1$2")}, "'abc'"},
        {"abc", {RegExp("(b)"), Text("$0$$$")}, "'ab$$c'"},
        {"abc", {RegExp("x"), Text("y")}, "'abc'"},
        {"abc", {RegExp("x*", "g"), Text("-")}, "'-a-b-c-'"},
        {"aBc", {RegExp("b", "i"), Text("_")}, "'a_c'"},
        {"a\nb", {RegExp("^b", "m"), Text("B")}, "'a\nB'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.text, "replace", c.args), c.shown) << c.text;

    // A replacer gets the groups, the byte offset and the subject; its
    // answer is written as the engine writes numbers.
    RValue replacer = Object(JS_NewBuiltinFunction(RecordingRegExpReplacer, 1));
    EXPECT_EQ(Call(E_ACUTE "ab", "replace", {RegExp("(a)(x)?", "g"), replacer}), "'" E_ACUTE "2.50b'");
    EXPECT_EQ(g_regexpReplacerArgs, "'a';'a';2;'" E_ACUTE "ab';|");

    // An undefined answer is the engine's run-time error (suppressed here,
    // so the replace goes on without it).
    Error_CodeFailed = false;
    Call("abc", "replace", {RegExp("b"), Object(JS_NewBuiltinFunction(UndefinedReplacer, 0))});
    EXPECT_TRUE(Error_CodeFailed);
    Error_CodeFailed = false;
}

TEST_F(RegExpTest, GlobalReplaceReplacesTheFirstHundredMatches)
{
    const std::string text(150, 'a');
    const std::string expected = "'" + std::string(100, 'b') + std::string(50, 'a') + "'";
    EXPECT_EQ(Call(text.c_str(), "replace", {RegExp("a", "g"), Text("b")}), expected);
}

TEST_F(RegExpTest, SplitWithARegExp)
{
    struct Case {
        const char* text;
        std::vector<RValue> args;
        const char* shown;
    };
    const Case cases[] = {
        {"a,b", {RegExp("(,)")}, "['a',',','b']"},
        {"", {RegExp("x")}, "['']"},
        {"", {RegExp("x*")}, "[]"},
        {"abc", {RegExp("x*")}, "['a','b','c']"},
        {"a1b2c", {RegExp("\\d"), Number(2)}, "['a','b']"},
        {"a1b", {RegExp("(\\d)"), Number(2)}, "['a','1']"},
        {"a,b,", {RegExp(",")}, "['a','b','']"},
        {"ab", {RegExp("$")}, "['ab']"},
        // Only groups below the match's count are pieces.
        {"a,b", {RegExp("(x)?,")}, "['a','b']"},
        {"a,b", {RegExp(",(x)?")}, "['a','b']"},
        {"a,b", {RegExp("(x)?(,)")}, "['a','',',','b']"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.text, "split", c.args), c.shown) << c.text;
}

}  // namespace
