#pragma once
// The Math object of the script runtime: its constants and numeric
// functions, one plain object on the global object.
//
// Math.round rounds half to even into a 32-bit integer (0 when the result
// does not fit); max and min keep the earlier of two equal zeros; pow reads
// its exponent first and calls exponents beyond 32 bits not integral.

// Builds the Math object and stores it on the global object as "Math".
void JS_CreateMathObject();
