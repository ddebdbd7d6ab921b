#pragma once
// All of the game's input: the character's movement and jump flags, and
// the one-question queries of the menus, prompts and carousel. Keyboard and
// gamepad 0 always count together.

class CInstance;
struct RValue;

// (playerIndex): fills the calling character's input flags; up, down and
// jump follow gamepad `playerIndex`, left and right gamepad 0; on touch
// platforms the two screen halves give left and right.
RValue& kwl_Script_get_player_keypress(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

// The queries: 1 or 0, whatever instance calls them.
RValue& kwl_Script_is_confirm_pressed(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Also answers 1, once, when the gamepad in use was lost while the game runs.
RValue& kwl_Script_is_pause_pressed(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_back_pressed(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Back counts too while the options or pause menu is open.
RValue& kwl_Script_is_option_pressed(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_unlock_pressed(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_left_pressed(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_left_down(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_right_pressed(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_right_down(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_down_down(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_up_down(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
