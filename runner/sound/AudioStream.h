#pragma once
// Streams: Ogg files outside the data file named by scripts (ids 300000 +
// slot), played through the Ogg decoder threads like streamed assets. A
// destroyed stream no longer resolves at once; its record is freed by the
// tick once no voice plays it, since a decoder thread may still be closing
// it.

#include <cstdint>

class CAudioSound;

// The new stream's id, or -1 when the file is found neither in the save
// area nor for reading.
int32_t Audio_CreateStream(const char* fileName);
// Stops the stream's voices at once and marks it destroyed: 1, or -1 for an
// id that names no stream.
int32_t Audio_DestroyStream(int32_t id);

// The record of a stream id that is not destroyed, or null.
CAudioSound* AudioStream_Get(int32_t id);
// Frees destroyed streams that no voice plays any more.
void AudioStream_Tick();
// Frees every stream (shut-down, after the decoder threads have stopped).
void AudioStream_FreeAll();
