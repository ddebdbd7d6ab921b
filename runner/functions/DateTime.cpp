// Date values to and from time stamps and calendar records, with the
// range checks the platform's calendar does not make.

#include "runner/functions/DateTime.h"

#include <cmath>

namespace {

bool g_utc = false;

constexpr int32_t kMonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr double kSecondsPerDay = 86400.0;

bool InRange(int64_t stamp, bool utc)
{
    return stamp >= (utc ? DATE_FIRST_UTC_STAMP : 0) && stamp <= DATE_LAST_STAMP;
}

}  // namespace

void Date_SetUtc(bool utc) { g_utc = utc; }
bool Date_IsUtc() { return g_utc; }

double Date_FromStamp(int64_t stamp) { return (double(stamp) + 0.5) / kSecondsPerDay + DATE_UNIX_EPOCH; }

// A value within a few seconds of 25569 is plainly 1970 and is read as
// such (the special reading of it as seconds since 1899 is not carried
// over).
bool Date_ToStamp(double value, int64_t* stamp)
{
    const double seconds = (value - DATE_UNIX_EPOCH) * kSecondsPerDay;
    if (!(std::fabs(seconds) < 9.0e18))
        return false;
    *stamp = int64_t(seconds);
    return true;
}

bool Date_Breakdown(double value, bool utc, struct tm* out)
{
    int64_t stamp = 0;
    if (!Date_ToStamp(value, &stamp) || !InRange(stamp, utc))
        return false;
    const time_t t = time_t(stamp);
    return (utc ? gmtime_r(&t, out) : localtime_r(&t, out)) != nullptr;
}

bool Date_Compose(struct tm* fields, bool utc, int64_t* stamp)
{
    fields->tm_isdst = -1;
    const time_t t = utc ? timegm(fields) : mktime(fields);
    // -1 is also the platform's failure answer.
    if (t == time_t(-1) || !InRange(int64_t(t), utc))
        return false;
    *stamp = int64_t(t);
    return true;
}

struct tm Date_GetCurrentTm()
{
    const time_t now = time(nullptr);
    struct tm parts = {};
    if (g_utc)
        gmtime_r(&now, &parts);
    else
        localtime_r(&now, &parts);
    return parts;
}

bool Date_IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int32_t Date_DaysInMonth(int32_t month, int32_t year)
{
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && Date_IsLeapYear(year) ? 29 : kMonthDays[month];
}

bool Date_IsValid(int32_t day, int32_t month, int32_t year)
{
    return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= Date_DaysInMonth(month, year);
}

int64_t Date_SecondsOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    if (year < 0)
        return 0;
    int64_t daysBefore = 0;
    for (int32_t m = 1; m < month && m <= 12; ++m)
        daysBefore += Date_DaysInMonth(m, year);
    return ((24 * (int64_t(day) - 1 + daysBefore) + hour) * 60 + minute) * 60 + second;
}
