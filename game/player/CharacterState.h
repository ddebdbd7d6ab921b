#pragma once
// What the player and its cut-scene double share: the movement defaults,
// the three-phase state protocol (enter, active, exit), and sprites chosen
// by short keys ("idle", "run", ...) from the character's own set.

class CInstance;
struct RValue;

// The six movement variables at their defaults.
RValue& kwl_Script_init_character_variables(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args);
// Asks to leave the current state for argument 0 (`mNextState`, phase exit).
RValue& kwl_Script_change_state(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Switches to the sprite of key argument 0, restarting its animation; the
// key in use changes nothing.
RValue& kwl_Script_change_sprite(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Adds the character's (argument 1) sprites to map argument 0 by key.
RValue& kwl_Script_assign_player_sprite(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args);
// "s_" + character + "_" + action.
RValue& kwl_Script_get_actual_sprite_name(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args);
// Whether a player exists and is in its dying state.
RValue& kwl_Script_is_player_dead(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
