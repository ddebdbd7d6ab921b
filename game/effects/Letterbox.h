#pragma once
// `o_Letterbox` of the play rooms: a bar at each edge of the visible view,
// moving with the camera, and a strip along each side of the play column,
// 87 pixels either side of the view's centre at room y 0, standing where
// the column is while the camera rests. All stretched to the view height.

class CInstance;

void kwl_Object_o_Letterbox_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Letterbox_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_Letterbox_PreCreate_0(CInstance* self, CInstance* other);
