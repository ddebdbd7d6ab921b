#pragma once
// The player against the level's hazards: spikes (fixed and on platforms),
// fire orbs, bullets and enemies. Every hurting contact is fatal; landing
// on an enemy from above within a tolerance stomps it instead.

class CInstance;
struct RValue;

// A hidden o_PlatformSpikes at the caller, showing picture argument 1 with
// argument 0 as its lowered picture; answers it.
RValue& kwl_Script_setup_spikes(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Arms the spike platform of wall argument 0 when it is a spike tile.
RValue& kwl_Script_check_spike_platform_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                                  RValue** args);
// 1 when a player touches spikes (bottom ones first) or raised platform spikes.
RValue& kwl_Script_has_player_touched_spikes(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_has_player_touched_platform_spikes(CInstance* self, CInstance* other, RValue& result, int argc,
                                                      RValue** args);
// 1 when a live fire orb touches player argument 0 (which is then charred).
RValue& kwl_Script_do_player_fireorb_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                               RValue** args);
// 1 when a bullet touches player argument 0 and it is not immune.
RValue& kwl_Script_do_player_bullet_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args);
// Player argument 0 against enemy object argument 1: -1 nothing, 0 hurt, 1 stomped.
RValue& kwl_Script_do_player_enemy_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
// The boss's parts (while a boss exists), then walking and flying enemies.
RValue& kwl_Script_do_player_collision_with_all_enemies(CInstance* self, CInstance* other, RValue& result,
                                                        int argc, RValue** args);
