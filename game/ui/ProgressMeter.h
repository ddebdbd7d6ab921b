#pragma once
// The game-over screen's progress meters. The story meter rises from below
// the view, waits, then fills its 121-pixel bar to the share of the level
// the run covered (one whole bar a second) with the distance number riding
// over the end of the fill; the flag at its end turns into the finished
// flag on a full bar. The endless meter draws nothing and counts the number
// up, larger, in the middle. Both run on game time.

class CInstance;

void kwl_Object_o_ProgressMeter_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ProgressMeter_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_ProgressMeter_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ProgressMeter_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ProgressMeter_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ProgressMeter_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessProgressMeter_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessProgressMeter_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessProgressMeter_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessProgressMeter_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessProgressMeter_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessProgressMeter_PreCreate_0(CInstance* self, CInstance* other);

namespace hud {

// The bar is full when the filled share is within three comparison
// epsilons of 1.
bool MeterFull(double share, double epsilon);

}  // namespace hud
