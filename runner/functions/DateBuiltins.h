/*
 * Declares the date built-ins that DateBuiltins.cpp defines. Each one takes the runner's common
 * built-in parameters (result, self, other, argc, args), reads its inputs by position from args
 * and writes one number or string into result. A date value counts whole days in its integer part
 * and the time of day in its fraction. The create, increment and getter groups turn values into
 * calendar fields and back through the DateTime.h helpers, under the zone set by
 * `F_DateSetTimezone`, except that increments always use UTC. The spans and comparisons work on
 * the raw numbers.
 */
#pragma once
// The date built-ins of the miscellaneous group: date values made from the
// clock or from fields, taken apart, stepped, measured, compared and
// printed (see DateTime.h for the values and the supported range). Main
// thread only.

class CInstance;
// Declared only by name, since the declarations here need nothing but references and pointers to
// these types.
struct RValue;

namespace date_builtins {

// All three read the clock and return the same full value: `date` and `time` keep the other part
// too.
void F_DateCurrentDatetime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateCurrentDate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateCurrentTime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Built from 32-bit integer fields (year, month, day, hour, minute, second). A compose failure is
// raised as an error, and a value is still returned.
void F_DateCreateDatetime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateCreateDate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateCreateTime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// These return 1 or 0. The date check passes day, month and year to `Date_IsValid` in that order,
// and the time check rejects hours outside 0..23 and minutes or seconds outside 0..59.
void F_DateValidDatetime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateValidDate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateValidTime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Step one field of the value by a 32-bit amount, always in UTC. They return -1 when the breakdown
// fails or when a field leaves the 32-bit range.
void F_DateIncYear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateIncMonth(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateIncWeek(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateIncDay(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateIncHour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateIncMinute(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateIncSecond(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Field getters, which return -1 when the value cannot be broken down. The week is the day of the
// year divided by 7 in whole numbers.
void F_DateGetYear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetMonth(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetWeek(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetDay(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetHour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetMinute(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetSecond(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetWeekday(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Counted from the start of the year, and 0 when the value cannot be broken down.
void F_DateGetDayOfYear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetHourOfYear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetMinuteOfYear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetSecondOfYear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// The absolute difference of the two values times a fixed factor per unit, so the order of the
// arguments does not matter.
void F_DateYearSpan(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateMonthSpan(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateWeekSpan(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateDaySpan(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateHourSpan(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateMinuteSpan(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateSecondSpan(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Answer -1, 0 or 1. The datetime form compares the full reals, the date form compares the values
// read as integers, and the time form compares only the fractions.
void F_DateCompareDatetime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateCompareDate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateCompareTime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// `date_of` reads the value as an integer, and `time_of` keeps its signed fraction.
void F_DateDateOf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateTimeOf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Formatted with the user's time locale; a value that cannot be broken down gives "invalid time".
void F_DateDatetimeString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateDateString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateTimeString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Days in the value's month and year (0 or 365 on failure), and a 1 or 0 leap-year flag.
void F_DateDaysInMonth(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateDaysInYear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateLeapYear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// 1 when the value falls on the current year and day of the year.
void F_DateIsToday(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Any nonzero argument selects UTC, and the setter always returns 0. The getter answers 1 for UTC.
void F_DateSetTimezone(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DateGetTimezone(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

}  // namespace date_builtins
