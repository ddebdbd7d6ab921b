#pragma once
// Opening and closing the sound layer, the times that the mixer and the audio
// engine share, and buffers made from WAVE images.

#include <cstddef>
#include <cstdint>

#include "runner/sound/ALConstants.h"

// Opens the output device (the platform's, or the silent null device when
// that cannot be opened), makes a context for it and makes that current;
// from then on the device's thread mixes the context's sources block by
// block. False when the layer is already open, when exactly one of the two
// pointers is null (neither is read further), or when no context can be made.
bool AudioLayer_Open(const int* argumentCount, const char* const* arguments);
// Stops and closes the output device (waiting for its thread) and frees the
// context. False when the layer is not open or the device refuses to close.
bool AudioLayer_Close();

// The time of the current audio tick (engine clock, microseconds). The audio
// engine sets it at the start of every tick; `alSourcePlay` stamps sources
// with it so that a sound starts inside the next block where it was asked for.
void AudioLayer_SetTickTime(int64_t time);
int64_t AudioLayer_GetTickTime();

// A buffer over the "data" chunk of a RIFF WAVE image of 8- or 16-bit integer
// PCM, mono or stereo; the bytes are not copied and must outlive the buffer.
// 0 for anything that does not parse or that the layer does not play (other
// encodings such as ADPCM or float, other widths, truncated images).
ALuint AudioLayer_CreateBufferFromWave(const void* bytes, size_t size);
