/*
 * Builds time values in milliseconds since the 1970 epoch, UTC only, from the clock, a number,
 * date fields or ISO text, and turns them back into fields and ISO text. The day and year
 * arithmetic (DayFromYear, MakeDay and their kin) serves both directions. A Date is a plain object
 * whose prototype is JS_Prototypes.date and whose time value is stored in its "[[PrimitiveValue]]"
 * property, which JS_Date_ToISOString reads back. JS_CreateDateObject must run first: until it
 * sets JS_Prototypes.date, new Dates get no prototype.
 */
#include "runner/script/DateObject.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "runner/core/Arguments.h"
#include "runner/core/GCContext.h"
#include "runner/core/ScriptNumber.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/GlobalFunctions.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr double kMsPerHour = 3600000.0;
constexpr double kMsPerMinute = 60000.0;
constexpr double kMsPerSecond = 1000.0;
// The largest magnitude a time value may have.
constexpr double kTimeLimit = 8.64e15;
// Zero-based day of the year on which each month starts in a 365-day year; from March (index 2)
// on, a leap year adds one day.
constexpr int32_t kMonthStarts[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// False as soon as one value is NaN or infinite, so that the callers can return NaN instead of
// doing arithmetic on it.
bool AllFinite(std::initializer_list<double> values)
{
    for (double value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

// The remainder of a by b in 0 .. b - 1.
double PositiveModulo(double a, double b)
{
    const double r = std::fmod(a, b);
    // std::fmod keeps the sign of a, so fmod(-1, 1000) is -1, which becomes 999 here.
    return r < 0.0 ? r + b : r;
}

// Zero-based: for the time of 1970-02-01T00:00 this is 31 - 0 = 31.
double DayWithinYear(double time) { return std::floor(time / kMsPerDay) - DayFromYear(YearFromTime(time)); }

double LeapDay(double time) { return DaysInYear(YearFromTime(time)) == 366.0 ? 1.0 : 0.0; }

// The clock in whole seconds, as milliseconds.
double DateClockNow() { return double(std::time(nullptr)) * 1000.0; }

// The old content of result is released before it is overwritten.
void DateSetNumber(RValue* result, double x)
{
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = x;
}

// Argument i read as a real, `fallback` when it was not passed.
double DateField(int argc, RValue* args, int i, double fallback) { return i < argc ? VXGR(args, i) : fallback; }

// The time value of UTC date fields: year and month as given, then date,
// hours, minutes, seconds and milliseconds from arguments 2 to 6 (1 and
// 0s when not passed); years 0 to 99 are 1900 to 1999.
double TimeFromFields(double year, double month, int argc, RValue* args)
{
    const double date = DateField(argc, args, 2, 1.0);
    const double hours = DateField(argc, args, 3, 0.0);
    const double minutes = DateField(argc, args, 4, 0.0);
    const double seconds = DateField(argc, args, 5, 0.0);
    const double milliseconds = DateField(argc, args, 6, 0.0);
    // Year 5 becomes 1905 and 99 becomes 1999, while 100 and -1 stay as they are.
    if (!std::isnan(year) && year >= 0.0 && year <= 99.0)
        year += 1900.0;
    // TimeClip turns a result beyond +-8.64e15 ms into NaN.
    return TimeClip(MakeDate(MakeDay(year, month, date), MakeTime(hours, minutes, seconds, milliseconds)));
}

// Reading ISO date-time text byte by byte: digits and punctuation are
// ASCII, so a byte of a longer UTF-8 sequence is always a mismatch.
struct DateText {
    // Cursor into NUL-terminated text.
    const char* at;

    bool Take(char c)
    {
        if (*at != c)
            return false;
        ++at;
        return true;
    }
    // `count` decimal digits into `*out`; nothing is consumed on a mismatch.
    bool Digits(int count, double* out)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            // The terminating NUL fails this test, so no digit past the end of the text is read.
            if (at[i] < '0' || at[i] > '9')
                return false;
            value = value * 10 + (at[i] - '0');
        }
        // The cursor moves only once all `count` digits have matched.
        at += count;
        *out = double(value);
        return true;
    }
};

// Reads YYYY-MM-DDTHH:MM:SS.sss with an optional +HH or +HH:MM (or -) offset; missing fields
// default to 1970-01-01T00:00:00.000, so "2000-03" gives 2000-03-01 and text without a year gives
// 0.
double ParseDateText(const char* text)
{
    double year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    double offsetHours = 0, offsetMinutes = 0, sign = 1;
    DateText in{text};
    // Each field keeps what it read when a later one does not match.
    if (in.Digits(4, &year) && in.Take('-') && in.Digits(2, &month) && in.Take('-') && in.Digits(2, &day) &&
        in.Take('T') && in.Digits(2, &hour) && in.Take(':') && in.Digits(2, &minute) && in.Take(':') &&
        in.Digits(2, &second) && in.Take('.') && in.Digits(3, &millisecond)) {
        // An offset is looked for only after a complete time with milliseconds; any other trailing
        // text, "Z" included, is ignored.
        const char signChar = *in.at;
        // The comma operator steps past the sign before the hours are read; if they do not match,
        // sign stays 1 and the offset 0.
        if ((signChar == '+' || signChar == '-') && (++in.at, in.Digits(2, &offsetHours))) {
            sign = signChar == '-' ? -1.0 : 1.0;
            if (!(in.Take(':') && in.Digits(2, &offsetMinutes)))
                offsetMinutes = 0;
        }
    }
    // MakeDay takes a zero-based month, while the text has 1 to 12.
    const double dayNumber = MakeDay(year, month - 1, day);
    const double time = MakeTime(hour, minute, second, millisecond);
    const double t = AllFinite({dayNumber, time}) ? dayNumber * kMsPerDay + time : JS_NaN();
    // Local time minus the offset gives UTC: "T12:00:00.000+02:00" yields 12:00 - 2 h = 10:00. A
    // NaN t stays NaN.
    return t - sign * MakeTime(offsetHours, offsetMinutes, 0, 0);
}

VXObjectBase* NewDateObject(double time)
{
    // The write barrier tells the collector that the object now refers to its prototype.
    VXObjectBase* object = JS_NewPlainObject();
    object->m_className = "Date";
    object->m_prototype = JS_Prototypes.date;
    if (object->m_prototype != nullptr)
        GC_WriteBarrier(object, object->m_prototype);
    RValue value;
    value.kind = VALUE_NUMBER;
    value.val = time;
    JS_AddProperty(object, "[[PrimitiveValue]]", &value, 0);
    return object;
}

// No arguments reads the clock, one string is parsed, one other value is read as a real, and two
// or more are year, month and further UTC fields.
double ConstructedTime(int argc, RValue* args)
{
    if (argc == 0)
        return DateClockNow();
    if (argc == 1) {
        if (Value_Kind(&args[0]) == VALUE_STRING) {
            const char* text = Value_GetCString(&args[0]);
            // A string without C text parses as "", which gives 0.
            return ParseDateText(text != nullptr ? text : "");
        }
        return VXGR(args, 0);
    }
    const double year = VXGR(args, 0);
    const double month = VXGR(args, 1);
    const double time = TimeFromFields(year, month, argc, args);
    // When reading an argument raised an exception, the partial time is replaced by 0.
    return JS_ExceptionUnwinding() ? 0.0 : time;
}

// Each such method is a hidden property whose function is JS_UnimplementedFunction.
void DateAddMethod(VXObjectBase* prototype, const char* name)
{
    JS_AddObjectProperty(prototype, name, JS_NewBuiltinFunction(JS_UnimplementedFunction, 0), PROPERTY_HIDDEN);
}

}  // namespace

// Day number of January 1 of year y, counting leap days: 1971 gives 365, and 1973 gives 3 * 365 +
// 1 = 1096 because 1972 is a leap year.
double DayFromYear(double y)
{
    return 365.0 * (y - 1970.0) + std::floor((y - 1969.0) / 4.0) - std::floor((y - 1901.0) / 100.0) +
           std::floor((y - 1601.0) / 400.0);
}

// The year is floored first, so 1970.9 gives 0.
double TimeFromYear(double y) { return kMsPerDay * DayFromYear(std::floor(y)); }

double DaysInYear(double y)
{
    // Gregorian rule: 1900 has 365 days and 2000 has 366; a fractional year counts as 365.
    if (std::fmod(y, 4.0) != 0.0 || (std::fmod(y, 100.0) == 0.0 && std::fmod(y, 400.0) != 0.0))
        return 365.0;
    return 366.0;
}

double YearFromTime(double t)
{
    if (!std::isfinite(t))
        return JS_NaN();
    // An estimate from the mean year, then corrected by whole years.
    double y = std::floor(t / (kMsPerDay * 365.2425)) + 1970.0;
    while (TimeFromYear(y) > t)
        y -= 1.0;
    // t = -1 gives the estimate 1969; TimeFromYear(1970) = 0 is not <= -1, so the result stays
    // 1969.
    while (TimeFromYear(y + 1.0) <= t)
        y += 1.0;
    return y;
}

double MonthFromTime(double t)
{
    const double d = DayWithinYear(t);
    if (d < 31.0)
        return 0.0;
    const double leap = LeapDay(t);
    // Month m ends where month m + 1 starts, plus the leap day from March on. On day 59, a leap
    // year gives 59 < 60, so February; in any other year 59 < 59 fails and March (90) is the first
    // match.
    for (int month = 1; month < 11; ++month)
        if (d < kMonthStarts[month + 1] + leap)
            return double(month);
    return 11.0;
}

double DateFromTime(double t)
{
    const double d = DayWithinYear(t);
    const int month = int(MonthFromTime(t));
    // Only months from March on are shifted by the leap day: leap day 60 is March and gives 60 -
    // 59 - 1 + 1 = 1.
    const double leap = month >= 2 ? LeapDay(t) : 0.0;
    return d - kMonthStarts[month] - leap + 1.0;
}

double MakeTime(double hour, double minute, double second, double millisecond)
{
    if (!AllFinite({hour, minute, second, millisecond}))
        return JS_NaN();
    // Fields are not range-checked: 25 hours gives 90000000 ms, and MakeDate carries that into the
    // next day.
    return std::floor(hour) * kMsPerHour + std::floor(minute) * kMsPerMinute + std::floor(second) * kMsPerSecond +
           std::floor(millisecond);
}

double MakeDay(double year, double month, double date)
{
    if (!AllFinite({year, month, date}))
        return JS_NaN();
    const double m = std::floor(month);
    // Months outside 0..11 move the year: month 13 is February of the next year, and month -1
    // (floor(-1/12) = -1, remainder 11) is December of the previous one.
    const double ym = std::floor(year) + std::floor(m / 12.0);
    const int mn = int(PositiveModulo(m, 12.0));
    const double leap = mn >= 2 && DaysInYear(ym) == 366.0 ? 1.0 : 0.0;
    const double t = TimeFromYear(ym) + kMsPerDay * (kMonthStarts[mn] + leap);
    // Date 0 is the day before the month's first: MakeDay(1970, 1, 1) is 31 + 1 - 1 = 31, so
    // MakeDay(1970, 1, 0) is 30.
    return std::floor(t / kMsPerDay) + std::floor(date) - 1.0;
}

double MakeDate(double day, double time)
{
    if (!AllFinite({day, time}))
        return JS_NaN();
    // No clipping here; callers apply TimeClip where needed.
    return day * kMsPerDay + time;
}

double TimeClip(double time)
{
    // 8.64e15 ms is 100000000 days either side of the epoch.
    if (!std::isfinite(time) || std::fabs(time) > kTimeLimit)
        return JS_NaN();
    return std::floor(time);
}

void JS_Date_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    VXObjectBase* object = NewDateObject(ConstructedTime(argc, args));
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = object;
    // The new object is owned by result, whose old content is released first.
    result->flags = 0;
}

void JS_Date_Call(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args)
{
    RValue date;
    JS_Date_Construct(&date, self, other, argc, args);
    // Date.prototype.toString is unimplemented: this ends in its error.
    RValue text;
    // Only a successful conversion replaces result; otherwise it stays as it was, with the
    // exception pending.
    if (F_JS_ToString(&text, &date) == 0) {
        Value_Release(result);
        *result = text;
    }
    Value_Release(&text);
    Value_Release(&date);
}

void JS_Date_Now(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue*)
{
    DateSetNumber(result, DateClockNow());
}

void JS_Date_UTC(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    // With no arguments year 0 becomes 1900, so Date.UTC() is the time of
    // 1900-01-01T00:00:00.000Z.
    const double year = DateField(argc, args, 0, 0.0);
    const double month = DateField(argc, args, 1, 0.0);
    DateSetNumber(result, TimeFromFields(year, month, argc, args));
}

void JS_Date_Parse(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    // No text at all matches nothing, as text without a year does.
    const char* text = argc >= 1 ? VXGS(args, 0) : nullptr;
    DateSetNumber(result, ParseDateText(text != nullptr ? text : ""));
}

void JS_Date_ToISOString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    RValue primitive;
    if (self != nullptr)
        JS_PrimitiveValueOf(self, &primitive);
    // A primitive that is not a number counts as NaN and so throws below.
    const double t = Value_Kind(&primitive) == VALUE_NUMBER ? primitive.val : JS_NaN();
    Value_Release(&primitive);
    // Beyond the dates' range the year no longer fits its field.
    if (std::isnan(t) || !(std::fabs(t) <= kTimeLimit)) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    // PositiveModulo lets negative times count forward from the start of their second, minute and
    // hour: t = -1 gives 999 ms, 59 s, 59 min and 23 h, printed as 1969-12-31T23:59:59.999Z.
    const int milliseconds = int(PositiveModulo(t, 1000.0));
    const int seconds = int(PositiveModulo(std::floor(t / kMsPerSecond), 60.0));
    const int minutes = int(PositiveModulo(std::floor(t / kMsPerMinute), 60.0));
    const int hours = int(PositiveModulo(std::floor(t / kMsPerHour), 24.0));
    char text[1024];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", int(YearFromTime(t)),
                  int(MonthFromTime(t)) + 1, int(DateFromTime(t)), hours, minutes, seconds, milliseconds);
    Value_SetString(result, text);
}

void JS_CreateDateObject()
{
    VXObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "Date";
    // Set before any Date is made, so NewDateObject links new Dates to this prototype.
    JS_Prototypes.date = prototype;
    static const char* const kUnimplemented[] = {
        "toString", "toDateString", "toTimeString", "toLocaleString", "toLocaleDateString",
        "toLocaleTimeString", "valueOf", "getTime", "getFullYear", "getUTCFullYear", "getMonth",
        "getUTCMonth", "getDate", "getUTCDate", "getDay", "getUTCDay", "getHours", "getUTCHours",
        "getMinutes", "getUTCMinutes", "getSeconds", "getUTCSeconds", "getMilliseconds",
        "getUTCMilliseconds", "getTimezoneOffset", "setTime", "setMilliseconds", "setUTCMilliseconds",
        "setSeconds", "setUTCSeconds", "setMinutes", "setUTCMinutes", "setHours", "setUTCHours", "setDate",
        "setUTCDate", "setMonth", "setUTCMonth", "setFullYear", "setUTCFullYear", "toUTCString"};
    for (const char* name : kUnimplemented)
        DateAddMethod(prototype, name);
    // toISOString is the only prototype method with a working body.
    JS_AddObjectProperty(prototype, "toISOString", JS_NewBuiltinFunction(JS_Date_ToISOString, 0),
                         PROPERTY_HIDDEN);
    DateAddMethod(prototype, "toJSON");
    // The builtin is given JS_Date_Call with a length of 7 and JS_Date_Construct as its second
    // function.
    CScriptRef* constructor = JS_NewBuiltinFunction(JS_Date_Call, 7, JS_Date_Construct);
    JS_AddObjectProperty(constructor, "now", JS_NewBuiltinFunction(JS_Date_Now, 0), 0);
    JS_AddObjectProperty(constructor, "UTC", JS_NewBuiltinFunction(JS_Date_UTC, 7), 0);
    JS_AddObjectProperty(constructor, "parse", JS_NewBuiltinFunction(JS_Date_Parse, 0), 0);
    JS_AddObjectProperty(prototype, "constructor", constructor, 0);
    // Reserved slot 0 of the constructor holds the prototype.
    JS_SetReservedSlot(constructor, 0, prototype, PROPERTY_HIDDEN);
    // Without a global object, the constructor is reachable only through the prototype's
    // "constructor".
    if (Variable_GlobalObject != nullptr)
        JS_AddObjectProperty(Variable_GlobalObject, "Date", constructor, 0);
}
