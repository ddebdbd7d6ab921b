#pragma once
// `o_InputSystem` (persistent, one for the whole run): whether the player
// last used the keyboard or a gamepad (`mType` 0 or 1, which only chooses
// what the prompts show), the prompts' key labels and button pictures, the
// flag of a lost gamepad, and the phrase typed on the title screen that
// grants coins.

class CInstance;

void kwl_Object_o_InputSystem_Create_0(CInstance* self, CInstance* other);
// Begin step: gamepad activity selects gamepad mode; the gamepad in use
// going away selects keyboard mode and raises `mControllerLostEvent`.
void kwl_Object_o_InputSystem_Step_1(CInstance* self, CInstance* other);
// Any key pressed: keyboard mode, and on the title screen the typed phrase.
void kwl_Object_o_InputSystem_KeyPress_1(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_InputSystem_PreCreate_0(CInstance* self, CInstance* other);
