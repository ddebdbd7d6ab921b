#pragma once
// The audio engine: the game's sounds, played as voices on a fixed pool of
// the sound layer's sources.
//
// One id space covers everything that plays: sound assets 0 .. count - 1,
// buffer sounds 100000 + slot, play queues 200000 + slot, streams 300000 +
// slot, and voices from 400001 up (never reused in a run). Bad ids are not
// errors: queries answer a neutral value and commands do nothing. Every
// operation runs on the main thread and does nothing (answering its neutral
// value) under "-noaudio" or when the game does not use the engine.

#include <cstdint>

class CAudioSound;
class CAudioVoice;
class CAudioListener;

constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr int32_t AUDIO_QUEUE_BASE = 200000;
constexpr int32_t AUDIO_STREAM_BASE = 300000;
constexpr int32_t AUDIO_VOICE_BASE = 400000;

// Whether the game's options select the engine (rather than the legacy
// sound functions); fixed for the run once the options are read.
bool Audio_UseNewAudio();
// The engine's available flag: set from the options by the preparation,
// cleared by `Audio_Init` under "-noaudio".
void Audio_SetAvailable(bool available);
int32_t Audio_IsAvailable();
bool Audio_NoAudio();

// Start-up, loading and shut-down.
void Audio_Init();
// The sound records (SOND) and a group's sound data (AUDO) of an image that
// lives as long as the sounds. Every offset, size and index is checked
// against the image; a bad record leaves its slot (or its data) empty with
// a log line.
bool Audio_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize);
bool Audio_WAVs(const uint8_t* body, uint32_t size, const uint8_t* image, uint32_t imageSize, int32_t group);
void Audio_PrepareSounds();
void Audio_PrepareSound(CAudioSound* sound, int32_t group);
void Audio_CreateSources(int32_t count);
void Audio_SetChannelCount(int32_t count);
int32_t Audio_GetSourceCount();
void Audio_Tick();
void Audio_Free();

// Ids and queries.
CAudioSound* Audio_GetSound(int32_t id);
int32_t Audio_GetSoundCount();
bool Audio_Exists(int32_t id);
int32_t Audio_Find(const char* name);
const char* Audio_GetName(int32_t id);
// The name of asset `index`; null outside the table or for an empty slot.
const char* Audio_GetAssetName(int32_t index);
int32_t Audio_GetAssetCount();
int32_t Audio_GetType(int32_t id);
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
float Audio_GetGain(int32_t id);
float Audio_GetPitch(int32_t id);
float Audio_GetLength(int32_t id);
float Audio_GetTrackPos(int32_t id);
void Audio_SetTrackPos(int32_t id, float seconds);

// Playing and control.
int32_t Audio_PlaySoundSimple(int32_t soundId, double priority, int32_t loop);
CAudioVoice* Audio_AllocateVoice(int32_t soundId, float priority);
bool Audio_StartVoice(CAudioSound* sound, CAudioVoice* voice);
// The next voice id (each started play takes one).
int32_t Audio_NextVoiceId();
void Audio_StopVoice(CAudioVoice* voice, bool atOnce);
void Audio_StopSound(int32_t id);
void Audio_StopAll(bool atOnce);
void Audio_ReleaseVoice(CAudioVoice* voice);
void Audio_PauseSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeSound(int32_t id);
void Audio_ResumeAll();
void Audio_SetGain(int32_t id, float gain, int32_t milliseconds);
void Audio_SetVoiceGain(CAudioVoice* voice, float gain, int32_t milliseconds);
void Audio_SetPitch(int32_t id, float pitch);
CAudioVoice* Audio_FindVoice(int32_t voiceId);
CAudioVoice* Audio_FindVoiceOfSound(int32_t soundId);
bool Audio_IsVoicePlaying(const CAudioVoice* voice);
bool Audio_IsVoicePaused(const CAudioVoice* voice);
// The source name of voice slot `index`, 0 outside the table.
uint32_t Audio_SourceOf(int32_t index);
// The pending layer error; logged with the label when there is one.
int32_t Audio_CheckError(const char* label);
// The gain a voice's source gets: voice × sound × emitter.
float Audio_VoiceSourceGain(const CAudioVoice* voice);

// The voice table (grows up to the source count) for the Ogg player and
// the emitter pass.
int32_t Audio_GetVoiceCount();
CAudioVoice* Audio_GetVoice(int32_t index);

// Listener masks and the listener record.
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);
CAudioListener* Audio_GetListener();
