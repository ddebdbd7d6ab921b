#pragma once
// o_Boss, the body: a chain of spiked segments behind its front, the head
// on the front segment and a pair of shells on every second segment after
// it. The body's position and heading are the front's; every step the
// chain is pulled after it, each segment to at most 20 pixels from the one
// in front. `boss_set_position` lays the chain out straight again.

struct RValue;
class CInstance;

void kwl_Object_o_Boss_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Boss_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Boss_PreCreate_0(CInstance* self, CInstance* other);

// (x, y, direction) every body there, its segments straight behind it.
RValue& kwl_Script_boss_set_position(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
