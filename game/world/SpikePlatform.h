#pragma once
// o_SpikePlatform: a trap row of spike tiles. Its user event 0 (the player
// has landed on one of its tiles) arms the spikes of every tile; the first
// time it also sounds the trap and flashes the tiles.

class CInstance;

void kwl_Object_o_SpikePlatform_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikePlatform_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikePlatform_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikePlatform_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_SpikePlatform_PreCreate_0(CInstance* self, CInstance* other);
