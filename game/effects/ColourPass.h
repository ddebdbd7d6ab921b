#pragma once
// The death's grey picture: `o_GfxPostprocessing` shows the game surface
// over the whole GUI layer through the colour-adjustment shader (offsets of
// 0 leave it as drawn), with the full-colour overlay on top, untouched.
// `o_DoDesaturation` lowers the saturation towards -1 and the value towards
// -0.25 on game time (so a pause holds it); `o_DoResaturation` raises them
// back on real time and, once the colour is whole again, ends the
// arrangement: pass, game surface and itself.

class CInstance;

void kwl_Object_o_GfxPostprocessing_Create_0(CInstance* self, CInstance* other);
// Nothing in room space.
void kwl_Object_o_GfxPostprocessing_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_GfxPostprocessing_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_GfxPostprocessing_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_DoDesaturation_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_DoDesaturation_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_DoDesaturation_PreCreate_0(CInstance* self, CInstance* other);

// Ends any desaturation still running.
void kwl_Object_o_DoResaturation_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_DoResaturation_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_DoResaturation_PreCreate_0(CInstance* self, CInstance* other);
