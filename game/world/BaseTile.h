#pragma once
// o_BaseTile, the parent of the plain and fire tiles: a shadow, smoke and
// an explosion when destroyed, and the lit drawing at whole pixels. The
// tile objects themselves only inherit.

class CInstance;

void kwl_Object_o_BaseTile_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseTile_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseTile_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseTile_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_TileL_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_TileC_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_TileR_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_FireTileL_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_FireTileC_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_FireTileR_PreCreate_0(CInstance* self, CInstance* other);
