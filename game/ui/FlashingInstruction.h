#pragma once
// The blinking prompts of the menu screens: shown and hidden every half
// second of real frame time (so they blink over a paused game too), their
// text drawn as two shadow layers under a face in the present language's
// font and size. The button prompt adds the control that does the action:
// the key's label before the caption, or the gamepad button's glyph beside
// it; while a child slides it (`mMovementOffsetY` 3 or more from rest) it
// stays shown.

class CInstance;

void kwl_Object_o_FlashingInstruction_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingInstruction_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingInstruction_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingInstruction_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingButtonInstruction_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingButtonInstruction_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingButtonInstruction_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingButtonInstruction_PreCreate_0(CInstance* self, CInstance* other);
