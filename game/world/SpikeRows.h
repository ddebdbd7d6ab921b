#pragma once
// The spike rows that close the play area: o_SpikeDown along the top, which
// flashes when a platform breaks against it, and o_SpikeUp along the bottom.

class CInstance;

void kwl_Object_o_SpikeDown_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikeDown_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikeDown_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikeDown_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikeUp_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_SpikeUp_PreCreate_0(CInstance* self, CInstance* other);
