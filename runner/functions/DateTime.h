#pragma once
// Date values and the calendar: a date value counts days since 1899-12-30
// 00:00 UTC with the time of day as the fraction (1970-01-01 is 25569) and
// always stands for a UTC moment; the timezone setting decides whether it
// is broken down and composed in local time or in UTC.
//
// The supported time stamps run from 0 (1970-01-01 00:00:00 UTC) to the
// end of the year 3000; in UTC also the twelve hours before 1970 (down to
// -43200). Breakdowns and compositions outside that range fail: the
// platform's calendar would accept them, the dates do not. Main thread
// only.

#include <cstdint>
#include <ctime>

constexpr double DATE_UNIX_EPOCH = 25569.0;
constexpr int64_t DATE_LAST_STAMP = 32535215999;  // 3000-12-31 23:59:59 UTC
constexpr int64_t DATE_FIRST_UTC_STAMP = -43200;

// The timezone setting: local at start; only `date_set_timezone` changes it.
void Date_SetUtc(bool utc);
bool Date_IsUtc();

// A time stamp as a date value, half a second in, so that truncating back
// gives the same second.
double Date_FromStamp(int64_t stamp);
// The value's time stamp, truncated toward zero; false for a value that
// is not a number or lies beyond the 64-bit range.
bool Date_ToStamp(double value, int64_t* stamp);

// Breaks the value down in local time or in UTC; false outside the
// supported range.
bool Date_Breakdown(double value, bool utc, struct tm* out);
// Composes the record (fields carried as mktime carries them, daylight
// saving decided by the platform); false when the conversion fails or the
// result lies outside the supported range.
bool Date_Compose(struct tm* fields, bool utc, int64_t* stamp);
// The clock now, broken down by the setting.
struct tm Date_GetCurrentTm();

bool Date_IsLeapYear(int32_t year);
// year >= 1970, month 1-12, day within the month.
bool Date_IsValid(int32_t day, int32_t month, int32_t year);
// Days of the month (1-12) in that year.
int32_t Date_DaysInMonth(int32_t month, int32_t year);
// Seconds from the start of the year to the moment (0 for a year below 0).
int64_t Date_SecondsOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
