#pragma once
// The audio engine (sounds, voices, groups) as the rest of the engine calls
// it. Only the mixer layer below it is built yet: no sound is ever playing
// and the output device is never opened by the run; the game has no sounds.

#include <cstdint>

// Once per frame.
void SoundTick();
// Game end: every voice stops.
void Audio_StopAll();
// Shut-down: the output device stops, the sounds are freed.
void SoundHardware_Stop();
void Sound_FreeAll();
// Posts "audio_system_status" to the game when the run starts.
void Audio_PostSystemStatus();
// The index of the legacy sound, or of the audio sound asset, named exactly
// `name`; -1 for none.
int32_t Sound_Find(const char* name);
int32_t Audio_Find(const char* name);
// Load: the sound hardware set up and every legacy sound made ready (false
// on failure), then the audio groups.
bool Sound_Prepare();
void Audio_PrepareGroups();
