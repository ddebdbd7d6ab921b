#pragma once
// Buffer sounds: PCM taken from a script buffer and played like any sound
// (ids 100000 + slot). The samples are copied when the sound is made, so a
// script that later writes, resizes or reloads its buffer never changes
// what the mixer reads; the script buffer stays marked in use (it cannot be
// deleted) while the sound exists.

#include <cstdint>

class CAudioSound;

// Sample formats a buffer sound or play queue takes (the buffer item types
// buffer_u8 and buffer_s16) and the channel kinds (audio_mono, audio_stereo,
// audio_3d).
constexpr int32_t AUDIO_FORMAT_U8 = 1;
constexpr int32_t AUDIO_FORMAT_S16 = 4;
constexpr int32_t AUDIO_CHANNELS_MONO = 0;
constexpr int32_t AUDIO_CHANNELS_STEREO = 1;
constexpr int32_t AUDIO_CHANNELS_3D = 2;

// The new sound's id, or -1 (with a message) for an unknown format or
// channel kind, a missing or empty buffer, or an offset and length that
// reach past the bytes written into the buffer. Length 0 takes the rest of
// the written bytes after the offset; the rate is held to 1000 .. 48000.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
// Stops the sound's voices at once and frees it: 1, or 0 for an id that
// names no buffer sound.
int32_t Audio_FreeBufferSound(int32_t id);

// The record of a buffer sound id, or null.
CAudioSound* BufferSound_Get(int32_t id);
// The id of the buffer sound whose layer buffer this is (first in slot
// order), or -1.
int32_t BufferSound_IdOfLayerBuffer(uint32_t layerBuffer);
// The rate a buffer sound or play queue plays at: held to 1000 .. 48000.
int32_t BufferSound_ClampRate(int32_t rate);
// The layer format of a sample format and channel kind.
int32_t BufferSound_LayerFormat(int32_t format, int32_t channelKind);
// Advances the gain fades of every buffer sound to `now`.
void BufferSound_AdvanceFades(int64_t now);
// Frees every buffer sound (shut-down).
void BufferSound_FreeAll();
