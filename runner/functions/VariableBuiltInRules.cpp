/*
 * Turns values written to built-in variables into reals, rounded 32-bit integers or flags, and
 * fills an out value with a real, a string or undefined. Each setter releases the previous
 * contents before writing and returns true.
 */
#include "runner/functions/VariableBuiltInRules.h"

#include <cmath>

#include "runner/core/Value.h"

double BuiltinVar_Real(const RValue* value)
{
    return Value_Kind(value) == VALUE_NUMBER ? value->val : Value_ToReal(value);
}

int32_t BuiltinVar_Rounded(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The default rounding mode is to nearest with ties to even.
    const double rounded = std::nearbyint(value);
    // The bounds are the signed 32-bit limits, so 3e9 rounds to 3e9, lies above 2147483647 and
    // gives 0 rather than an out-of-range cast.
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        return 0;
    return static_cast<int32_t>(rounded);
}

bool BuiltinVar_PositiveFlag(const RValue* value) { return BuiltinVar_Rounded(BuiltinVar_Real(value)) > 0; }

bool BuiltinVar_SetReal(RValue* out, double value)
{
    Value_Release(out);
    out->kind = VALUE_NUMBER;
    out->flags = 0;
    out->val = value;
    return true;
}

bool BuiltinVar_SetText(RValue* out, const char* text)
{
    Value_SetString(out, text);
    return true;
}

bool BuiltinVar_SetUndefined(RValue* out)
{
    Value_Release(out);
    out->kind = VALUE_UNDEFINED;
    out->flags = 0;
    out->v64 = 0;
    return true;
}
