#pragma once
// The legacy sound functions: the sample player that plays the legacy sound
// resources (four sources per sample), the music route, volume fades by
// whole frames, and the life cycle that both sound paths share: the
// preparation opens the sound layer and starts the audio engine, the frame's
// sound tick runs both, the shut-down frees the engine and closes the layer.

#include <cstdint>
#include <vector>

struct LegacySample;

// Life cycle.
bool Sound_Prepare();
void SoundTick();
bool Sound_Quit();
// Shut-down after the main loop: the sound layer closed (same as Sound_Quit).
void SoundHardware_Stop();

// The hardware sound table: slots are never released during the run except
// by a discarded resource, and a new registration takes the first free slot.
int32_t Sound_AllocSlot(int32_t kind);
int32_t Sound_LoadStream(const std::vector<uint8_t>& bytes, int32_t kind);
// `block`: a 32-bit byte count and the bytes of a WAV image, or null.
int32_t Sound_LoadMemory(const uint8_t* block, uint32_t blockCapacity, int32_t kind);
// Frees the slot's sample (its sources and buffer) and the slot.
void Sound_ReleaseSlot(int32_t id);
int32_t Sound_SlotCount();
void Sound_Play(const char* fileName, int32_t id, bool loop);
bool Sound_IsPlaying(const char* fileName, int32_t id);
void Sound_Stop(const char* fileName, int32_t id);
void Sound_StopAll();
void Sound_SetVolume(int32_t id, double volume, int32_t milliseconds);
void Sound_SetGlobalVolume(float volume);
// The debug name the next loaded sample's buffers get.
void Sound_SetLoadName(const char* name);
// The layer source `index` (0..3) of slot `id`'s sample, 0 without one
// (tests and the debug view).
uint32_t Sound_SlotSource(int32_t id, int32_t index);
