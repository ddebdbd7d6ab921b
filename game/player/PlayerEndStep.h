#pragma once
// o_Player's end step, the player's controller: input, pause, direction,
// following the scrolling world, the state machine with movement and
// hazards, the end of the speed bonus, the restart key and the wrap across
// the 180-pixel play area.

class CInstance;

void kwl_Object_o_Player_Step_2(CInstance* self, CInstance* other);
