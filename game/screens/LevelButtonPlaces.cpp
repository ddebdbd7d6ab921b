/*
 * Places the level map's buttons through o_LevelSelector.mButtons, an array of button instance ids
 * indexed by level. A centre is the button's x or y plus half the width or height of spr_317; if
 * that sprite were 64 wide, a button at x 100 would centre at 132. show_level_button runs when a
 * reveal effect's tween ends. It opens the level's button, sets the walker up to fall onto it and
 * destroys the calling effect.
 */
#include "game/screens/LevelButtonPlaces.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN_VARIABLE(FALL)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// The walker's leaving phase; in that phase its idle state switches to mNextState.
constexpr int kLeavingPhase = 2;

double HalfOfPlainButton(CInstance* self, CInstance* other, const game::Builtin& size)
{
    // One sprite measures every look, so all looks must share its size for the centres to hold.
    return game::Call(size, self, other, {spr::spr_317}).Real() / 2;
}

}  // namespace

namespace screens {

int32_t ButtonOfLevel(int32_t level) { return game::GetOf(obj::o_LevelSelector, gv::mButtons, level).Int(); }

double LevelButtonCentreX(CInstance* self, CInstance* other, int32_t level)
{
    return game::GetOf(ButtonOfLevel(level), bv::x).Real() + HalfOfPlainButton(self, other, bi::sprite_get_width);
}

double LevelButtonCentreY(CInstance* self, CInstance* other, int32_t level)
{
    return game::GetOf(ButtonOfLevel(level), bv::y).Real() + HalfOfPlainButton(self, other, bi::sprite_get_height);
}

}  // namespace screens

RValue& kwl_Script_get_level_button_centerX(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args)
{
    GAME_ROUTINE();
    return game::Return(result, screens::LevelButtonCentreX(self, other, game::Arg(argc, args, 0).Int()));
}

RValue& kwl_Script_get_level_button_centerY(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args)
{
    GAME_ROUTINE();
    return game::Return(result, screens::LevelButtonCentreY(self, other, game::Arg(argc, args, 0).Int()));
}

RValue& kwl_Script_show_level_button(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const int32_t level = game::Arg(argc, args, 0).Int();
    game::SetOf(screens::ButtonOfLevel(level), gv::mDisabled, false);
    const int32_t walker = obj::o_LevelSelectChar;
    // Leaving the idle state with FALL next makes the walker fall on its next step. E.g. level 5
    // falls from button 4's centre to button 5's.
    game::SetOf(walker, gv::mInnerState, kLeavingPhase);
    game::SetOf(walker, gv::mNextState, game::GetOf(walker, bv::FALL));
    game::SetOf(walker, gv::mButtonSrcIndex, level - 1);
    game::SetOf(walker, gv::mButtonIndex, level);
    // Self is the effect, the target the tween callback was registered with, so the effect removes
    // itself.
    game::Call(bi::instance_destroy, self, other);
    return game::Return(result, 0);
}
