#pragma once
// The base of every keyboard and gamepad menu: a vertical list of elements
// the container places and highlights each step, a selection moved by the
// held up and down directions (at once, after 0.5 s, five times every
// 0.2 s, then every 0.1 s, wrapping at both ends; up wins), and the swaying
// indicator beside the selected element. Everything runs on the real frame
// time, so a menu works over a paused game. Children act on the confirm.

class CInstance;

void kwl_Object_o_UIContainer_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIContainer_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIContainer_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIContainer_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIContainer_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_UIContainer_PreCreate_0(CInstance* self, CInstance* other);
