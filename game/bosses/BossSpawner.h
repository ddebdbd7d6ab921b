#pragma once
// The boss's arrival: o_BossSpawner waits three seconds of game time after
// the level's distance ran out, then `create_boss` raises the body below the
// play area (which starts the controller in the play room) and the boss's
// own platform spawner.

struct RValue;
class CInstance;

void kwl_Object_o_BossSpawner_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossSpawner_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossSpawner_PreCreate_0(CInstance* self, CInstance* other);

// () the body at the view's centre, 50 below the play area, two depths in
// front of the player; then the boss platform spawner. Answers 0.
RValue& kwl_Script_create_boss(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
