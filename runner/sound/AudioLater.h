#pragma once
// Buffer sounds, play queues, streams, recording, sync groups and the audio
// debug view as the built-ins call them. They are not built yet: each
// answers its "none" value (no sound made, no device, no group) and says so
// once on the main console.

#include <cstdint>

int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
int32_t Audio_FreeBufferSound(int32_t id);
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels);
int32_t Audio_FreePlayQueue(int32_t id);
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
int32_t Audio_CreateStream(const char* fileName);
int32_t Audio_DestroyStream(int32_t id);
int32_t Audio_GetRecorderCount();
int32_t Audio_GetRecorderInfo(int32_t device);
int32_t Audio_StartRecording(int32_t device);
int32_t Audio_StopRecording(int32_t recorder);
int32_t Audio_CreateSyncGroup(bool looping);
int32_t Audio_PlaySoundInSyncGroup(int32_t group, int32_t sound);
// Destroy, start, pause, resume, stop and debug of a sync group by name.
void Audio_SyncGroupCommand(const char* builtin, int32_t group);
double Audio_SyncGroupTrackPos(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
void Audio_SetDebug(bool on);
