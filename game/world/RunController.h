#pragma once
// The run controller `o_GameLogic`: it sets a run up (spawner, spike rows,
// distance counter, start label, the opening hold of story level 0),
// computes the world's scroll `dY` at every begin step, opens and closes
// the pause menu, fires the bullet spawners in volleys, keeps the score and
// the collected coins, and keeps the best endless distance when a run ends.
// `o_Scrollables` is the parent of everything that moves with the world.

class CInstance;
struct RValue;

void kwl_Object_o_GameLogic_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_GameLogic_Destroy_0(CInstance* self, CInstance* other);
// Pause input, then the volleys due.
void kwl_Object_o_GameLogic_Step_0(CInstance* self, CInstance* other);
// The scroll of this step and the background's parallax.
void kwl_Object_o_GameLogic_Step_1(CInstance* self, CInstance* other);
// The score, and the end of story level 0's opening hold.
void kwl_Object_o_GameLogic_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_GameLogic_Other_4(CInstance* self, CInstance* other);
// A coin was collected.
void kwl_Object_o_GameLogic_Other_10(CInstance* self, CInstance* other);
// The run is over.
void kwl_Object_o_GameLogic_Other_11(CInstance* self, CInstance* other);
void kwl_Object_o_GameLogic_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_Scrollables_PreCreate_0(CInstance* self, CInstance* other);

// (paused) holds or releases the scroll of every controller; answers 0.
RValue& kwl_Script_pause_scrolling(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// The controller's `dY`, or 0 outside a run.
RValue& kwl_Script_get_dY(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// "NormalMode" in the play room, else "NULL".
RValue& kwl_Script_get_game_mode(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// The run has no on-screen buttons on this platform: nothing to remove.
RValue& kwl_Script_remove_ingame_buttons(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args);
