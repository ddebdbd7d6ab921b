// The type tests of scripts and `typeof`.
//
// The `is_` tests compare the whole kind word: a value that carries a mark
// in the top byte (a list or map nested in a data structure) is not of the
// plain kind.

#include <cmath>
#include <cstdint>

#include "runner/core/Arguments.h"
#include "runner/core/Value.h"
#include "runner/functions/MathBuiltins.h"
#include "runner/core/BuiltinResult.h"

namespace {


template <uint32_t Kind>
void IsKind(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, args[0].kind == Kind ? 1.0 : 0.0);
}

void F_IsNaN(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    result.val = std::isnan(VXGR(args, 0)) ? 1.0 : 0.0;
}

void F_IsInfinity(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    result.val = std::isinf(VXGR(args, 0)) ? 1.0 : 0.0;
}

void F_TypeOf(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Value_SetString(&result, Value_KindName(&args[0]));
}

constexpr BuiltinRegistration kTypeBuiltins[] = {
    {"is_bool", IsKind<VALUE_BOOL>, 1},
    {"is_real", IsKind<VALUE_NUMBER>, 1},
    {"is_string", IsKind<VALUE_STRING>, 1},
    {"is_array", IsKind<VALUE_ARRAY>, 1},
    {"is_undefined", IsKind<VALUE_UNDEFINED>, 1},
    {"is_int32", IsKind<VALUE_INT32>, 1},
    {"is_int64", IsKind<VALUE_INT64>, 1},
    {"is_ptr", IsKind<VALUE_PTR>, 1},
    {"is_vec3", IsKind<VALUE_VEC3>, 1},
    {"is_vec4", IsKind<VALUE_VEC4>, 1},
    {"is_matrix", IsKind<VALUE_VEC44>, 1},
    {"is_nan", F_IsNaN, 1},
    {"is_infinity", F_IsInfinity, 1},
    {"typeof", F_TypeOf, 1},
};

}  // namespace

void TypeBuiltins_Register() { Function_RegisterRecords(kTypeBuiltins); }
