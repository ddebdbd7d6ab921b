#pragma once
// The software mixer: turns the playing sources of the current context into
// one block of output frames in the device's sample format.
//
// The output device's mixing thread calls `ALu_Mix` and then `ALu_Advance`
// once per block, always in that order. A source is read from its current
// buffer with a 14-bit fixed-point step (one frame = 16384), interpolated
// linearly, multiplied by per-output-slot gains that glide from the last
// block's targets to this block's across the block, and summed into a float
// accumulation buffer; that is finally clamped to 16-bit integers or copied
// as floats. Both entry points hold the context's lock for their whole run.

#include <cstdint>

class ALCdevice_struct;
struct BufferEntry;
struct SourceEntry;

void ALu_Mix(ALCdevice_struct* device, void* output, int frames);
void ALu_Advance(ALCdevice_struct* device, int frames);

// One mix function per source layout: writes up to `frames` frames of the
// buffer's channel count to `out`, starting at the source's offset and
// fraction (which it does not store back), and answers how many are valid.
using ALuMixFunction = int (*)(float* out, int frames, BufferEntry* buffer, SourceEntry* source,
                               ALCdevice_struct* device);
int ALu_MixMono8(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device);
int ALu_MixMono16(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device);
int ALu_MixMonoFloat(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device);
int ALu_MixStereo8(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device);
int ALu_MixStereo16(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device);
int ALu_MixStereoFloat(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device);
// The mix function for (channels, bytes per sample), or null.
ALuMixFunction ALu_GetMixFunction(int channels, int bytesPerSample);

// The source's position step per output frame in 1/16384 frames. Mixing and
// advancing use the same value, so they always agree.
uint32_t ALu_Step(const SourceEntry* source, const BufferEntry* buffer, const ALCdevice_struct* device);

// Adds `count` frames of `in` (interleaved, `sourceChannels` per frame) to
// `out` (interleaved, `deviceChannels` per frame) from output frame
// `firstFrame` on. The gains glide linearly from `current` to `target` over
// `rampLength` frames (none for 0) and then stay; `current` is not changed.
void ALu_ApplyGains(int sourceChannels, const float* in, int deviceChannels, float* out,
                    const float* currentGains, const float* targetGains, int rampLength,
                    int firstFrame, int count);

// How much of a two-channel source's channel reaches an output channel.
float ALu_StereoWeight(int deviceChannels, int sourceChannel, int deviceChannel);

// The time the last block was mixed (engine clock, microseconds); 0 until
// mixing has started. The audio engine sets it at its first tick.
int64_t ALu_GetLastMixTime();
void ALu_SetLastMixTime(int64_t time);
