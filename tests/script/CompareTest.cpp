// The script comparisons, with the departures the runtime keeps: int32 ==
// int32 is never true, true === 1 is true, strings order by code point.
#include "tests/script/ScriptTestSupport.h"

#include <cmath>

#include "runner/script/ScriptCompare.h"

namespace {

using CompareTest = ScriptFixture;

// Runs the script's == and expects a status of 0, meaning nothing was thrown; the answer is read
// from result.val, where any nonzero number counts as true.
bool Equals(const RValue& x, const RValue& y)
{
    RValue result;
    EXPECT_EQ(JS_AbstractEquals(&result, &x, &y), 0);
    return result.val != 0.0;
}

// 1 (less), 0 (not less) or -1 (undefined: NaN took part).
int Less(const RValue& x, const RValue& y)
{
    RValue result;
    EXPECT_EQ(JS_RelationalCompare(&result, &x, &y, true), 0);
    // A decided comparison leaves 1 or 0 in result.val; an undefined result becomes -1 so a NaN
    // case cannot pass for a plain false.
    return Value_Kind(&result) == VALUE_UNDEFINED ? -1 : int(result.val);
}

TEST_F(CompareTest, AbstractAndStrictEquality)
{
    const RValue nan = Number(std::nan(""));
    const RValue seven = Int32(7);
    struct Case {
        const char* what;
        RValue x;
        RValue y;
        bool equal;
        bool strict;
    };
    // Each row gives the expected == answer and the expected === answer. The rows built from seven
    // hold an Int32 value, and for them the two answers differ.
    const Case cases[] = {
        {"null, undefined", Kind(VALUE_NULL), Kind(VALUE_UNDEFINED), true, false},
        {"null, 0", Kind(VALUE_NULL), Number(0), false, false},
        {"NaN, NaN", nan, nan, false, false},
        {"'1', 1", Text("1"), Number(1), true, false},
        {"true, 1", Bool(true), Number(1), true, true},
        {"'1', true", Text("1"), Bool(true), true, false},
        {"'', 0", Text(""), Number(0), true, false},
        {"int32 7, itself", seven, seven, false, true},
        {"int32 7, 7", seven, Number(7), false, true},
        {"'a', 'a'", Text("a"), Text("a"), true, true},
        {"0, false", Number(0), Bool(false), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Equals(c.x, c.y), c.equal) << c.what;
        EXPECT_EQ(JS_StrictEquals(&c.x, &c.y), c.strict) << c.what;
        // === is checked in both orders, so each row also shows the strict answer does not depend
        // on which side a value is on.
        EXPECT_EQ(JS_StrictEquals(&c.y, &c.x), c.strict) << c.what << " (swapped)";
    }
}

TEST_F(CompareTest, ObjectsCompareByIdentityOrThroughValueOf)
{
    // Two fresh plain objects are different identities, so == between them is false while an
    // object against itself is true.
    VXObjectBase* a = JS_NewPlainObject();
    VXObjectBase* b = JS_NewPlainObject();
    EXPECT_TRUE(Equals(Object(a), Object(a)));
    EXPECT_FALSE(Equals(Object(a), Object(b)));
    // An object without methods (no prototype: Object.prototype has
    // toString and valueOf) cannot become a primitive.
    a->m_prototype = nullptr;
    RValue result;
    const RValue text = Text("x");
    const RValue object = Object(a);
    // A status of 1 means the comparison threw; the pending error's message names the right-hand
    // side, which is the object here.
    EXPECT_EQ(JS_AbstractEquals(&result, &text, &object), 1);
    EXPECT_EQ(PendingMember("message"), "Failed to convert right-hand-side of == to a primitive.");
}

TEST_F(CompareTest, RelationalOrder)
{
    struct Case {
        RValue x;
        RValue y;
        int less;
    };
    // A proper prefix orders first ('ab' before 'abc'), and equal texts give 0, not less.
    // -Infinity is below the most negative finite value, and -0 against +0 is not less because
    // they compare equal.
    const Case cases[] = {
        {Text("ab"), Text("abc"), 1},
        {Text("abc"), Text("ab"), 0},
        {Text("b"), Text("a"), 0},
        {Text(""), Text(""), 0},
        {Text("\xEF\xBF\xBD"), Text("\xF0\x90\x80\x80"), 1},  // U+FFFD before U+10000
        {Text("\xD0\x96"), Text("\xD0\xAF"), 1},              // two Cyrillic letters in code point order
        {Number(1), Number(std::nan("")), -1},
        {Number(-HUGE_VAL), Number(-1e308), 1},
        {Number(-0.0), Number(0.0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Less(c.x, c.y), c.less) << Value_KindName(&c.x);
}

}  // namespace
