/*
 * Supplies tween setter scripts for six built-in instance variables. `PROPERTY_SETTER` generates
 * each one, and all of them go through `WriteBuiltin`, which answers 0 and assigns argument 0 to
 * the variable on whatever argument 1 names; an undefined target skips the write.
 */
#include "game/tween/PropertySetters.h"

#include "game/GameApi.h"

GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)

namespace {

// `target.variable = value`; a missing target writes nothing.
RValue& WriteBuiltin(const game::Variable& variable, RValue& result, int argc, RValue** args)
{
    // The result is set first so that both paths answer 0.
    game::Return(result, 0);
    const game::Value target = game::Arg(argc, args, 1);
    if (!target.IsUndefined())
        game::SetOf(target.Int(), variable, game::Arg(argc, args, 0));
    return result;
}

}  // namespace

RValue& kwl_Script_Default_Property_Setters(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, 0);
}

// PROPERTY_SETTER(x) defines kwl_Script_x__ writing bv::x; the script name and the variable come
// from the same token, so they cannot differ.
#define PROPERTY_SETTER(Variable)                                                                        \
    RValue& kwl_Script_##Variable##__(CInstance*, CInstance*, RValue& result, int argc, RValue** args)  \
    {                                                                                                    \
        GAME_ROUTINE();                                                                                  \
        return WriteBuiltin(bv::Variable, result, argc, args);                                           \
    }

PROPERTY_SETTER(x)
PROPERTY_SETTER(y)
PROPERTY_SETTER(image_alpha)
PROPERTY_SETTER(image_angle)
PROPERTY_SETTER(image_xscale)
PROPERTY_SETTER(image_yscale)
