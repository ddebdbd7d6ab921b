#pragma once
// The base of every menu element: the container places it and picks its
// sprite (idle or selected); it draws itself lowered by its entrance slide
// (`mOffset`) and by a bump the menus give it (`mAnimatedOffset`), which
// decays by itself. While the colour pre-processing runs, the sprite goes
// into its surface on the GUI layer instead.

class CInstance;

void kwl_Object_o_UIButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIButton_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_UIButton_PreCreate_0(CInstance* self, CInstance* other);
