#pragma once
// The falling pieces of the boss, a family of two that fly alike: a broken
// shell (`o_BossDetachedShell`, flashing, on game time, so it freezes with
// the paused world) and the black debris of an exploding segment
// (`o_BossDebris`, on real time). Each rises briefly, drifts sideways,
// spins the way it drifts and falls out of the bottom of the view.

#include "runner/core/CodeLink.h"

void kwl_Object_o_BossDetachedShell_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossDetachedShell_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossDetachedShell_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossDebris_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossDebris_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossDebris_PreCreate_0(CInstance* self, CInstance* other);
