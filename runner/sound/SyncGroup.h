#pragma once
// Sync groups: Ogg sounds played in lock-step for layered music. All the
// members of a group are decoded by the group's own thread ("Ogg Sync
// Thread"), mixed sample by sample into 16384-byte blocks and played
// through one layer source of the group's own, two blocks queued at a time.
// A member whose gain is below 0.01 is not decoded; when it becomes audible
// again it seeks to the group's position (modulo its own length).
//
// The main thread makes, fills and commands groups; every command is taken
// by the thread's next pass (about every 16 milliseconds) under the group's
// lock ("OggMutex"). A group whose start cannot open its members finishes,
// and the next tick removes it.

#include <cstdint>

class CAudioSound;

// A new group's index (its thread waiting), or -1 without the engine.
int32_t Audio_CreateSyncGroup(bool looping);
// Adds an Ogg sound to the group: its position in the group, 0 for a group
// index that names no group, -1 for a sound that cannot join.
int32_t Audio_PlaySoundInSyncGroup(int32_t group, int32_t sound);
// Ends the group's thread and frees it at once.
void Audio_DestroySyncGroup(int32_t group);
// Commands; a bad index does nothing. A start needs at least one member.
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
// The group's position in seconds, -1.0 for a bad index.
double Audio_SyncGroupTrackPos(int32_t group);
// Shows group `group` in the debug overlay (the overlay's flag word becomes
// the sync-group flag alone), or hides every overlay element for -1.
void Audio_SetSyncGroupDebug(int32_t group);
// Draws the sync-group view through the overlay.
void Audio_DrawSyncDebug();

// For the Ogg player: adds `sound` to group `group` (position, or 0 for a
// group index that names none).
int32_t SyncGroup_AddSound(int32_t group, CAudioSound* sound, bool loop, float start);
// The tick's part: passes on member gains, prints the groups' messages and
// removes finished groups.
void SyncGroup_Tick();
// Whether a live group holds the sound, or any sound of audio group
// `audioGroup`: such data must stay while the group's thread may read it.
bool SyncGroup_UsesSound(const CAudioSound* sound);
bool SyncGroup_UsesAudioGroup(int32_t audioGroup);
// Ends and frees every group (shut-down).
void SyncGroup_FreeAll();

// Figures for tests: the group's samples mixed, the times its source ran
// dry, and how many groups the table has ever held (-1 for a bad index).
int64_t SyncGroup_SamplesMixed(int32_t group);
int32_t SyncGroup_Fails(int32_t group);
int32_t SyncGroup_HighWater();
