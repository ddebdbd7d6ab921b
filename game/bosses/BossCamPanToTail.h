#pragma once
// `o_BossCamPanToTail`, the second stage of the beaten boss: the whole body
// slides rigidly until its tail segment sits at the centre of the screen,
// at 350 pixels a second on average with an ease-out. It runs while the
// game is paused, so the slide is driven by two tweens counted in seconds
// of real frame time; the stage ends in the first step in which the
// horizontal offset has arrived.

#include "runner/core/CodeLink.h"

void kwl_Object_o_BossCamPanToTail_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossCamPanToTail_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossCamPanToTail_PreCreate_0(CInstance* self, CInstance* other);
