#pragma once
// The player's dying state: the entry ends the run and hands over to the
// game over (or to the free continue at the boss); each step then throws
// the body up, spins it and lets it fall through everything.

class CInstance;

namespace player_death {

void Enter(CInstance* self, CInstance* other);
void Fall(CInstance* self, CInstance* other);

}  // namespace player_death
