#pragma once
// The bullet spawner, a turret riding the middle of its platform 10 px below
// it, aimed at the view's middle and firing at every volley (user event 0);
// and its bullets, which fly sideways at 50 px/s with the world's scroll and
// are gone once more than 100 px from the middle line (half the view width).

class CInstance;

void kwl_Object_o_BulletSpawner_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BulletSpawner_Step_1(CInstance* self, CInstance* other);
void kwl_Object_o_BulletSpawner_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_BulletSpawner_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_BulletSpawner_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_Bullet_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Bullet_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Bullet_PreCreate_0(CInstance* self, CInstance* other);
