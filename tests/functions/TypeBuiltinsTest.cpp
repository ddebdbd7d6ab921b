// The type tests and typeof on a value of every kind.
#include "functions/BuiltinCalls.h"
#include "runner/functions/MathBuiltins.h"

#include <string>

namespace {

// The fixture is built anew for each test, so `calls` starts every test with only the functions
// TypeBuiltins_Register adds and with no reports left over from an earlier test.
class TypeBuiltinsTest : public ::testing::Test {
protected:
    BuiltinCalls calls{TypeBuiltins_Register};
};

// A data structure marks a list or map it holds in the top byte of the
// kind word.
constexpr uint32_t kNestedMapMark = 1u << 31;

// Builds a one-element number array and sets bit 31 of its kind word. The table below expects
// typeof to still name it "array" while none of the tests in kTests returns 1 for it.
RValue MarkedArray()
{
    RValue v = NumberArray({1});
    v.kind |= kNestedMapMark;
    return v;
}

// Builds a bool whose payload is 1.0. The later test expects is_nan to accept it without a report,
// reading it as the number 1.
RValue BoolTrue()
{
    RValue v = Raw(VALUE_BOOL);
    v.val = 1.0;
    return v;
}

// `make` is called again for every call below, so each built-in gets a value of its own.
// `typeName` is the text typeof must return.
struct KindCase {
    RValue (*make)();
    const char* typeName;
    const char* trueTest;  // the one is_ test that holds, or null
};

// The rows with a null trueTest are object, accessor, null, iterator, unset and the marked array.
// No test in kTests may return 1 for these kinds.
const KindCase kKinds[] = {
    {[] { return Real(1); }, "number", "is_real"},
    {[] { return Text("a"); }, "string", "is_string"},
    {[] { return NumberArray({1, 2}); }, "array", "is_array"},
    {[] { return Raw(VALUE_PTR, 0x1234); }, "ptr", "is_ptr"},
    {[] { return Raw(VALUE_VEC3); }, "vec3", "is_vec3"},
    {Undefined, "undefined", "is_undefined"},
    {[] { return Raw(VALUE_OBJECT); }, "object", nullptr},
    {[] { return Raw(VALUE_INT32, 5); }, "int32", "is_int32"},
    {[] { return Raw(VALUE_VEC4); }, "vec4", "is_vec4"},
    {[] { return Raw(VALUE_VEC44); }, "vec44", "is_matrix"},
    {[] { return Raw(VALUE_INT64, 5); }, "int64", "is_int64"},
    {[] { return Raw(VALUE_ACCESSOR); }, "accessor", nullptr},
    {[] { return Raw(VALUE_NULL); }, "null", nullptr},
    {BoolTrue, "bool", "is_bool"},
    {[] { return Raw(VALUE_ITERATOR); }, "iterator", nullptr},
    {[] { return Raw(VALUE_UNSET); }, "unknown", nullptr},
    {MarkedArray, "array", nullptr},
};

// Eleven tests are checked against every kind. A vec44 value is expected to pass is_matrix, since
// no is_vec44 is listed.
const char* const kTests[] = {"is_bool", "is_real",  "is_string", "is_array", "is_undefined", "is_int32",
                              "is_int64", "is_ptr", "is_vec3", "is_vec4", "is_matrix"};

TEST_F(TypeBuiltinsTest, EachKindPassesExactlyItsOwnTest)
{
    for (const KindCase& k : kKinds) {
        for (const char* test : kTests) {
            // Exactly one test per kind may answer 1. For example, Raw(VALUE_INT32, 5) expects 1
            // from is_int32 and 0 from the other ten.
            const bool expected = k.trueTest != nullptr && std::string(test) == k.trueTest;
            EXPECT_EQ(calls.Number(test, Args(k.make())), expected ? 1.0 : 0.0) << test << " of a " << k.typeName;
        }
        // typeof must answer a string equal to typeName. The result is released once it has been
        // compared.
        RValue name = calls.Call("typeof", Args(k.make()));
        ASSERT_EQ(Value_Kind(&name), VALUE_STRING);
        EXPECT_STREQ(Value_GetCString(&name), k.typeName);
        Value_Release(&name);
    }
    // No call in the whole loop, for any kind, may have raised a report.
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(TypeBuiltinsTest, NaNAndInfinityReadTheirArgumentAsANumber)
{
    constexpr double kNaN = __builtin_nan("");
    constexpr double kInf = __builtin_inf();
    struct Case {
        double x;
        double nan;
        double infinity;
    } cases[] = {{kNaN, 1, 0}, {kInf, 0, 1}, {-kInf, 0, 1}, {5, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(calls.Number("is_nan", {c.x}), c.nan) << c.x;
        EXPECT_EQ(calls.Number("is_infinity", {c.x}), c.infinity) << c.x;
    }
    // A bool reads as the number 1, so is_nan gives 0 and raises no report, unlike the string and
    // array arguments below.
    EXPECT_EQ(calls.Number("is_nan", Args(BoolTrue())), 0);
    EXPECT_TRUE(calls.reports.empty());

    // A string argument is refused with a type report that names the argument's kind and the
    // expected Number.
    calls.Number("is_nan", Args(Text("abc")));
    EXPECT_TRUE(calls.OnlyReport("is_nan argument 1 incorrect type (string) expecting a Number (VXGR)", true));
    calls.Number("is_infinity", Args(NumberArray({1})));
    EXPECT_TRUE(calls.OnlyReport("is_infinity argument 1 incorrect type (array) expecting a Number (VXGR)", true));
}

}  // namespace
