/*
 * Stores the script's first argument as the global pause flag, unconverted, and answers 0.
 */
#include "game/screens/GamePause.h"

#include "game/GameApi.h"
#include "game/GameVariables.h"

RValue& kwl_Script_game_pause(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    game::SetGlobal(gv::pause, game::Arg(argc, args, 0));
    return game::Return(result, 0);
}
