#include "game/screens/LevelButtonPlaces.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
// The walker's state numbers are instance values of its own.
GAME_BUILTIN_VARIABLE(FALL)

namespace {

constexpr double kWalkerFallState = 2;
constexpr double kWalkerSwitchPhase = 2;

int32_t Button(int argc, RValue** args)
{
    return game::GetOf(obj::o_LevelSelector, gv::mButtons, game::Arg(argc, args, 0).Int()).Int();
}

}  // namespace

RValue& kwl_Script_get_level_button_centerX(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args)
{
    GAME_ROUTINE();
    const double width = game::Call(bi::sprite_get_width, self, other, {spr::spr_317}).Real();
    return game::Return(result, game::GetOf(Button(argc, args), bv::x).Real() + width / 2);
}

RValue& kwl_Script_get_level_button_centerY(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args)
{
    GAME_ROUTINE();
    const double height = game::Call(bi::sprite_get_height, self, other, {spr::spr_317}).Real();
    return game::Return(result, game::GetOf(Button(argc, args), bv::y).Real() + height / 2);
}

RValue& kwl_Script_show_level_button(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const double level = game::Arg(argc, args, 0).Real();
    game::SetOf(Button(argc, args), gv::mDisabled, 0);
    game::With(obj::o_LevelSelectChar, self, other, [&](CInstance* walker, CInstance*) {
        game::Set(walker, gv::mInnerState, kWalkerSwitchPhase);
        const game::Value fall = game::Get(walker, bv::FALL);
        game::Set(walker, gv::mNextState, fall.IsUndefined() ? game::Value(kWalkerFallState) : fall);
        game::Set(walker, gv::mButtonSrcIndex, level - 1);
        game::Set(walker, gv::mButtonIndex, level);
    });
    game::Call(bi::instance_destroy, self, other);
    return game::Return(result, 0);
}
