#pragma once
// Falling sparks: `o_Particle` (a white dot, 0.4 s) and `o_GoldParticle`
// (a gold dot with a dark core, 1 to 2.5 s), dots under gravity that shrink
// to nothing; and `spawn_particles`, which throws any object that moves by
// `velX` and `velY` out of a point.

#include "runner/core/Value.h"

class CInstance;

// (count, x, y, object [, velY low, velY high]) count instances of the
// object at (x, y), each with a random velocity of up to 50 px/s either
// way, or a vertical one from the range when both bounds are given. 0.
RValue& kwl_Script_spawn_particles(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

void kwl_Object_o_Particle_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Particle_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Particle_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_Particle_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_GoldParticle_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoldParticle_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoldParticle_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoldParticle_PreCreate_0(CInstance* self, CInstance* other);
