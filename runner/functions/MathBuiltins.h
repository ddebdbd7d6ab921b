#pragma once
// The math registration group: number, trigonometry, geometry and random
// built-ins, the comparison epsilon, and the direct forms that compiled
// game code calls without the dispatcher.
//
// Precision is part of the behaviour. Trigonometry, distances, directions,
// `lengthdir`, the normalised dot products and `angle_difference` read
// their arguments in single precision, run the elementary function in
// double precision and round its result back to single precision; the rest
// works in double precision. Main thread only.

#include <cstddef>
#include <cstdint>

#include "runner/core/BuiltinTable.h"
#include "runner/core/ValueOps.h"

struct RValue;

// Registers the whole math group in its fixed order: the type tests and
// array built-ins, the random and number built-ins up to `lerp`, the string
// built-ins, then the geometry and epsilon built-ins. The group's position
// among the other groups is the start-up sequence's business.
void Function_Math_Register();

// The parts of the group, each registering its own rows in order.
void TypeBuiltins_Register();      // is_bool .. typeof
void RandomBuiltins_Register();    // random .. randomise
void MathBuiltins_RegisterNumbers();   // abs .. lerp
void MathBuiltins_RegisterGeometry();  // point_distance .. angle_difference

// Direct forms: plain arguments, the built-ins' results, no allocation.
double Math_Abs(double x);
double Math_Sign(double x);
// The cosine in double precision, snapped to 0 below 1e-5 in magnitude.
double Math_Cos(double radians);
double Math_DegToRad(double degrees);
float Math_LengthdirX(float length, float direction);
float Math_LengthdirY(float length, float direction);
float Math_PointDirection(float x1, float y1, float x2, float y2);
// `result` is released and receives a copy of the chosen argument.
void Math_Min(RValue& result, int count, RValue** args);
void Math_Max(RValue& result, int count, RValue** args);
void Math_Choose(RValue& result, int count, RValue** args);
double Math_Random(double x);
double Math_RandomRange(double a, double b);
int64_t Math_IRandomRange(int64_t a, int64_t b);

// A random integer from 0 to n - 1 for positive n, from n + 1 to 0 for
// negative n, drawn from a 63-bit number (two steps of the generator).
// 0 answers 0 without drawing.
int64_t Random_Int64(int64_t n);
