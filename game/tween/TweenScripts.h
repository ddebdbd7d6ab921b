#pragma once
// The tween layer's scripts that the game calls: `TweenFire` starts a
// tween on an instance in one call, `TweenAddCallback` attaches a script to
// one of its events; and the extension's start and end scripts, which
// begin and end every run with no tween and ids counted from 1.

#include "runner/core/CodeLink.h"

// (target, property setter script, ease script, mode, delta, delay,
// duration, start, destination): the new tween's id. The target may be an
// instance id, self or an object index (its first live instance); delta 1
// counts delay and duration in seconds, 0 in steps.
RValue& kwl_Script_TweenFire(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (tween, event, target, script, arguments...): up to 13 arguments are
// kept. Answers 0; an id that names no running tween adds nothing.
RValue& kwl_Script_TweenAddCallback(CInstance* self, CInstance* other, RValue& result, int argc,
                                    RValue** args);

RValue& TKLN_Ext_Init(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& TKLN_Ext_Final(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
