#pragma once
// `o_BossBlackParticle`: a black speck of 2 or 3 pixels thrown from an
// exploding boss segment; it falls under 250 px/s² of gravity in real
// time (it moves while the game is paused) and stays until the room ends.

#include "runner/core/CodeLink.h"

void kwl_Object_o_BossBlackParticle_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBlackParticle_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBlackParticle_PreCreate_0(CInstance* self, CInstance* other);
