// The ease scripts against the npm package `eases`: the reference values
// were printed by the package itself (make_ease_reference.js).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/tween/TweenEase.h"
#include "runner/core/Value.h"

namespace {

// One printed row: the ease script's name, a time on a curve of unit duration, and the package's
// value there.
struct Reference {
    const char* script;
    double t;
    double value;
};
const Reference kReference[] = {
#include "tests/game/tween/EaseReference.inc"
};

struct EaseScript {
    const char* name;
    CompiledScriptFn script;
};
// Stringizing the name keeps the key identical to the script names the reference rows carry.
#define EASE(name) {#name, kwl_Script_##name}
const EaseScript kEases[] = {
    EASE(EaseLinear),     EASE(EaseInQuad),    EASE(EaseOutQuad),    EASE(EaseInOutQuad),    EASE(EaseInCubic),
    EASE(EaseOutCubic),   EASE(EaseInOutCubic), EASE(EaseInQuart),   EASE(EaseOutQuart),     EASE(EaseInOutQuart),
    EASE(EaseInQuint),    EASE(EaseOutQuint),  EASE(EaseInOutQuint), EASE(EaseInSine),       EASE(EaseOutSine),
    EASE(EaseInOutSine),  EASE(EaseInCirc),    EASE(EaseOutCirc),    EASE(EaseInOutCirc),    EASE(EaseInExpo),
    EASE(EaseOutExpo),    EASE(EaseInOutExpo), EASE(EaseInElastic),  EASE(EaseOutElastic),   EASE(EaseInOutElastic),
    EASE(EaseInBack),     EASE(EaseOutBack),   EASE(EaseInOutBack),  EASE(EaseInBounce),     EASE(EaseOutBounce),
    EASE(EaseInOutBounce),
};
#undef EASE

// Linear search over the ease table; an unknown name gives nullptr, which the first test turns
// into a failure naming the row.
CompiledScriptFn Find(const char* name)
{
    for (const EaseScript& ease : kEases)
        if (strcmp(ease.name, name) == 0)
            return ease.script;
    return nullptr;
}

RValue Number(double value)
{
    RValue v;
    v.kind = VALUE_NUMBER;
    v.val = value;
    return v;
}

// ease(time, start, change, duration) as the tween layer calls it.
double Ease(CompiledScriptFn script, double time, double start, double change, double duration)
{
    RValue args[] = {Number(time), Number(start), Number(change), Number(duration)};
    // Compiled scripts take an array of argument pointers; these point into args, which outlives
    // the call.
    RValue* pointers[] = {&args[0], &args[1], &args[2], &args[3]};
    RValue result;
    // Self and other are null: the curves read only their four arguments.
    script(nullptr, nullptr, result, 4, pointers);
    EXPECT_EQ(result.kind, VALUE_NUMBER);
    return result.val;
}

TEST(EaseTest, EveryCurveMatchesTheNpmPackage)
{
    // Guards the included table: its row count must be a whole multiple of the number of curves.
    ASSERT_EQ(std::size(kReference) % std::size(kEases), 0u);
    for (const Reference& row : kReference) {
        CompiledScriptFn script = Find(row.script);
        ASSERT_NE(script, nullptr) << row.script;
        // Start 0, change 1 and duration 1 make the result the raw curve value, so it compares
        // directly with the package.
        EXPECT_NEAR(Ease(script, row.t, 0, 1, 1), row.value, 1e-9) << row.script << " at " << row.t;
    }
}

// The curve is scaled to start, change and duration: time 0.3 of 0.6 s
// from 10 by -4 is the curve at one half.
TEST(EaseTest, TimeStartChangeAndDurationScaleTheCurve)
{
    for (const Reference& row : kReference) {
        if (row.t != 0.5)
            continue;
        // Time 0.3 of duration 0.6 is the curve at 0.5, so the expected value is start 10 plus
        // change -4 times the half-way value.
        EXPECT_NEAR(Ease(Find(row.script), 0.3, 10, -4, 0.6), 10 - 4 * row.value, 1e-9) << row.script;
    }
}

TEST(EaseTest, AZeroDurationIsAtItsEndAndMissingArgumentsReadZero)
{
    // With zero duration the result is start plus change, 5 + 3 = 8, even at time 0.
    EXPECT_EQ(Ease(kwl_Script_EaseOutBack, 0, 5, 3, 0), 8.0);
    RValue result;
    // No arguments and a null array: every argument reads as zero, so both scripts answer 0.
    EXPECT_EQ(kwl_Script_EaseLinear(nullptr, nullptr, result, 0, nullptr).val, 0.0);
    EXPECT_EQ(kwl_Script_Default_Ease_Algorithms(nullptr, nullptr, result, 0, nullptr).val, 0.0);
}

}  // namespace
