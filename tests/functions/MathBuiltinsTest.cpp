// The math and random built-ins as scripts call them.
#include "functions/BuiltinCalls.h"
#include "runner/core/Random.h"
#include "runner/functions/MathBuiltins.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh BuiltinCalls with the math group registered. SetUp resets the global
// epsilon and the generator seed, so no test depends on what an earlier test left behind.
class MathBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // MathEpsilon is global state that the math built-ins share. The epsilon test changes it,
        // so it is restored both before and after every test.
        MathEpsilon = 1e-05;
        // A fixed seed makes every random draw in a test repeat from run to run.
        Random_Seed(0);
    }
    void TearDown() override { MathEpsilon = 1e-05; }

    // reports collects whatever the built-ins raise while a test runs; most tests end by requiring
    // it to be empty.
    BuiltinCalls calls{Function_Math_Register};
};

// One call of a built-in with plain number arguments and the number it must give.
struct NumberCase {
    const char* name;
    std::vector<double> args;
    double expected;
};

// Runs every case first and checks the report list only once, at the end. A case that raises a
// report, such as sqrt(-1), therefore fails the whole batch, which is why domain errors have their
// own test.
void ExpectNumbers(BuiltinCalls& calls, const std::vector<NumberCase>& cases)
{
    for (const NumberCase& c : cases) {
        const double got = calls.Number(c.name, c.args);
        EXPECT_TRUE(SameNumber(got, c.expected))
            << c.name << " of " << testing::PrintToString(c.args) << " gave " << got << ", expected " << c.expected;
    }
    EXPECT_TRUE(calls.reports.empty());
}

// Compiler built-ins give a quiet NaN and positive infinity as constant expressions.
constexpr double kNaN = __builtin_nan("");
constexpr double kInf = __builtin_inf();
// 2^63 is one past the largest int64, so round and irandom are tested exactly at the edge of the
// 64-bit range.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Checks each entry's name and argument count in table order. An argc of -1 marks the variadic
// built-ins: array_create, min, max, mean, median and choose.
TEST_F(MathBuiltinsTest, TheGroupIsRegisteredInOrderWithItsCounts)
{
    struct Entry {
        const char* name;
        int32_t argc;
    };
    const Entry expected[] = {
    {"is_bool", 1}, {"is_real", 1}, {"is_string", 1}, {"is_array", 1}, {"is_undefined", 1}, {"is_int32", 1},
    {"is_int64", 1}, {"is_ptr", 1}, {"is_vec3", 1}, {"is_vec4", 1}, {"is_matrix", 1}, {"is_nan", 1},
    {"is_infinity", 1}, {"typeof", 1}, {"array_length_1d", 1}, {"array_length_2d", 2}, {"array_height_2d", 1},
    {"array_get", 2}, {"array_set", 3}, {"array_set_pre", 3}, {"array_set_post", 3}, {"array_get_2D", 2},
    {"array_set_2D", 3}, {"array_set_2D_pre", 3}, {"array_set_2D_post", 3}, {"array_equals", 2},
    {"array_create", -1}, {"array_copy", 5}, {"random", 1}, {"random_range", 2}, {"irandom", 1},
    {"irandom_range", 2}, {"random_use_old_version", 1}, {"random_set_seed", 1}, {"random_get_seed", 0},
    {"randomize", 0}, {"randomise", 0}, {"abs", 1}, {"round", 1}, {"floor", 1}, {"ceil", 1}, {"sign", 1},
    {"frac", 1}, {"sqrt", 1}, {"sqr", 1}, {"exp", 1}, {"ln", 1}, {"log2", 1}, {"log10", 1}, {"sin", 1},
    {"cos", 1}, {"tan", 1}, {"arcsin", 1}, {"arccos", 1}, {"arctan", 1}, {"arctan2", 2}, {"dsin", 1},
    {"dcos", 1}, {"dtan", 1}, {"darcsin", 1}, {"darccos", 1}, {"darctan", 1}, {"darctan2", 2},
    {"degtorad", 1}, {"radtodeg", 1}, {"power", 2}, {"logn", 2}, {"min", -1}, {"max", -1}, {"min3", 3},
    {"max3", 3}, {"mean", -1}, {"median", -1}, {"choose", -1}, {"clamp", 3}, {"lerp", 3}, {"real", 1},
    {"bool", 1}, {"string", 1}, {"int64", 1}, {"ptr", 1}, {"string_format", 3}, {"chr", 1}, {"ansi_char", 1},
    {"ord", 1}, {"string_length", 1}, {"string_pos", 2}, {"string_copy", 3}, {"string_char_at", 2},
    {"string_ord_at", 2}, {"string_byte_length", 1}, {"string_byte_at", 2}, {"string_set_byte_at", 3},
    {"string_delete", 3}, {"string_insert", 3}, {"string_lower", 1}, {"string_upper", 1},
    {"string_repeat", 2}, {"string_letters", 1}, {"string_digits", 1}, {"string_lettersdigits", 1},
    {"string_replace", 3}, {"string_replace_all", 3}, {"string_count", 2}, {"string_hash_to_newline", 1},
    {"point_distance", 4}, {"point_direction", 4}, {"lengthdir_x", 2}, {"lengthdir_y", 2},
    {"point_distance_3d", 6}, {"dot_product", 4}, {"dot_product_normalised", 4},
    {"dot_product_normalized", 4}, {"dot_product_3d", 6}, {"dot_product_3d_normalised", 6},
    {"dot_product_3d_normalized", 6}, {"math_set_epsilon", 1}, {"math_get_epsilon", 0},
    {"angle_difference", 1},
    };
    // Asserted rather than expected, so the loop below never indexes past either table when the
    // counts differ.
    ASSERT_EQ(Function_Count, int32_t(std::size(expected)));
    for (int32_t i = 0; i < Function_Count; ++i) {
        EXPECT_STREQ(Function_Table[i].name, expected[i].name) << "entry " << i;
        EXPECT_EQ(Function_Table[i].argc, expected[i].argc) << expected[i].name;
    }

    // Aliases share one function.
    const std::pair<const char*, const char*> aliases[] = {
        {"randomize", "randomise"},
        {"dot_product_normalised", "dot_product_normalized"},
        {"dot_product_3d_normalised", "dot_product_3d_normalized"},
        {"min", "min3"},
        {"max", "max3"},
    };
    // Function_Find fills the index; both names must resolve before their entries are compared.
    for (const auto& [a, b] : aliases) {
        int32_t ia = -1, ib = -1;
        ASSERT_TRUE(Function_Find(a, &ia) && Function_Find(b, &ib));
        // Comparing function pointers shows each alias runs the same code. min/min3 and max/max3
        // share a function even though their registered counts differ (-1 against 3).
        EXPECT_EQ(Function_Table[ia].function, Function_Table[ib].function) << a << " / " << b;
    }
}

// round sends halves to the even neighbour (2.5 to 2, -2.5 to -2, 1e15+0.5 to 1e15). Values it
// cannot hold as int64 (±2^63, infinity, NaN) give 0. sign(NaN) is -1, frac keeps the sign of its
// input, and degtorad(180) gives pi rounded to single precision.
TEST_F(MathBuiltinsTest, RoundingPowersAndLogarithms)
{
    ExpectNumbers(calls, {
        {"abs", {-2.5}, 2.5},
        {"round", {0.5}, 0},
        {"round", {1.5}, 2},
        {"round", {2.5}, 2},
        {"round", {3.5}, 4},
        {"round", {-0.5}, 0},
        {"round", {-2.5}, -2},
        {"round", {-2.6}, -3},
        {"round", {1e15 + 0.5}, 1e15},
        {"round", {kTwoTo63}, 0},
        {"round", {-kTwoTo63}, 0},
        {"round", {kInf}, 0},
        {"round", {kNaN}, 0},
        {"floor", {-1.5}, -2},
        {"ceil", {-1.5}, -1},
        {"sign", {0}, 0},
        {"sign", {-3}, -1},
        {"sign", {0.001}, 1},
        {"sign", {kNaN}, -1},
        {"frac", {-1.25}, -0.25},
        {"frac", {3.75}, 0.75},
        {"sqrt", {16}, 4},
        {"sqr", {-3}, 9},
        {"exp", {0}, 1},
        {"ln", {1}, 0},
        {"ln", {0}, -kInf},
        {"ln", {-1}, kNaN},
        {"log2", {8}, 3},
        {"log10", {1000}, 3},
        {"power", {2, 10}, 1024},
        {"power", {-8, 1.0 / 3}, kNaN},
        {"logn", {2, 8}, 3},
        {"degtorad", {180}, 3.1415927410125732},
        {"radtodeg", {3.1415927410125732}, 180},
    });
}

// Empty min, max, mean and median give 0. An even-sized median takes the upper middle value
// (1,2,3,4 gives 3). clamp(5,10,0) gives 0, the upper bound, even though the bounds are crossed.
// lerp does not limit t: 2+(6-2)*1.5 = 8. The dot products are 1*3+2*4 = 11 and 1*4+2*5+3*6 = 32.
TEST_F(MathBuiltinsTest, AggregatesClampAndLerp)
{
    ExpectNumbers(calls, {
        {"min", {}, 0},
        {"max", {}, 0},
        {"min", {4, -2, 7}, -2},
        {"max3", {4, -2, 7}, 7},
        {"mean", {}, 0},
        {"mean", {1, 2, 3, 4}, 2.5},
        {"median", {}, 0},
        {"median", {1, 2, 3, 4}, 3},
        {"median", {9, 1, 5}, 5},
        {"median", {3, -1, -1, 8, 2}, 2},
        {"clamp", {5, 10, 0}, 0},
        {"clamp", {-1, 0, 10}, 0},
        {"clamp", {11, 0, 10}, 10},
        {"lerp", {2, 6, 0.25}, 3},
        {"lerp", {2, 6, 1.5}, 8},
        {"dot_product", {1, 2, 3, 4}, 11},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
    });
}

// A NaN among the values sorts somewhere but never upsets the sort: the
// answer is one of the values.
TEST_F(MathBuiltinsTest, MedianWithNaNStaysAmongItsValues)
{
    // Three NaNs among four numbers; the median may come out as NaN or as one of the real values,
    // but never as anything else.
    const double got = calls.Number("median", {kNaN, 3, kNaN, 1, 2, kNaN, 5});
    EXPECT_TRUE(std::isnan(got) || got == 1 || got == 2 || got == 3 || got == 5) << got;

    // Forty values given in descending order, 39 down to 0. After sorting, the upper middle of 40
    // is index 20, which holds 20.
    std::vector<double> many;
    for (int i = 39; i >= 0; --i)
        many.push_back(i);
    EXPECT_EQ(calls.Number("median", many), 20);
}

// min and max hand back the chosen argument with its kind intact, not a converted number.
TEST_F(MathBuiltinsTest, MinAndMaxReturnTheWinningArgumentItself)
{
    // Equal numbers: the first wins, keeping its kind (a digit-led string
    // reads as its number).
    RValue best = calls.Call("max", Args(Real(1), Text("3"), Real(3)));
    // In max(1, "3", 3), the string "3" beats 1 and ties with the later 3. On a tie the first
    // wins, so the string comes back.
    ASSERT_EQ(Value_Kind(&best), VALUE_STRING);
    EXPECT_STREQ(Value_GetCString(&best), "3");
    Value_Release(&best);

    // In min("5", int32 2, 2.0), the int32 2 ties with 2.0 and comes first, so the result is the
    // int32.
    best = calls.Call("min", Args(Text("5"), Raw(VALUE_INT32, 2), Real(2)));
    ASSERT_EQ(Value_Kind(&best), VALUE_INT32);
    EXPECT_EQ(best.v32, 2);
    Value_Release(&best);

    // The direct form reads pointers to the values.
    RValue a = Real(4), b = Text("12"), c = Real(-1);
    // The direct form takes a count and an array of pointers to the arguments.
    RValue* pointers[] = {&a, &b, &c};
    // The result starts as 99 so the test shows that each call overwrites it.
    RValue result = Real(99);
    Math_Max(result, 3, pointers);
    EXPECT_EQ(Value_Kind(&result), VALUE_STRING);
    // A count of 2 means the result now holds a reference to b's string alongside b itself.
    EXPECT_EQ(b.pString->Count(), 2);
    // min picks c (-1), and the result drops its reference to the string.
    Math_Min(result, 3, pointers);
    EXPECT_EQ(b.pString->Count(), 1) << "the string released when the result changed";
    EXPECT_EQ(Value_Kind(&result), VALUE_NUMBER);
    EXPECT_EQ(result.val, -1);
    // With a count of zero the direct min gives 0, matching the empty built-in call.
    Math_Min(result, 0, pointers);
    EXPECT_EQ(result.val, 0);
    // b is released only after the result stops pointing at its string.
    Value_Release(&b);
    EXPECT_TRUE(calls.reports.empty());
}

// Values computed independently in Python: math's double-precision
// functions, every single-precision step rounded with
// struct.unpack('f', struct.pack('f', x)), snaps applied as documented.
TEST_F(MathBuiltinsTest, SinglePrecisionResultsMatchIndependentValues)
{
    // Other cases to note: sin of the float nearest pi snaps to exactly 0. dtan(90) gives a large
    // finite value, not infinity. point_direction treats y as growing downward, so (0,0) to (0,10)
    // is 270. lengthdir_y is negated. angle_difference wraps into [-180,180): (10,350) gives
    // 10-350+360 = 20, (725.5,-3.25) gives 728.75-720 = 8.75, and (-1000,1000) gives -2000+2160 =
    // 160.
    ExpectNumbers(calls, {
        {"sin", {1.0}, 0.8414709568023682},
        {"cos", {1.0}, 0.5403022766113281},
        {"tan", {1.0}, 1.5574077367782593},
        {"sin", {0.5}, 0.4794255495071411},
        {"cos", {0.5}, 0.8775825500488281},
        {"tan", {0.5}, 0.5463024973869324},
        {"sin", {-2.25}, -0.7780731916427612},
        {"cos", {-2.25}, -0.6281736493110657},
        {"tan", {-2.25}, 1.2386276721954346},
        {"sin", {3.14159274}, 0.0},
        {"cos", {3.14159274}, -1.0},
        {"tan", {3.14159274}, 0.0},
        {"sin", {100.0}, -0.5063656568527222},
        {"cos", {100.0}, 0.8623188734054565},
        {"tan", {100.0}, -0.587213933467865},
        {"arcsin", {0.3}, 0.30469265580177307},
        {"arccos", {0.3}, 1.2661036252975464},
        {"darcsin", {0.3}, 17.45760154724121},
        {"darccos", {0.3}, 72.54238891601562},
        {"arcsin", {-0.7}, -0.7753974795341492},
        {"arccos", {-0.7}, 2.346193790435791},
        {"darcsin", {-0.7}, -44.427001953125},
        {"darccos", {-0.7}, 134.427001953125},
        {"arcsin", {1.0}, 1.5707963705062866},
        {"arccos", {1.0}, 0.0},
        {"darcsin", {1.0}, 90.0},
        {"darccos", {1.0}, 0.0},
        {"arctan", {2.0}, 1.1071487665176392},
        {"darctan", {2.0}, 63.4349479675293},
        {"arctan", {-0.1}, -0.09966865181922913},
        {"darctan", {-0.1}, -5.710592746734619},
        {"arctan2", {1.0, -1.0}, 2.356194496154785},
        {"darctan2", {1.0, -1.0}, 135.0},
        {"arctan2", {-1.0, -1.0}, -2.356194496154785},
        {"darctan2", {-1.0, -1.0}, -135.0},
        {"arctan2", {0.5, 2.0}, 0.244978666305542},
        {"darctan2", {0.5, 2.0}, 14.036243438720703},
        {"dsin", {180.0}, 0.0},
        {"dcos", {180.0}, -1.0},
        {"dtan", {180.0}, 0.0},
        {"dsin", {30.0}, 0.5},
        {"dcos", {30.0}, 0.8660253882408142},
        {"dtan", {30.0}, 0.5773502588272095},
        {"dsin", {60.0}, 0.866025447845459},
        {"dcos", {60.0}, 0.4999999701976776},
        {"dtan", {60.0}, 1.732050895690918},
        {"dsin", {90.0}, 1.0},
        {"dcos", {90.0}, 0.0},
        {"dtan", {90.0}, -22877332.0},
        {"dsin", {45.0}, 0.7071067690849304},
        {"dcos", {45.0}, 0.7071067690849304},
        {"dtan", {45.0}, 1.0},
        {"dsin", {-270.0}, 1.0},
        {"dcos", {-270.0}, 0.0},
        {"dtan", {-270.0}, 83858280.0},
        {"dsin", {33.3}, 0.5490227937698364},
        {"dcos", {33.3}, 0.8358073830604553},
        {"dtan", {33.3}, 0.6568772196769714},
        {"point_direction", {0.0, 0.0, 0.0, 10.0}, 270.0},
        {"point_direction", {0.0, 0.0, 0.0, -10.0}, 90.0},
        {"point_direction", {3.0, 3.0, 3.0, 3.0}, 0.0},
        {"point_direction", {0.0, 0.0, -1.0, 0.0}, 180.0},
        {"point_direction", {0.0, 0.0, 1.0, -1.0}, 45.0},
        {"point_direction", {0.0, 0.0, 3.0, 4.0}, 306.8699035644531},
        {"point_direction", {1.5, 2.25, -7.1, 9.3}, 219.3437957763672},
        {"point_direction", {10.0, 10.0, 20.0, 9.99}, 0.05729706957936287},
        {"lengthdir_x", {10.0, 90.0}, -0.0},
        {"lengthdir_y", {10.0, 90.0}, -10.0},
        {"lengthdir_x", {10.0, 60.0}, 4.999999523162842},
        {"lengthdir_y", {10.0, 60.0}, -8.66025447845459},
        {"lengthdir_x", {7.0, 45.0}, 4.949747562408447},
        {"lengthdir_y", {7.0, 45.0}, -4.949747562408447},
        {"lengthdir_x", {3.0, 200.0}, -2.819077968597412},
        {"lengthdir_y", {3.0, 200.0}, 1.0260604619979858},
        {"lengthdir_x", {2.00004, 0.0}, 2.0},
        {"lengthdir_y", {2.00004, 0.0}, -0.0},
        {"lengthdir_x", {1.99996, 0.0}, 1.999959945678711},
        {"lengthdir_y", {1.99996, 0.0}, -0.0},
        {"lengthdir_x", {-2.00004, 0.0}, -2.0},
        {"lengthdir_y", {-2.00004, 0.0}, 0.0},
        {"lengthdir_x", {5.0, 180.0}, -5.0},
        {"lengthdir_y", {5.0, 180.0}, 0.0},
        {"point_distance", {0.0, 0.0, 3.0, 4.0}, 5.0},
        {"point_distance", {1.1, 2.2, 3.3, 4.4}, 3.11126971244812},
        {"point_distance_3d", {1.0, 2.0, 3.0, 4.0, 6.0, 8.5}, 7.433034420013428},
        {"dot_product_normalised", {1.0, 0.0, 0.0, 1.0}, 0.0},
        {"dot_product_normalized", {1.0, 2.0, 3.0, 4.0}, 0.9838699102401733},
        {"dot_product_3d_normalised", {1.0, 2.0, 3.0, -4.0, 5.0, 0.5}, 0.3120938837528229},
        {"angle_difference", {10.0, 350.0}, 20.0},
        {"angle_difference", {350.0, 10.0}, -20.0},
        {"angle_difference", {180.0, 0.0}, -180.0},
        {"angle_difference", {725.5, -3.25}, 8.75},
        {"angle_difference", {-1000.0, 1000.0}, 160.0},
    });
}

// The direct functions take floats, and the built-ins must give exactly the same value, not merely
// a close one.
TEST_F(MathBuiltinsTest, DirectFormsAgreeWithTheBuiltins)
{
    // Inputs are written as floats so both paths start from the same rounded values; 2.00004f and
    // 1.99996f sit on either side of the lengthdir snap.
    const float directions[][4] = {{0, 0, 0, 10}, {0, 0, -1, 0}, {1.5f, 2.25f, -7.1f, 9.3f}, {10, 10, 20, 9.99f}};
    for (const auto& d : directions)
        EXPECT_EQ(double(Math_PointDirection(d[0], d[1], d[2], d[3])),
                  calls.Number("point_direction", {d[0], d[1], d[2], d[3]}));
    const float lengths[][2] = {{10, 90}, {3, 200}, {2.00004f, 0}, {1.99996f, 0}};
    for (const auto& l : lengths) {
        EXPECT_EQ(double(Math_LengthdirX(l[0], l[1])), calls.Number("lengthdir_x", {l[0], l[1]}));
        EXPECT_EQ(double(Math_LengthdirY(l[0], l[1])), calls.Number("lengthdir_y", {l[0], l[1]}));
    }
    // The direct cosine stays in double precision but snaps like the rest.
    EXPECT_EQ(Math_Cos(3.14159265358979323846 / 2), 0.0);
    // Away from snap points the direct cosine equals std::cos exactly, showing it does no float
    // rounding.
    EXPECT_EQ(Math_Cos(1.0), std::cos(1.0));
    EXPECT_EQ(Math_Sign(kNaN), -1);
    EXPECT_EQ(Math_Abs(-0.5), 0.5);
    // The conversion uses pi rounded to single precision, the same constant degtorad(180) gives.
    EXPECT_EQ(Math_DegToRad(90), 3.1415927410125732 / 2);
}

// An argument outside the domain gives 0 and exactly one report. NaN counts as out of domain too;
// sqrt reports NaN with its negative-number message, and the degree forms use the radian
// functions' messages.
TEST_F(MathBuiltinsTest, DomainErrorsAreReportedAndGiveZero)
{
    struct Case {
        const char* name;
        double x;
        const char* message;
    } cases[] = {
        {"sqrt", -1, "Cannot apply sqrt to negative number."},
        {"sqrt", kNaN, "Cannot apply sqrt to negative number."},
        {"arcsin", 1.5, "Error in function arcsin()."},
        {"darcsin", -2, "Error in function arcsin()."},
        {"arcsin", kNaN, "Error in function arcsin()."},
        {"arccos", 2, "Error in function arccos()."},
        {"darccos", kNaN, "Error in function arccos()."},
    };
    // Each call is checked for its result and then for a report list holding only its own message.
    for (const Case& c : cases) {
        EXPECT_EQ(calls.Number(c.name, {c.x}), 0) << c.name;
        EXPECT_TRUE(calls.OnlyReport(c.message, false)) << c.name << " " << c.x;
    }
}

// The message names the built-in, the 1-based argument position and the kind it received. Its
// trailing code differs between built-ins and is matched exactly.
TEST_F(MathBuiltinsTest, WrongArgumentKindsRaiseTheGettersErrors)
{
    struct Case {
        const char* name;
        ArgList args;
        const char* message;
    } cases[] = {
        {"abs", Args(Text("abc")), "abs argument 1 incorrect type (string) expecting a Number (VXGR)"},
        {"sin", Args(Undefined()), "sin argument 1 incorrect type (undefined) expecting a Number (VXGF)"},
        {"point_distance", Args(Real(0), Real(0), Real(1), NumberArray({1})),
         "point_distance argument 4 incorrect type (array) expecting a Number (VXGF)"},
        {"irandom", Args(Text("x")), "irandom argument 1 incorrect type (string) expecting a Number"},
        {"max", Args(Real(1), Undefined()), "max argument 2 incorrect type (undefined) expecting a Number (VXGR)"},
    };
    // Not const, because each case's arguments are moved into the call.
    for (Case& c : cases) {
        RValue result = calls.Call(c.name, std::move(c.args));
        // The result is released even though the call failed, so no value outlives the check.
        Value_Release(&result);
        EXPECT_TRUE(calls.OnlyReport(c.message, true)) << c.name;
    }
    // A string that begins with a digit is read as its number.
    EXPECT_EQ(calls.Number("abs", Args(Text("12"))), 12);
    EXPECT_TRUE(calls.reports.empty());
}

// The cases run in order, and each expected value depends on the one before. 0, 1, negatives and
// NaN all set 1e-11, while 2 leaves the 1e-3 set just before it unchanged.
TEST_F(MathBuiltinsTest, EpsilonAcceptsOnlyZeroUpToOne)
{
    struct Case {
        double set;
        double expected;
    } cases[] = {
        {0.5, 0.5}, {0, 1e-11}, {1, 1e-11}, {-0.1, 1e-11}, {kNaN, 1e-11}, {1e-3, 1e-3}, {2, 1e-3},
    };
    // 1e-05 is the value SetUp put in place.
    EXPECT_EQ(calls.Number("math_get_epsilon"), 1e-05);
    for (const Case& c : cases) {
        RValue result = calls.Call("math_set_epsilon", {c.set});
        // Setting the epsilon answers undefined rather than a number.
        EXPECT_EQ(result.kind, VALUE_UNDEFINED);
        EXPECT_EQ(calls.Number("math_get_epsilon"), c.expected) << "after setting " << c.set;
        // The global itself changes, not just what the getter reports.
        EXPECT_EQ(MathEpsilon, c.expected);
    }
    EXPECT_TRUE(calls.reports.empty());
}

// --- random ----------------------------------------------------------------

struct RangeCase {
    // The bounds come with flags saying whether each end may be hit. whole marks built-ins that
    // must give integers, and for those the test also demands that every integer in the range
    // turns up.
    const char* name;
    std::vector<double> args;
    double low;
    double high;
    bool lowIncluded;
    bool highIncluded;
    bool whole;
};

TEST_F(MathBuiltinsTest, RandomValuesStayInTheirRanges)
{
    // random(-10) covers (-10,0] and random(0) gives 0. random_range and irandom_range accept
    // their bounds in either order. irandom(2.9) truncates the bound to 2.
    const RangeCase cases[] = {
        {"random", {10}, 0, 10, true, false, false},
        {"random", {-10}, -10, 0, false, true, false},
        {"random", {0}, 0, 0, true, true, false},
        {"random_range", {5, 1}, 1, 5, true, false, false},
        {"irandom", {-3}, -3, 0, true, true, true},
        {"irandom", {2.9}, 0, 2, true, true, true},
        {"irandom", {0}, 0, 0, true, true, true},
        {"irandom_range", {4, 1}, 1, 4, true, true, true},
        {"irandom_range", {-2, 2}, -2, 2, true, true, true},
    };
    for (const RangeCase& c : cases) {
        std::set<double> seen;
        // 300 draws easily cover the at most five integers any whole case allows.
        for (int i = 0; i < 300; ++i) {
            const double x = calls.Number(c.name, c.args);
            const bool aboveLow = c.lowIncluded ? x >= c.low : x > c.low;
            const bool belowHigh = c.highIncluded ? x <= c.high : x < c.high;
            ASSERT_TRUE(aboveLow && belowHigh) << c.name << " gave " << x;
            if (c.whole) {
                ASSERT_EQ(x, std::trunc(x)) << c.name;
                seen.insert(x);
            }
        }
        if (c.whole) {
            // The number of distinct integers is high-low+1, for example 5 for -2 to 2.
            EXPECT_EQ(seen.size(), size_t(c.high - c.low + 1)) << c.name << ": every value should turn up";
        }
    }
}

// The whole sequence of every random built-in follows from the seed.
TEST_F(MathBuiltinsTest, ASeedReplaysEveryRandomBuiltin)
{
    // Five built-ins are interleaved five times, 25 values in all, so a replay also checks that
    // they draw from one shared stream in the same order.
    auto draw = [this] {
        std::vector<double> out;
        for (int i = 0; i < 5; ++i) {
            out.push_back(calls.Number("random", {100}));
            out.push_back(calls.Number("random_range", {-4, 4}));
            out.push_back(calls.Number("irandom", {1000}));
            out.push_back(calls.Number("irandom_range", {-50, 50}));
            out.push_back(calls.Number("choose", {1, 2, 3, 4, 5, 6, 7}));
        }
        return out;
    };
    // Setting the seed answers 0. Reading it back gives the seed as unsigned 32 bits, so -5
    // becomes 4294967296-5 = 4294967291.
    EXPECT_EQ(calls.Number("random_set_seed", {-5}), 0);
    EXPECT_EQ(calls.Number("random_get_seed"), 4294967291.0);
    const std::vector<double> first = draw();
    calls.Number("random_set_seed", {-5});
    EXPECT_EQ(draw(), first);
    calls.Number("random_set_seed", {6});
    // A different seed must change the sequence.
    EXPECT_NE(draw(), first);
}

// How each built-in turns the generator's words into its answer.
TEST_F(MathBuiltinsTest, RandomBuiltinsUseTheGeneratorsWords)
{
    // Reads n raw words, then reseeds with 77, so the built-in called next consumes exactly those
    // words.
    auto nextWords = [](int n) {
        Random_Seed(77);
        std::vector<uint64_t> words;
        for (int i = 0; i < n; ++i)
            words.push_back(Random_Next());
        Random_Seed(77);
        return words;
    };
    std::vector<uint64_t> w = nextWords(2);
    // The test treats each word as 32 bits, as the division by 4294967296 below also does. The
    // first word forms the low half and 31 bits of the second form the high half, giving a 63-bit
    // value that is never negative.
    const uint64_t r63 = w[0] | ((w[1] & 0x7FFFFFFF) << 32);
    // irandom(n) gives r63 % (n+1); a bound of 1000000006 gives a modulus of 1000000007.
    EXPECT_EQ(calls.Number("irandom", {1000000006}), double(r63 % 1000000007));

    // r63 is not recomputed, because reseeding with 77 yields the same two words each time.
    w = nextWords(2);
    // A negative bound mirrors the result: -(r63 % 1001) for -1000.
    EXPECT_EQ(calls.Number("irandom", {-1000}), -double(r63 % 1001));

    w = nextWords(2);
    // The bounds are swapped to 3..10, so the result is 3 + r63 % (10-3+1).
    EXPECT_EQ(calls.Number("irandom_range", {10, 3}), double(3 + r63 % 8));

    w = nextWords(1);
    // random uses a single word scaled into [0,1) and multiplies it by the bound, so a negative
    // bound gives a result at or below zero.
    EXPECT_EQ(calls.Number("random", {-6}), double(w[0]) / 4294967296.0 * -6);

    w = nextWords(1);
    // choose picks argument w[0] % 3 from the three given.
    EXPECT_EQ(calls.Number("choose", {10, 11, 12}), 10 + double(w[0] % 3));

    // A chosen string comes back as the string.
    nextWords(0);
    RValue chosen = calls.Call("choose", Args(Text("x")));
    EXPECT_STREQ(Value_GetCString(&chosen), "x");
    Value_Release(&chosen);
    // choose with no arguments gives 0.
    EXPECT_EQ(calls.Number("choose"), 0);
}

// The extreme 64-bit bounds must neither overflow nor divide by zero.
TEST_F(MathBuiltinsTest, SixtyFourBitExtremesStaySound)
{
    // Fifty rounds give each random check many draws.
    for (int i = 0; i < 50; ++i) {
        // Random_Int64(INT64_MIN) gives a result at or below zero, and INT64_MAX one at or above
        // zero.
        EXPECT_LE(Random_Int64(INT64_MIN), 0);
        EXPECT_GE(Random_Int64(INT64_MAX), 0);
        // The full int64 range spans 2^64 values, which int64 cannot hold; this call only has to
        // return.
        Math_IRandomRange(INT64_MIN, INT64_MAX);
        // A span of two values must stay within the top two.
        EXPECT_GE(Math_IRandomRange(INT64_MAX - 1, INT64_MAX), INT64_MAX - 1);
        // irandom(-2^63) reaches the same extreme through the script path.
        EXPECT_LE(calls.Number("irandom", {-kTwoTo63}), 0);
    }
    // A zero bound and equal range ends each have only one possible answer.
    EXPECT_EQ(Random_Int64(0), 0);
    EXPECT_EQ(Math_IRandomRange(-7, -7), -7);
}

// randomize reseeds and answers the new seed as unsigned 32 bits, in [0, 2^32), and
// random_get_seed then reports the same value. random_use_old_version answers 0 whichever value it
// gets.
TEST_F(MathBuiltinsTest, RandomizeSeedsAndAnswersTheSeedUnsigned)
{
    const double seed = calls.Number("randomize");
    EXPECT_GE(seed, 0);
    EXPECT_LT(seed, 4294967296.0);
    EXPECT_EQ(calls.Number("random_get_seed"), seed);
    const double again = calls.Number("randomise");
    EXPECT_EQ(calls.Number("random_get_seed"), again);
    EXPECT_EQ(calls.Number("random_use_old_version", {1}), 0);
    EXPECT_EQ(calls.Number("random_use_old_version", {0}), 0);
}

}  // namespace
