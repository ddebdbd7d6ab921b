#pragma once
// The game's frame time: `o_DtUpdater` turns the engine's measured step
// time into the globals `dt2` (seconds, capped) and `dt` (scaled, or 0
// while time stands still) before any normal step runs.

class CInstance;

void kwl_Object_o_DtUpdater_Create_0(CInstance* self, CInstance* other);
// Begin step.
void kwl_Object_o_DtUpdater_Step_1(CInstance* self, CInstance* other);
// Room start.
void kwl_Object_o_DtUpdater_Other_4(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_DtUpdater_PreCreate_0(CInstance* self, CInstance* other);
