#pragma once
// The player's dying state: the entry ends the run and hands over to the
// game over (or to the free continue at the boss); each step then throws
// the body up, spins it and lets it fall through everything.

#include "game/player/PlayerStates.h"

class CInstance;

namespace player_death {

// The intro's copy counts no achievement and has no trail to stop.
void Enter(CInstance* self, CInstance* other, player_state::Character who = player_state::Character::kPlayer);
void Fall(CInstance* self, CInstance* other);

}  // namespace player_death
