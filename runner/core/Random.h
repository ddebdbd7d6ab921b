#pragma once
// The engine's one pseudo-random generator (WELL512a). Every random
// built-in, particle emitter and game script draws from it, and its exact
// sequence is part of a game's behaviour: a fixed seed replays the same
// choices. Main thread only; there is no lock.

#include <cstdint>

// Fills the 16 state words from `seed` with the classic linear congruential
// step (wrapping 32-bit arithmetic, sign-extending shift), rewinds the index
// and remembers the seed. Answers the seed.
int32_t Random_Seed(int32_t seed);

// The seed last given to `Random_Seed`.
int32_t Random_GetSeed();

// One step of the generator.
uint32_t Random_Next();

// The next number modulo |n|: 0 .. |n| − 1. Random_Int(0) answers 0 without
// drawing, rather than dividing by zero.
uint32_t Random_Int(int32_t n);

// The next number × 2^-32 × x: in [0, x) for positive x.
double Random_Real(double x);

// Accepted for older games; the numbers drawn stay exactly the same.
void Random_SetOldVersion(bool oldVersion);

// Seeds from a clock reading (the microsecond clock plus the clock's raw
// start count, 64-bit) and answers the seed, for `randomize`.
int32_t Random_Randomize(int64_t clockReading);
