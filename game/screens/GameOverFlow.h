#pragma once
// From the player's death to the game-over screen and, on a continue, back
// into the same run: the grey-out and the game-over screen, the price of a
// continue, the menu's exit, the return of the colours and the scheduling
// of the revival, and the platform the revived player lands on.

#include <cstdint>

#include "runner/core/Value.h"

class CInstance;

// (show): greys the picture; with 1 also builds the game-over screen
// (title, meter, coin or high-score label, menu). Writes the save.
RValue& kwl_Script_start_gameover_anim(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// A hook the death handling calls; the offer is the menu's continue button.
RValue& kwl_Script_show_continue_panel(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// floor(share x coins), held to 50..999.
RValue& kwl_Script_get_continue_cost(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (menu container): the paid continue: the menu slides away, the ad count
// takes the run back, the run is no longer lost, and the return starts.
RValue& kwl_Script_start_continue_anim(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// The game-over labels fly off, the colours come back after 0.25 s and the
// continue action follows 0.75 s after the call (game time).
RValue& kwl_Script_resume_game_from_gameover(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
namespace game_over {
// The continue platform at height y, as the script lays it; answers its id.
int32_t LayContinuePlatform(CInstance* self, CInstance* other, double y);
}  // namespace game_over

// (y): a three-tile platform at that height within 79 px of the view's centre.
RValue& kwl_Script_spawn_continue_platform(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args);
