#pragma once
// o_Player's life: the create event gives a new player (first or after a
// continue) its whole set of variables, its character's perks and sprites,
// its hit box, shadow and coin counter; the destroy event frees them.

class CInstance;

void kwl_Object_o_Player_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Player_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_Player_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_Player_Alarm_0(CInstance* self, CInstance* other);
// The hit box has no events of its own but the inherited pre-create.
void kwl_Object_o_PlayerHitBox_PreCreate_0(CInstance* self, CInstance* other);
