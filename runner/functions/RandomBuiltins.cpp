// The random built-ins. Every one draws from the engine's one generator, so
// a seed given to `random_set_seed` replays the whole sequence of all of
// them.

#include <cstdint>

#include "runner/core/Arguments.h"
#include "runner/core/Random.h"
#include "runner/core/Timing.h"
#include "runner/core/Value.h"
#include "runner/functions/MathBuiltins.h"
#include "runner/core/BuiltinResult.h"

namespace {


// A 63-bit number from two steps: the first gives the low word, the second
// (top bit cleared) the high word.
uint64_t Draw63()
{
    const uint64_t low = Random_Next();
    const uint64_t high = Random_Next() & 0x7FFFFFFFu;
    return low | (high << 32);
}

// The draw modulo `m`; a modulus of 0 stands for 2^64, which every 63-bit
// draw is below.
uint64_t DrawBelow(uint64_t m)
{
    const uint64_t r = Draw63();
    return m == 0 ? r : r % m;
}

// An integer from 0 to n for n >= 0, from n to 0 for n < 0. Counted in
// unsigned arithmetic so that the extreme 64-bit bounds do not overflow.
int64_t IRandom(int64_t n)
{
    if (n >= 0)
        return static_cast<int64_t>(DrawBelow(static_cast<uint64_t>(n) + 1));
    const uint64_t span = (0 - static_cast<uint64_t>(n)) + 1;
    return -static_cast<int64_t>(DrawBelow(span));
}

void F_Random(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    result.val = Math_Random(VXGR(args, 0));
}

void F_RandomRange(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const double a = VXGR(args, 0);
    const double b = VXGR(args, 1);
    result.val = Math_RandomRange(a, b);
}

void F_IRandom(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    result.val = static_cast<double>(IRandom(VXGInt64(args, 0)));
}

void F_IRandomRange(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const int64_t a = VXGInt64(args, 0);
    const int64_t b = VXGInt64(args, 1);
    result.val = static_cast<double>(Math_IRandomRange(a, b));
}

void F_RandomUseOldVersion(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    Random_SetOldVersion(VXGI32(args, 0) > 0);
}

void F_RandomSetSeed(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    Random_Seed(static_cast<int32_t>(VXGU32(args, 0)));
}

void F_RandomGetSeed(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, static_cast<double>(static_cast<uint32_t>(Random_GetSeed())));
}

// Seeds from the raw clock (time since start plus the start reading), so
// that two runs started at different moments differ; in fixed steps from
// the game clock, so that they do not.
void F_Randomize(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, 0.0);
    const int32_t seed = Random_Randomize(Timing_SeedReading());
    result.val = static_cast<double>(static_cast<uint32_t>(seed));
}

constexpr BuiltinRegistration kRandomBuiltins[] = {
    {"random", F_Random, 1},
    {"random_range", F_RandomRange, 2},
    {"irandom", F_IRandom, 1},
    {"irandom_range", F_IRandomRange, 2},
    {"random_use_old_version", F_RandomUseOldVersion, 1},
    {"random_set_seed", F_RandomSetSeed, 1},
    {"random_get_seed", F_RandomGetSeed, 0},
    {"randomize", F_Randomize, 0},
    {"randomise", F_Randomize, 0},
};

}  // namespace

void RandomBuiltins_Register() { Function_RegisterRecords(kRandomBuiltins); }

int64_t Random_Int64(int64_t n)
{
    if (n == 0)
        return 0;
    if (n > 0)
        return static_cast<int64_t>(DrawBelow(static_cast<uint64_t>(n)));
    return -static_cast<int64_t>(DrawBelow(0 - static_cast<uint64_t>(n)));
}

double Math_Random(double x) { return Random_Real(1.0) * x; }

double Math_RandomRange(double a, double b)
{
    const double low = a < b ? a : b;
    const double high = a < b ? b : a;
    return low + Random_Real(1.0) * (high - low);
}

// Both bounds included. The span is counted unsigned: the full 64-bit range
// wraps to 0, which `DrawBelow` takes as 2^64.
int64_t Math_IRandomRange(int64_t a, int64_t b)
{
    const int64_t low = a < b ? a : b;
    const int64_t high = a < b ? b : a;
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
    return static_cast<int64_t>(static_cast<uint64_t>(low) + DrawBelow(span));
}
