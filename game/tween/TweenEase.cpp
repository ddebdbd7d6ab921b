/*
 * Implements the tween layer's easing scripts. Each `TWEEN_EASE_SCRIPT` line wraps one curve in
 * `EaseScript`, which reads (time, start, change, duration), turns the time into a share of the
 * duration and answers start + change * curve(share). Every curve maps a share of 0 to 0 and 1 to
 * about 1, but the share is not clamped, so a time past the duration hands the curve a share above
 * 1.
 */
#include "game/tween/TweenEase.h"

#include <cmath>
#include <numbers>

#include "game/GameApi.h"
#include "game/tween/TweenArgs.h"

namespace {

// Each curve keeps the package's own order of operations, so that results
// agree to the rounding, not only to the formula.
constexpr double kPi = std::numbers::pi;
// The back curves' overshoot constant: OutBack peaks at about 1.1, near a share of 0.58.
constexpr double kBack = 1.70158;

double Linear(double t) { return t; }
double InQuad(double t) { return t * t; }
// Equals 1 - (1 - t)^2; for example, 0.5 gives 0.75.
double OutQuad(double t) { return -t * (t - 2.0); }
double InOutQuad(double t)
{
    // t is doubled; the first half is 0.5 t^2 and the second half is its mirror. For example, 0.75
    // becomes 1.5, then 0.5, giving 0.875.
    t /= 0.5;
    if (t < 1)
        return 0.5 * t * t;
    t--;
    return -0.5 * (t * (t - 2) - 1);
}
double InCubic(double t) { return t * t * t; }
double OutCubic(double t)
{
    const double f = t - 1.0;
    return f * f * f + 1.0;
}
// For example, 0.25 gives 0.0625 and 0.75 gives 0.9375, symmetric about 0.5.
double InOutCubic(double t) { return t < 0.5 ? 4.0 * t * t * t : 0.5 * std::pow(2.0 * t - 2.0, 3.0) + 1.0; }
double InQuart(double t) { return std::pow(t, 4.0); }
// (t - 1)^3 (1 - t) equals -(t - 1)^4, so this is 1 - (1 - t)^4; 0.5 gives 0.9375.
double OutQuart(double t) { return std::pow(t - 1.0, 3.0) * (1.0 - t) + 1.0; }
double InOutQuart(double t) { return t < 0.5 ? 8.0 * std::pow(t, 4.0) : -8.0 * std::pow(t - 1.0, 4.0) + 1.0; }
double InQuint(double t) { return t * t * t * t * t; }
double OutQuint(double t)
{
    --t;
    return t * t * t * t * t + 1;
}
double InOutQuint(double t)
{
    // The assignment inside the test doubles t before the comparison.
    if ((t *= 2) < 1)
        return 0.5 * t * t * t * t * t;
    t -= 2;
    return 0.5 * (t * t * t * t * t + 2);
}
// The in-sine curve snaps to 1 where the cosine is all but zero, so that
// the end is exactly reached.
double InSine(double t)
{
    const double v = std::cos(t * kPi * 0.5);
    return std::fabs(v) < 1e-14 ? 1 : 1 - v;
}
double OutSine(double t) { return std::sin(t * kPi / 2); }
double InOutSine(double t) { return -0.5 * (std::cos(kPi * t) - 1); }
double InCirc(double t) { return 1.0 - std::sqrt(1.0 - t * t); }
double OutCirc(double t)
{
    --t;
    return std::sqrt(1 - t * t);
}
double InOutCirc(double t)
{
    if ((t *= 2) < 1)
        return -0.5 * (std::sqrt(1 - t * t) - 1);
    t -= 2;
    return 0.5 * (std::sqrt(1 - t * t) + 1);
}
// At a share of 0 the power would give 2^-10, about 0.001, so 0 is returned exactly; OutExpo
// likewise guards a share of 1.
double InExpo(double t) { return t == 0.0 ? t : std::pow(2.0, 10.0 * (t - 1.0)); }
double OutExpo(double t) { return t == 1.0 ? t : 1.0 - std::pow(2.0, -10.0 * t); }
double InOutExpo(double t)
{
    if (t == 0.0 || t == 1.0)
        return t;
    // Both branches give 0.5 at a share of 0.5, so the halves meet.
    return t < 0.5 ? 0.5 * std::pow(2.0, (20.0 * t) - 10.0) : -0.5 * std::pow(2.0, 10.0 - (t * 20.0)) + 1.0;
}
// At a share of 1, sin(6.5 pi) is 1 and the power is 1, so the curve ends at 1; OutElastic
// likewise starts at 0.
double InElastic(double t) { return std::sin(13.0 * t * kPi / 2) * std::pow(2.0, 10.0 * (t - 1.0)); }
double OutElastic(double t) { return std::sin(-13.0 * (t + 1.0) * kPi / 2) * std::pow(2.0, -10.0 * t) + 1.0; }
double InOutElastic(double t)
{
    return t < 0.5 ? 0.5 * std::sin(+13.0 * kPi / 2 * 2.0 * t) * std::pow(2.0, 10.0 * (2.0 * t - 1.0))
                   : 0.5 * std::sin(-13.0 * kPi / 2 * ((2.0 * t - 1.0) + 1.0)) *
                             std::pow(2.0, -10.0 * (2.0 * t - 1.0)) +
                         1.0;
}
double InBack(double t) { return t * t * ((kBack + 1) * t - kBack); }
double OutBack(double t)
{
    --t;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}
double InOutBack(double t)
{
    // s is about 2.595, a larger overshoot for the in-out form, since each half runs over only
    // half the time.
    const double s = kBack * 1.525;
    if ((t *= 2) < 1)
        return 0.5 * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5 * (t * t * ((s + 1) * t + s) + 2);
}
// The out-bounce's four arcs, each written as a polynomial in t; the first
// is 7.5625 t^2.
double OutBounce(double t)
{
    // Breakpoints 4/11, 8/11 and 9/10 split the four arcs.
    const double a = 4.0 / 11.0;
    const double b = 8.0 / 11.0;
    const double c = 9.0 / 10.0;
    const double ca = 4356.0 / 361.0;
    const double cb = 35442.0 / 1805.0;
    const double cc = 16061.0 / 1805.0;
    const double t2 = t * t;
    if (t < a)
        return 7.5625 * t2;
    if (t < b)
        return 9.075 * t2 - 9.9 * t + 3.4;
    if (t < c)
        return ca * t2 - cb * t + cc;
    // At t = 1 this gives 10.8 - 20.52 + 10.72 = 1.
    return 10.8 * t * t - 20.52 * t + 10.72;
}
// Mirrors OutBounce in both time and value.
double InBounce(double t) { return 1.0 - OutBounce(1.0 - t); }
double InOutBounce(double t)
{
    return t < 0.5 ? 0.5 * (1.0 - OutBounce(1.0 - t * 2.0)) : 0.5 * OutBounce(t * 2.0 - 1.0) + 0.5;
}

// (time, start, change, duration): a duration of 0 or less is already at
// its end.
template <double (*Curve)(double)>
RValue& EaseScript(RValue& result, int argc, RValue** args)
{
    const double time = TweenArgReal(argc, args, 0);
    const double start = TweenArgReal(argc, args, 1);
    const double change = TweenArgReal(argc, args, 2);
    const double duration = TweenArgReal(argc, args, 3);
    // Worked example with OutBack: time 0.1, start 26, change -26 and duration 0.2 give a share of
    // 0.5, a curve value of about 1.088 and a result of about -2.3, past the end. A duration of 0
    // gives a share of 1.
    const double share = duration > 0 ? time / duration : 1.0;
    return TweenResultReal(result, start + change * Curve(share));
}

}  // namespace


// Ignores its arguments.
RValue& kwl_Script_Default_Ease_Algorithms(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return TweenResultReal(result, 0.0);
}

// For example, TWEEN_EASE_SCRIPT(EaseOutBack, OutBack) defines kwl_Script_EaseOutBack over the
// OutBack curve.
#define TWEEN_EASE_SCRIPT(Name, Curve)                                                                   \
    RValue& kwl_Script_##Name(CInstance*, CInstance*, RValue& result, int argc, RValue** args)          \
    {                                                                                                    \
        GAME_ROUTINE();                                                                                  \
        return EaseScript<Curve>(result, argc, args);                                                    \
    }

TWEEN_EASE_SCRIPT(EaseLinear, Linear)
TWEEN_EASE_SCRIPT(EaseInQuad, InQuad)
TWEEN_EASE_SCRIPT(EaseOutQuad, OutQuad)
TWEEN_EASE_SCRIPT(EaseInOutQuad, InOutQuad)
TWEEN_EASE_SCRIPT(EaseInCubic, InCubic)
TWEEN_EASE_SCRIPT(EaseOutCubic, OutCubic)
TWEEN_EASE_SCRIPT(EaseInOutCubic, InOutCubic)
TWEEN_EASE_SCRIPT(EaseInQuart, InQuart)
TWEEN_EASE_SCRIPT(EaseOutQuart, OutQuart)
TWEEN_EASE_SCRIPT(EaseInOutQuart, InOutQuart)
TWEEN_EASE_SCRIPT(EaseInQuint, InQuint)
TWEEN_EASE_SCRIPT(EaseOutQuint, OutQuint)
TWEEN_EASE_SCRIPT(EaseInOutQuint, InOutQuint)
TWEEN_EASE_SCRIPT(EaseInSine, InSine)
TWEEN_EASE_SCRIPT(EaseOutSine, OutSine)
TWEEN_EASE_SCRIPT(EaseInOutSine, InOutSine)
TWEEN_EASE_SCRIPT(EaseInCirc, InCirc)
TWEEN_EASE_SCRIPT(EaseOutCirc, OutCirc)
TWEEN_EASE_SCRIPT(EaseInOutCirc, InOutCirc)
TWEEN_EASE_SCRIPT(EaseInExpo, InExpo)
TWEEN_EASE_SCRIPT(EaseOutExpo, OutExpo)
TWEEN_EASE_SCRIPT(EaseInOutExpo, InOutExpo)
TWEEN_EASE_SCRIPT(EaseInElastic, InElastic)
TWEEN_EASE_SCRIPT(EaseOutElastic, OutElastic)
TWEEN_EASE_SCRIPT(EaseInOutElastic, InOutElastic)
TWEEN_EASE_SCRIPT(EaseInBack, InBack)
TWEEN_EASE_SCRIPT(EaseOutBack, OutBack)
TWEEN_EASE_SCRIPT(EaseInOutBack, InOutBack)
TWEEN_EASE_SCRIPT(EaseInBounce, InBounce)
TWEEN_EASE_SCRIPT(EaseOutBounce, OutBounce)
TWEEN_EASE_SCRIPT(EaseInOutBounce, InOutBounce)
