#pragma once
// `o_PlayerPath`: the player's last ten poses (position, sprite, facing,
// frame), sampled every 7 steps, newest first, and kept in place against
// the scrolling world, for the share picture's trail.

class CInstance;

void kwl_Object_o_PlayerPath_Create_0(CInstance* self, CInstance* other);
// One sample; without a player sampling stops for good.
void kwl_Object_o_PlayerPath_Alarm_0(CInstance* self, CInstance* other);
// The samples move with the world's scroll.
void kwl_Object_o_PlayerPath_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_PlayerPath_PreCreate_0(CInstance* self, CInstance* other);
