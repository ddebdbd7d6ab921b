#pragma once
// o_Player's life: the create event gives a new player (first or after a
// continue) its whole set of variables, its character's perks and sprites,
// its hit box, shadow and coin counter; the destroy event frees them.

class CInstance;

void kwl_Object_o_Player_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Player_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_Player_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_Player_Alarm_0(CInstance* self, CInstance* other);
// The steps of the create event the intro's copy of the player shares.
namespace player_create {
// State, phase, movement defaults and the speed bonus.
void StateAndMovement(CInstance* self, CInstance* other);
// Not charred, no smoke yet, no flash.
void BurnAndFlash(CInstance* self);
// The sprite set of `mCharacterName` and the animation speeds by key.
void Sprites(CInstance* self, CInstance* other);
// The coin counter when there is none; the hit box, invisible, in front.
void Companions(CInstance* self, CInstance* other);
// Input and goal flags cleared, no shader uniforms yet, arrows hidden.
void Flags(CInstance* self);
}  // namespace player_create

// The hit box has no events of its own but the inherited pre-create.
void kwl_Object_o_PlayerHitBox_PreCreate_0(CInstance* self, CInstance* other);
