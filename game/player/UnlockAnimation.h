#pragma once
// o_UnlockAnimation, the show of an unlock on the select screen, for the
// character at the carousel's centre: a charge (the sprite fills with
// white, the view zooms in and shakes, rising ticks, the captions hidden)
// until the flash is full, then the reveal (colours, a long white flash,
// the price label, the payment and save), and half a second later the
// finish, in which the animation removes itself. One state a step.

class CInstance;

void kwl_Object_o_UnlockAnimation_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_UnlockAnimation_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UnlockAnimation_PreCreate_0(CInstance* self, CInstance* other);
