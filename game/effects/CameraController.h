#pragma once
// The camera of view 0 while a room has an `o_CameraMan`: every end step
// it sizes the view from the zoom (keeping the frame's horizontal centre
// and its top edge), places it at the track position plus a fresh random
// shake offset, and fades the full-screen colour flash it draws on the GUI
// layer. Shake and flash count real time, so they run on while paused.
// The scripts steer every controller of the room (none: they do nothing);
// the look scripts move and read view 0 without one.

#include "runner/core/CodeLink.h"

// (intensity, duration, override) a shake of intensity x the view size
// each way for duration seconds; while one runs, only an override takes
// its place. Answers 0, or -4 when refused.
RValue& kwl_Script_camera_shake(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (alpha, duration [, colour]) a flash fading from alpha to nothing over
// duration seconds, in the colour given or the last one. Answers 0.
RValue& kwl_Script_camera_flash(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (amount) the view shows 1/amount of the frame from the next end step on.
RValue& kwl_Script_camera_zoom(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (x, y) centres view 0 on the point.
RValue& kwl_Script_camera_look(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// The centre of view 0.
RValue& kwl_Script_camera_get_look_x(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_camera_get_look_y(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

void kwl_Object_o_CameraMan_Create_0(CInstance* self, CInstance* other);
// Nothing of its own: the work is in the end step, after every step.
void kwl_Object_o_CameraMan_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_CameraMan_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_CameraMan_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_CameraMan_PreCreate_0(CInstance* self, CInstance* other);
