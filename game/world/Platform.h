#pragma once
// o_Platform: the plain platform, a row of o_TileL, o_TileC and o_TileR
// that rises with the world and breaks apart when its left tile meets the
// ceiling spikes.

class CInstance;

void kwl_Object_o_Platform_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Platform_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Platform_PreCreate_0(CInstance* self, CInstance* other);
