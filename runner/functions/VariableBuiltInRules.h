#pragma once
// Conversions shared by the getters and setters of the built-in variables:
// how a written value becomes a number, an integer or a flag, and how a
// read value is handed back.

#include <cstdint>

struct RValue;

// The written value as a real: the payload of a real, else the script
// runtime's number conversion.
double BuiltinVar_Real(const RValue* value);
// The real rounded to the nearest integer, ties to even; NaN, infinities
// and values outside the signed 32-bit range give 0. Not narrowed first
// (the global rows); the instance rows narrow through `Instance_RoundToInt`.
int32_t BuiltinVar_Rounded(double value);
// The written value rounds (not narrowed) to 1 or more.
bool BuiltinVar_PositiveFlag(const RValue* value);

// The out value released and made a real / a string copy of `text`.
bool BuiltinVar_SetReal(RValue* out, double value);
bool BuiltinVar_SetText(RValue* out, const char* text);
bool BuiltinVar_SetUndefined(RValue* out);
