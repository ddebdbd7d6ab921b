#pragma once
// Drop shadows: an `o_Shadow` draws its owner's current frame in black,
// 5 pixels right and 3 down, at its own alpha, mirrored like the owner
// across but never upside down; it goes in the first end step that finds
// its owner gone (destroyed or deactivated).

#include "runner/core/Value.h"

class CInstance;

// (owner, alpha [, use the owner's `mImageAngle`]) a shadow for the owner,
// which must exist. 0.
RValue& kwl_Script_create_shadow(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

void kwl_Object_o_Shadow_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Shadow_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_Shadow_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_Shadow_PreCreate_0(CInstance* self, CInstance* other);
