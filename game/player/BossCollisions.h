#pragma once
// The player against the boss: its jaws kill, its shells can be bounced on
// (and break, but for the head), a shell at the hit box or a spiked part
// near it kills.

class CInstance;
struct RValue;

// 1 when a jaw touches a player.
RValue& kwl_Script_do_player_boss_jaw_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                                RValue** args);
// 0 when a shell reaches the hit box or a spiked part comes within 10
// pixels of it; else -1 (also after bounces).
RValue& kwl_Script_do_player_boss_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args);
