#pragma once
// The boss's first attack: the wind-up (o_BossFirstCharge01: after 1.5 s
// the mouth opens and the head trembles while the boss sinks a few pixels)
// and the first charge (o_BossFirstCharge02: up and curving away to one
// side at 220 px/s; after a second the fight's music starts and the level
// scrolls again).

class CInstance;

void kwl_Object_o_BossFirstCharge01_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossFirstCharge01_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossFirstCharge01_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_BossFirstCharge02_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossFirstCharge02_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossFirstCharge02_PreCreate_0(CInstance* self, CInstance* other);
