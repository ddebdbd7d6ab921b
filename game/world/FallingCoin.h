#pragma once
// o_FallingCoin, a coin of the ending's shower: it falls under gravity,
// bounces off walls with half its speed and is caught by the player for two
// coins. One that falls out of the bottom of the view is removed, so that
// the shower always ends.

class CInstance;

void kwl_Object_o_FallingCoin_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FallingCoin_Step_0(CInstance* self, CInstance* other);
// The catch.
void kwl_Object_o_FallingCoin_Step_2(CInstance* self, CInstance* other);
// The coin with its pulsing glow added on top.
void kwl_Object_o_FallingCoin_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_FallingCoin_PreCreate_0(CInstance* self, CInstance* other);
