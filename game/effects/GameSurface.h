#pragma once
// `o_GfxPreprocessing`: while it lives, view 0 is drawn into `mSurface`
// instead of the application surface, and the things that must keep their
// colour draw themselves into `mSurface2`, cleared to transparent every
// frame; both as large as the view. The colour pass shows the two on the
// GUI layer. A surface that is lost is made again (cleared to black) at
// the next Draw Begin, which binds the view from the frame after.
//
// When it goes (destroyed, or its room ending) it frees both surfaces and
// gives view 0 back its port, so that a later surface that happens to get
// the same id never receives the room's picture.

class CInstance;

void kwl_Object_o_GfxPreprocessing_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_GfxPreprocessing_Destroy_0(CInstance* self, CInstance* other);
// Game end.
void kwl_Object_o_GfxPreprocessing_Other_3(CInstance* self, CInstance* other);
// Room start.
void kwl_Object_o_GfxPreprocessing_Other_4(CInstance* self, CInstance* other);
// Room end.
void kwl_Object_o_GfxPreprocessing_Other_5(CInstance* self, CInstance* other);
// Draw begin.
void kwl_Object_o_GfxPreprocessing_Draw_72(CInstance* self, CInstance* other);
void kwl_Object_o_GfxPreprocessing_PreCreate_0(CInstance* self, CInstance* other);
