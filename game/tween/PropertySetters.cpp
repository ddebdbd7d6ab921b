#include "game/tween/PropertySetters.h"

#include "game/tween/TweenArgs.h"
#include "runner/core/RefArray.h"
#include "runner/core/StackTrace.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableBuiltIn.h"

namespace {

RValue& WriteBuiltin(const char* name, int32_t variable, RValue& result, int argc, RValue** args)
{
    StackTraceFrame frame(name);
    TweenResultReal(result, 0.0);
    const RValue* target = TweenArg(argc, args, 1);
    if (Value_Kind(target) != VALUE_UNDEFINED)
        Variable_SetValue(Value_ToInt32(target), variable, ARRAY_INDEX_NONE, TweenArg(argc, args, 0));
    return result;
}

}  // namespace

RValue& kwl_Script_Default_Property_Setters(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    StackTraceFrame frame("kwl_Script_Default_Property_Setters");
    return TweenResultReal(result, 0.0);
}

// The built-in variable's id is looked up once, at the first call.
#define PROPERTY_SETTER(Variable)                                                                        \
    RValue& kwl_Script_##Variable##__(CInstance*, CInstance*, RValue& result, int argc, RValue** args)  \
    {                                                                                                    \
        static const int32_t variable = Variable_BuiltIn_Find(#Variable);                                \
        return WriteBuiltin("kwl_Script_" #Variable "__", variable, result, argc, args);                 \
    }

PROPERTY_SETTER(x)
PROPERTY_SETTER(y)
PROPERTY_SETTER(image_alpha)
PROPERTY_SETTER(image_angle)
PROPERTY_SETTER(image_xscale)
PROPERTY_SETTER(image_yscale)
