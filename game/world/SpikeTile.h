#pragma once
// The spike tiles of a spike platform: o_BaseSpikeTile owns the tile's
// hidden spikes (kept 10 pixels above it), fades the tile's flash and draws
// it; o_SpikeTileL, C and R make their spikes with their own pictures.

class CInstance;

void kwl_Object_o_BaseSpikeTile_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseSpikeTile_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseSpikeTile_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseSpikeTile_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_BaseSpikeTile_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseSpikeTile_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_SpikeTileL_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikeTileL_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikeTileC_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikeTileC_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikeTileR_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikeTileR_PreCreate_0(CInstance* self, CInstance* other);
