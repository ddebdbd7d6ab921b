#pragma once
// The boss's two jaws, `o_BossJawR` and `o_BossJawL`: the head places and
// turns them; each carries a drop shadow and takes the grey tint the
// defeat sequence lowers, applied only when the grey level has changed.

#include "runner/core/CodeLink.h"

void kwl_Object_o_BossJawR_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossJawR_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossJawR_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossJawL_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossJawL_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossJawL_PreCreate_0(CInstance* self, CInstance* other);
