#pragma once
// The sound subsystem as the rest of the engine calls it: the preparation,
// the frame's tick, the end of a run, shut-down and name lookups.

#include <cstdint>

#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioEvents.h"
#include "runner/sound/SoundHardware.h"

// The sound step of the game's preparation: the layer opened and the engine
// started (`Sound_Prepare`), then every preloaded legacy sound loaded; false
// when the sounds cannot be prepared.
bool Sound_PrepareAndPreload();
// The engine's default group prepared; nothing under "-noaudio" or without
// the engine.
void Audio_PrepareGroups();
// Shut-down: the legacy sound resources freed.
void Sound_FreeAll();
int32_t Sound_Find(const char* name);
