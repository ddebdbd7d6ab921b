#pragma once
// Date objects of the script runtime, in a reduced form: a Date holds a
// time value (milliseconds since 1970-01-01T00:00:00 UTC) made from the
// clock, a number, UTC date fields or ISO date-time text, and writes it out
// as ISO text. There is no local time zone: fields are always UTC. Every
// other Date.prototype method exists and throws ReferenceError
// "unimplemented function".

struct RValue;
class VXObjectBase;

// Builds Date.prototype (JS_Prototypes.date) and the constructor with now,
// UTC and parse, and stores the constructor on the global object as "Date".
void JS_CreateDateObject();

void JS_Date_Call(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Date_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Date_Now(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Date_UTC(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
// Text that does not begin with a four-digit year reads as 0, not NaN.
void JS_Date_Parse(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
// RangeError "NoMessage" for an object without a time value and for a time
// value that is NaN or beyond the +-8.64e15 ms that dates can hold.
void JS_Date_ToISOString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);

// The date arithmetic of the time values (all in milliseconds or days).
double DayFromYear(double year);
double TimeFromYear(double year);
double DaysInYear(double year);
double YearFromTime(double time);
double MonthFromTime(double time);
double DateFromTime(double time);
double MakeTime(double hour, double minute, double second, double millisecond);
double MakeDay(double year, double month, double date);
double MakeDate(double day, double time);
double TimeClip(double time);
