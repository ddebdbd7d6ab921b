#pragma once
// `o_SaveData`: everything the game keeps between sessions, loaded from
// `save.sav` when the instance is made and written back in full at every
// room end and whenever `save_data` runs. The file is an ini text of one
// section "data" whose numbered keys hold Base64 texts.

#include "runner/core/CodeLink.h"

void kwl_Object_o_SaveData_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_SaveData_Destroy_0(CInstance* self, CInstance* other);
// Room end: saves.
void kwl_Object_o_SaveData_Other_5(CInstance* self, CInstance* other);
// User event 0: writes the save file (and its cloud copy).
void kwl_Object_o_SaveData_Other_10(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_SaveData_PreCreate_0(CInstance* self, CInstance* other);

// The current time as twelve digits: year, then month, day, hour and minute
// with two digits each.
RValue& kwl_Script_get_current_date_time_string(CInstance* self, CInstance* other, RValue& result, int argc,
                                                RValue** args);
// Writes the save file at once (user event 0 of every `o_SaveData`).
RValue& kwl_Script_save_data(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
