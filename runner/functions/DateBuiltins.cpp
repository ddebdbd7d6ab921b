// The date built-ins over the conversions of DateTime.h.

#include "runner/functions/DateBuiltins.h"

#include <clocale>
#include <cmath>
#include <ctime>
#include <locale.h>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/DateTime.h"

namespace date_builtins {
namespace {

using Args = RValue*;

// Raised by `Composed` whenever composition yields no stamp, whatever the cause.
constexpr const char* kConversionError = "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect";

// The composition of the create built-ins: a failure (fields that do not
// even fit the calendar record among them) is reported, and the value is
// still made from the failure answer when the report returns.
double Composed(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    struct tm fields = {};
    // Computed in 64 bits, so subtracting 1900 from a year near INT32_MIN cannot overflow the int.
    const int64_t years = int64_t(year) - 1900;
    const int64_t months = int64_t(month) - 1;
    int64_t stamp = -1;
    // Only the lower bound needs checking, since subtracting only lowers the value. A year of
    // INT32_MIN skips composition and leaves the stamp at -1.
    if (years >= INT32_MIN && months >= INT32_MIN) {
        fields.tm_year = int(years);
        fields.tm_mon = int(months);
        fields.tm_mday = day;
        fields.tm_hour = hour;
        fields.tm_min = minute;
        fields.tm_sec = second;
        // Composes in the zone currently set by `F_DateSetTimezone`, unlike `Increment`, which
        // always composes in UTC.
        if (!Date_Compose(&fields, Date_IsUtc(), &stamp))
            stamp = -1;
    }
    // Any stamp of -1, whether from a skipped or a failed composition, triggers the report.
    if (stamp == -1)
        Error_Raise("%s", kConversionError);
    return Date_FromStamp(stamp);
}

// The unsigned casts make a negative field huge, so one comparison checks both ends: -1 becomes
// 4294967295, which is greater than 23.
bool ValidTime(int32_t hour, int32_t minute, int32_t second)
{
    return uint32_t(hour) <= 23 && uint32_t(minute) <= 59 && uint32_t(second) <= 59;
}

// ---- increments -------------------------------------------------------------

enum class Unit { Year, Month, Week, Day, Hour, Minute, Second };

// Always in UTC. A result outside the supported range answers -1, as a
// failed breakdown does.
double Increment(double value, int32_t amount, Unit unit)
{
    // Broken down in UTC whatever the timezone setting, and composed back in UTC below, so
    // stepping never shifts by a zone offset.
    struct tm parts = {};
    if (!Date_Breakdown(value, true, &parts))
        return -1.0;
    // In 64 bits, so a large amount leaves the range instead of wrapping.
    int64_t year = parts.tm_year, month = parts.tm_mon, day = parts.tm_mday;
    int64_t hour = parts.tm_hour, minute = parts.tm_min, second = parts.tm_sec;
    // Only the chosen field moves, and the composer is left to handle an out-of-range field such
    // as a month of 14.
    switch (unit) {
    case Unit::Year: year += amount; break;
    case Unit::Month: month += amount; break;
    // 7 is widened before multiplying, so an amount of 400000000 weeks gives 2800000000 days
    // rather than wrapping.
    case Unit::Week: day += 7 * int64_t(amount); break;
    case Unit::Day: day += amount; break;
    case Unit::Hour: hour += amount; break;
    case Unit::Minute: minute += amount; break;
    case Unit::Second: second += amount; break;
    }
    // Checked after the step, so one field beyond the int range makes the whole result -1.
    for (int64_t field : {year, month, day, hour, minute, second})
        if (field < INT32_MIN || field > INT32_MAX)
            return -1.0;
    struct tm fields = {};
    fields.tm_year = int(year);
    fields.tm_mon = int(month);
    fields.tm_mday = int(day);
    fields.tm_hour = int(hour);
    fields.tm_min = int(minute);
    fields.tm_sec = int(second);
    int64_t stamp = 0;
    if (!Date_Compose(&fields, true, &stamp))
        return -1.0;
    return Date_FromStamp(stamp);
}

// Argument 0 is the date value as a real and argument 1 the amount as a 32-bit integer.
template <Unit U>
void F_Inc(RValue& result, CInstance*, CInstance*, int, Args a)
{
    const double value = VXGR(a, 0);
    Builtin_SetNumber(result, Increment(value, VXGI32(a, 1), U));
}

// ---- getters ------------------------------------------------------------------

// The breakdown by the setting, then one number from it, or the default.
template <typename Pick>
void Get(RValue& result, Args a, double fallback, Pick pick)
{
    // The fallback replaces the picked number only when the breakdown fails. The field getters
    // pass -1, and the year-count and calendar getters pass 0 or 365.
    struct tm parts = {};
    Builtin_SetNumber(result, Date_Breakdown(VXGR(a, 0), Date_IsUtc(), &parts) ? double(pick(parts)) : fallback);
}

// Converts the record to a 1-based year and month. `dayOffset` is added to the day of the month
// before counting; `DayOfYear` passes 1 and the hour, minute and second counts pass 0.
int64_t SecondsOfYear(const struct tm& p, int32_t dayOffset)
{
    return Date_SecondsOfYear(p.tm_year + 1900, p.tm_mon + 1, p.tm_mday + dayOffset, p.tm_hour, p.tm_min, p.tm_sec);
}

// 1 January is day 1.
int64_t DayOfYear(const struct tm& p) { return SecondsOfYear(p, 1) / 86400; }

// ---- spans and comparisons ------------------------------------------------------

template <int Kind>
double SpanFactor()
{
    // Indexed by Kind in the order of the span built-ins: year, month, week, day, hour, minute,
    // second. The day entry is 1.0, so a difference of values is a count of days.
    constexpr double factors[] = {0.0027378507871321013, 0.03285420944558522, 0.14285714285714285, 1.0,
                                  24.0, 1440.0, 86400.0};
    return factors[Kind];
}

template <int Kind>
void F_Span(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // For example, values 10.0 and 8.5 under the hour kind give 1.5 * 24 = 36.
    Builtin_SetNumber(result, std::fabs(VXGR(a, 0) - VXGR(a, 1)) * SpanFactor<Kind>());
}

// A NaN on either side is neither equal nor greater, so it answers -1.
template <typename T>
double Compare(T first, T second)
{
    if (first == second)
        return 0.0;
    return first > second ? 1.0 : -1.0;
}

// `std::modf` keeps the sign, so -1.25 gives -0.25.
double Fraction(double value)
{
    double whole = 0.0;
    return std::modf(value, &whole);
}

// ---- text -----------------------------------------------------------------------

// Formatted with the user's LC_TIME through a locale object of its own:
// the process locale is never switched.
void Text(RValue& result, Args a, const char* format)
{
    // An unreadable value yields the text "invalid time" instead of a formatted date.
    struct tm parts = {};
    if (!Date_Breakdown(VXGR(a, 0), Date_IsUtc(), &parts)) {
        Value_SetString(&result, "invalid time");
        return;
    }
    // LC_TIME comes from the environment (""), falling back to the "C" locale. If both fail, the
    // zeroed buffer gives an empty string.
    locale_t user = newlocale(LC_TIME_MASK, "", locale_t(nullptr));
    if (user == locale_t(nullptr))
        user = newlocale(LC_TIME_MASK, "C", locale_t(nullptr));
    char buffer[1024] = {};
    if (user != locale_t(nullptr)) {
        strftime_l(buffer, sizeof buffer, format, &parts, user);
        // The locale object is made and freed on every call, so nothing outlives the call.
        freelocale(user);
    }
    Value_SetString(&result, buffer);
}

}  // namespace

// The clock's seconds since the epoch are turned into a date value by `Date_FromStamp`.
void F_DateCurrentDatetime(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Date_FromStamp(int64_t(time(nullptr))));
}
// Returns the full current value, time included; nothing is cut off.
void F_DateCurrentDate(RValue& result, CInstance* s, CInstance* o, int n, Args a) { F_DateCurrentDatetime(result, s, o, n, a); }
void F_DateCurrentTime(RValue& result, CInstance* s, CInstance* o, int n, Args a) { F_DateCurrentDatetime(result, s, o, n, a); }

// Arguments in order: year, month, day, hour, minute, second, each read as a 32-bit integer.
void F_DateCreateDatetime(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, Composed(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2), VXGI32(a, 3), VXGI32(a, 4),
                                       VXGI32(a, 5)));
}

// Midnight of the given day, with the time fields passed as 0.
void F_DateCreateDate(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, Composed(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2), 0, 0, 0));
}

// A time alone is a day fraction, which is what `date_time_of` and
// `date_compare_time` read as a value's time.
void F_DateCreateTime(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // No range check is made here. For example, 6, 30 and 0 give 0.25 + 30/1440 = 0.2708333.
    const double hour = VXGI32(a, 0), minute = VXGI32(a, 1), second = VXGI32(a, 2);
    Builtin_SetNumber(result, hour / 24.0 + minute / 1440.0 + second / 86400.0);
}

void F_DateValidDatetime(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // The arguments are year, month and day, passed in reverse order.
    const bool date = Date_IsValid(VXGI32(a, 2), VXGI32(a, 1), VXGI32(a, 0));
    const bool time = ValidTime(VXGI32(a, 3), VXGI32(a, 4), VXGI32(a, 5));
    Builtin_SetNumber(result, date && time ? 1.0 : 0.0);
}

void F_DateValidDate(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, Date_IsValid(VXGI32(a, 2), VXGI32(a, 1), VXGI32(a, 0)) ? 1.0 : 0.0);
}

void F_DateValidTime(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, ValidTime(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2)) ? 1.0 : 0.0);
}

void F_DateIncYear(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Inc<Unit::Year>(r, s, o, n, a); }
void F_DateIncMonth(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Inc<Unit::Month>(r, s, o, n, a); }
void F_DateIncWeek(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Inc<Unit::Week>(r, s, o, n, a); }
void F_DateIncDay(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Inc<Unit::Day>(r, s, o, n, a); }
void F_DateIncHour(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Inc<Unit::Hour>(r, s, o, n, a); }
void F_DateIncMinute(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Inc<Unit::Minute>(r, s, o, n, a); }
void F_DateIncSecond(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Inc<Unit::Second>(r, s, o, n, a); }

void F_DateGetYear(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, -1.0, [](const struct tm& p) { return p.tm_year + 1900; });
}
void F_DateGetMonth(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, -1.0, [](const struct tm& p) { return p.tm_mon + 1; });
}
void F_DateGetWeek(RValue& r, CInstance*, CInstance*, int, Args a)
{
    // Whole-number division: days 1 to 6 give week 0, and day 7 gives week 1.
    Get(r, a, -1.0, [](const struct tm& p) { return DayOfYear(p) / 7; });
}
void F_DateGetDay(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, -1.0, [](const struct tm& p) { return p.tm_mday; });
}
void F_DateGetHour(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, -1.0, [](const struct tm& p) { return p.tm_hour; });
}
void F_DateGetMinute(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, -1.0, [](const struct tm& p) { return p.tm_min; });
}
void F_DateGetSecond(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, -1.0, [](const struct tm& p) { return p.tm_sec; });
}
void F_DateGetWeekday(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, -1.0, [](const struct tm& p) { return p.tm_wday; });
}
// Fallback 0 rather than -1, as for the other year counts below.
void F_DateGetDayOfYear(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, 0.0, [](const struct tm& p) { return DayOfYear(p); });
}
void F_DateGetHourOfYear(RValue& r, CInstance*, CInstance*, int, Args a)
{
    // The offset 0 counts from the start of the year, and the division drops any partial hour.
    Get(r, a, 0.0, [](const struct tm& p) { return SecondsOfYear(p, 0) / 3600; });
}
void F_DateGetMinuteOfYear(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, 0.0, [](const struct tm& p) { return SecondsOfYear(p, 0) / 60; });
}
void F_DateGetSecondOfYear(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, 0.0, [](const struct tm& p) { return SecondsOfYear(p, 0); });
}

// Each span picks its factor by index, so the order of these wrappers must match the factor table.
void F_DateYearSpan(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Span<0>(r, s, o, n, a); }
void F_DateMonthSpan(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Span<1>(r, s, o, n, a); }
void F_DateWeekSpan(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Span<2>(r, s, o, n, a); }
void F_DateDaySpan(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Span<3>(r, s, o, n, a); }
void F_DateHourSpan(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Span<4>(r, s, o, n, a); }
void F_DateMinuteSpan(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Span<5>(r, s, o, n, a); }
void F_DateSecondSpan(RValue& r, CInstance* s, CInstance* o, int n, Args a) { F_Span<6>(r, s, o, n, a); }

// Compares the full reals, time included.
void F_DateCompareDatetime(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, Compare(VXGR(a, 0), VXGR(a, 1)));
}

void F_DateCompareDate(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // Both values are read as 32-bit integers, so only their whole-day parts take part.
    Builtin_SetNumber(result, Compare(VXGI32(a, 0), VXGI32(a, 1)));
}

void F_DateCompareTime(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // Only the fractional parts are compared, so the same time on different days answers 0.
    Builtin_SetNumber(result, Compare(Fraction(VXGR(a, 0)), Fraction(VXGR(a, 1))));
}

// The value read as a 32-bit integer, dropping the fraction that holds the time.
void F_DateDateOf(RValue& result, CInstance*, CInstance*, int, Args a) { Builtin_SetNumber(result, VXGI32(a, 0)); }

void F_DateTimeOf(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, Fraction(VXGR(a, 0)));
}

// The locale's own date-and-time, date and time formats.
void F_DateDatetimeString(RValue& r, CInstance*, CInstance*, int, Args a) { Text(r, a, "%c"); }
void F_DateDateString(RValue& r, CInstance*, CInstance*, int, Args a) { Text(r, a, "%x"); }
void F_DateTimeString(RValue& r, CInstance*, CInstance*, int, Args a) { Text(r, a, "%X"); }

void F_DateDaysInMonth(RValue& r, CInstance*, CInstance*, int, Args a)
{
    // Fallback 0 when the value cannot be broken down.
    Get(r, a, 0.0, [](const struct tm& p) { return Date_DaysInMonth(p.tm_mon + 1, p.tm_year + 1900); });
}
void F_DateDaysInYear(RValue& r, CInstance*, CInstance*, int, Args a)
{
    // Fallback 365, a year length, rather than the -1 of the field getters.
    Get(r, a, 365.0, [](const struct tm& p) { return Date_IsLeapYear(p.tm_year + 1900) ? 366 : 365; });
}
void F_DateLeapYear(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Get(r, a, 0.0, [](const struct tm& p) { return Date_IsLeapYear(p.tm_year + 1900) ? 1 : 0; });
}

void F_DateIsToday(RValue& r, CInstance*, CInstance*, int, Args a)
{
    // Read once before the breakdown. The value matches when its year, month and day of the year
    // all equal the current ones.
    const struct tm now = Date_GetCurrentTm();
    Get(r, a, 0.0, [&](const struct tm& p) {
        return p.tm_year == now.tm_year && p.tm_mon == now.tm_mon && p.tm_yday == now.tm_yday ? 1 : 0;
    });
}

void F_DateSetTimezone(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // Any nonzero argument selects UTC, and the built-in always answers 0.
    Date_SetUtc(VXGI32(a, 0) != 0);
    Builtin_SetNumber(result, 0.0);
}

void F_DateGetTimezone(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Date_IsUtc() ? 1.0 : 0.0);
}

}  // namespace date_builtins
