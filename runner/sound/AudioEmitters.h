#pragma once
// Positioned sound: emitters, playing at a point, the listener, the
// distance (falloff) models and listener masks.

#include <cstdint>

int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t id);
bool Audio_EmitterExists(int32_t id);
void Audio_SetEmitterPosition(int32_t id, float x, float y, float z);
void Audio_SetEmitterVelocity(int32_t id, float x, float y, float z);
void Audio_SetEmitterFalloff(int32_t id, float reference, float maximum, float factor);
void Audio_SetEmitterGain(int32_t id, float gain);
void Audio_SetEmitterPitch(int32_t id, float pitch);
void Audio_SetEmitterListenerMask(int32_t id, uint32_t mask);
float Audio_GetEmitterGain(int32_t id);
float Audio_GetEmitterPitch(int32_t id);
void Audio_GetEmitterPosition(int32_t id, float out[3]);
void Audio_GetEmitterVelocity(int32_t id, float out[3]);
uint32_t Audio_GetEmitterListenerMask(int32_t id);
int32_t Audio_CountEmitters();

int32_t Audio_PlaySound(int32_t emitterId, int32_t soundId, int32_t loop, double priority);
int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double reference, double maximum,
                          double factor, int32_t loop, double priority);

void Audio_SetListenerPosition(int32_t listener, float x, float y, float z);
void Audio_SetListenerVelocity(int32_t listener, float x, float y, float z);
void Audio_SetListenerOrientation(int32_t listener, float atX, float atY, float atZ, float upX, float upY,
                                  float upZ);
void Audio_SetMasterGain(int32_t listener, float gain);
float Audio_GetMasterGain(int32_t listener);
int32_t Audio_GetListenerCount();
// New data-structure maps, or -1.
int32_t Audio_GetListenerData(int32_t listener);
int32_t Audio_GetListenerInfo(int32_t listener);

void Audio_SetVoiceListenerMask(int32_t voiceId, uint32_t mask);
uint32_t Audio_GetVoiceListenerMask(int32_t voiceId);
void Audio_SetFalloffModel(int32_t model);
// The layer's distance model for the stored falloff model; -1 (logged) for
// an unknown one.
int32_t Audio_GetFalloffALModel();

// The tick's emitter pass: attached voices that still play follow their
// emitter; the others are detached and freed.
void AudioEmitters_Tick();
// Every emitter's voice list emptied (the voices are being rebuilt).
void AudioEmitters_ClearVoices();
// Shut-down: every emitter deleted.
void AudioEmitters_Free();
