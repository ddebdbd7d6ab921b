#pragma once
// Reading the arguments of built-in functions, and the string scratch area.
//
// A built-in receives its arguments as one array of values and reads each
// through a typed getter: (array, index). A getter converts what it can;
// any other kind raises "<built-in> argument <n> incorrect type (<kind>)
// expecting ..." naming the running built-in and the position counted from
// 1, and gives its default (0, false, -1 or null) when the report returns.
// Numbers are truncated toward zero for the integer getters; strings whose
// first character is a digit, and objects, are converted with the script
// runtime's number conversion first (so "12" reads as 12, "-12" is refused).
// Main thread only.

#include <cstdint>

struct RValue;

// number > 0.5; bool payload non-zero; int32 and int64 > 0; undefined false.
bool VXGB(const RValue* args, int index);
float VXGF(const RValue* args, int index);
double VXGR(const RValue* args, int index);
// Numbers: the low 32 bits of the value truncated to 64 bits. A digit-led
// string or an object that converts to NaN is reported as such.
int32_t VXGI32(const RValue* args, int index);
// Negative numbers wrap as signed 32-bit (-1 gives 4294967295).
uint32_t VXGU32(const RValue* args, int index);
int64_t VXGInt64(const RValue* args, int index);
// Numbers (not bools) truncated to 32 bits; pointers, int32 and int64 give
// their low 32 bits. Default -1.
int32_t VXGPtrOrNumber(const RValue* args, int index);
// A string's text (null for a string without text); numbers, bools,
// integers and objects as their text form in the scratch area.
const char* VXGS(const RValue* args, int index);

// `n` bytes of the scratch area. Every block handed out stays valid until
// the next `StringScratch_Reset`, however much the area grows meanwhile.
// Null when `n` is beyond what the area can hold.
char* StringScratch_Alloc(uint32_t n);
// Drops every text of the scratch area at once: once per frame and when the
// interpreter starts a call.
void StringScratch_Reset();
