/*
 * Turns captured packets into mono 16-bit samples at 16000 per second. 16-bit mono is copied as it
 * stands. 32-bit float is scaled to the 16-bit range, stereo is averaged, and the result is
 * resampled with a fixed-point step of 14 fractional bits. ALCdevice_CaptureChunkFrames tells the
 * caller how many frames to hand over at a time, so that one conversion stays within
 * kCaptureAreaSamples.
 */
#include "runner/sound/device/CaptureConversion.h"

#include <cstring>

#include "runner/core/Console.h"

namespace {

// Input frames per output sample, times 16384; at 48000 this is 3 * 16384 = 49152. A zero or
// negative rate gives step 1. The cap of 2^30 keeps fraction + step within 32 bits.
uint32_t ResampleStep(int rate)
{
    const float step = static_cast<float>(rate) / static_cast<float>(kCaptureRate) * 16384.0f;
    if (!(step >= 1.0f)) return 1;
    if (step > 1073741824.0f) return 1073741824u;
    return static_cast<uint32_t>(step);
}

// `scaled` is already multiplied up to the 16-bit range.
int16_t ToSample(float scaled)
{
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    // NaN fails both clamps above, because every comparison with it is false.
    if (scaled != scaled) return 0;
    return static_cast<int16_t>(scaled);
}

float ReadFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int ResampleFloat(const uint8_t* packet, int frames, int channels, int rate, int16_t* out)
{
    const uint32_t step = ResampleStep(rate);
    uint64_t position = 0;
    uint32_t fraction = 0;
    int n = 0;
    while (position < static_cast<uint64_t>(frames) && n < kCaptureAreaSamples) {
        const uint8_t* frame = packet + position * static_cast<uint64_t>(4 * channels);
        if (channels == 1)
            out[n++] = ToSample(ReadFloat(frame) * 32767.0f);
        else
            out[n++] = ToSample((ReadFloat(frame) * 32767.0f + ReadFloat(frame + 4) * 32767.0f) * 0.5f);
        // Whole frames move the position and the low 14 bits carry over. At 44100 the step is
        // 45158, so the position goes 0, 2, 5 and so on, taking two or three frames per sample.
        fraction += step;
        position += fraction >> 14;
        fraction &= 0x3FFF;
    }
    return n;
}

}  // namespace

int ALCdevice_ConvertCapture(const void* packet, int frames, int channels, int bits, int rate, int16_t* out)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(packet);
    if (frames <= 0) return 0;
    // Copied without resampling, whatever the rate.
    if (channels == 1 && bits == 16) {
        const int n = frames < kCaptureAreaSamples ? frames : kCaptureAreaSamples;
        std::memcpy(out, bytes, static_cast<size_t>(n) * 2);
        return n;
    }
    if ((channels == 1 || channels == 2) && bits == 32) return ResampleFloat(bytes, frames, channels, rate, out);
    MainConsole->Output("Unhandled input format : %d channels, %d bits per sample\n", channels, bits);
    // Silence of the packet's length (capped) keeps the recording's timing.
    const int n = frames < kCaptureAreaSamples ? frames : kCaptureAreaSamples;
    std::memset(out, 0, static_cast<size_t>(n) * 2);
    return n;
}

int ALCdevice_CaptureChunkFrames(int channels, int bits, int rate)
{
    // Guards the division below.
    if (channels <= 0) return kCaptureAreaSamples;
    int frames = kCaptureAreaSamples / channels;  // the float scratch area
    if (bits == 32) {
        // Each output sample takes step / 16384 frames of input.
        const uint64_t outputFrames = static_cast<uint64_t>(kCaptureAreaSamples) * ResampleStep(rate) / 16384u;
        if (outputFrames < static_cast<uint64_t>(frames)) frames = outputFrames > 0 ? static_cast<int>(outputFrames) : 1;
    }
    return frames;
}
