#pragma once
// o_FallingCoinSpawner, the ending's coin shower: it sweeps across the play
// area and drops 100 coins, one every 0.075 s and never two in one step,
// with a low sound on every second drop; it limits the catch sound to one
// every 0.1 s and removes itself once every coin is dropped and gone.

class CInstance;

void kwl_Object_o_FallingCoinSpawner_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FallingCoinSpawner_Step_0(CInstance* self, CInstance* other);
// The catch sound, performed by every caught coin.
void kwl_Object_o_FallingCoinSpawner_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_FallingCoinSpawner_PreCreate_0(CInstance* self, CInstance* other);
