#pragma once
// Turns one packet of captured sound into mono 16-bit samples at 16000 per
// second, the format recordings are handed to the engine in.

#include <cstdint>

constexpr int kCaptureRate = 16000;
constexpr int kCaptureAreaSamples = 2048;  // the conversion area of one packet

// `packet` holds `frames` frames of `channels` samples of `bits` bits (16-bit
// integer mono, or 32-bit float mono or stereo) at `rate` frames per second.
// Writes at most `kCaptureAreaSamples` samples to `out` and answers how many.
// Float input is resampled by stepping from frame 0 (every third frame at
// 48000); values beyond -1 to 1 are clamped. An unhandled layout is
// reported on the main console and delivers silence for its frames.
int ALCdevice_ConvertCapture(const void* packet, int frames, int channels, int bits, int rate, int16_t* out);

// How many frames of a packet one conversion may take, so that neither its
// float input nor its output overruns the conversion areas.
int ALCdevice_CaptureChunkFrames(int channels, int bits, int rate);
