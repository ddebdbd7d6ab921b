#pragma once
// Audio groups: group 0's sounds come with the data file; every other
// group's sound data lies in "audiogroup<N>.dat" beside it and is loaded
// and unloaded by scripts, its sounds prepared on a loader thread.

#include <cstdint>

// The group table from the AGRP chunk (every offset checked against the
// image; a bad record leaves its slot empty with a log line).
bool AudioGroup_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize);
int32_t AudioGroup_Count();
void AudioGroup_CountMembers();
bool AudioGroup_IsLoaded(int32_t group);
// A group whose sounds the loader thread is preparing.
bool AudioGroup_IsLoading(int32_t group);
bool AudioGroup_StartLoad(int32_t group);
bool AudioGroup_Unload(int32_t group);
int32_t AudioGroup_GetProgress(int32_t group);
const char* AudioGroup_GetName(int32_t group);
void AudioGroup_SetGain(int32_t group, float gain, int32_t milliseconds);
void AudioGroup_StopAll(int32_t group);
void AudioGroup_Tick();
void AudioGroup_Free();
