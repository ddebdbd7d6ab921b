#pragma once
// Delayed actions: an `o_DelayObj` counts the game's frame time (`dt`) and,
// once its duration has passed, runs a script by number with the three or
// four arguments it holds, then removes itself. The two maker scripts
// delay an instance creation and a sound.

#include "runner/core/CodeLink.h"

void kwl_Object_o_DelayObj_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_DelayObj_Step_0(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_DelayObj_PreCreate_0(CInstance* self, CInstance* other);

// (x, y, object, delay in seconds)
RValue& kwl_Script_instance_create_delayed(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args);
// (sound, priority, loop, pitch, delay in seconds)
RValue& kwl_Script_play_audio_delayed(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
