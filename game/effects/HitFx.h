#pragma once
// `o_HitFx`, the spark where a hit lands: three spikes and a flash disc
// drawn into a private 128 x 128 surface, publishing the flash position
// for the lighting while it shows; after a quarter of a second of game time
// it parks itself back in its pool.

class CInstance;

// Restarts the spark: a fresh shape at `scale`, its earlier tweens ended
// (a deactivated spark's tweens would wait and then fight the new ones).
namespace effects {
void StartHitFx(CInstance* fx, CInstance* caller, double scale);
}  // namespace effects

void kwl_Object_o_HitFx_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_HitFx_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_HitFx_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_HitFx_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_HitFx_PreCreate_0(CInstance* self, CInstance* other);
