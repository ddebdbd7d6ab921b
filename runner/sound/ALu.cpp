#include "runner/sound/ALu.h"

#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Timing.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/ALFormat.h"
#include "runner/sound/Panning.h"
#include "runner/sound/device/ALCDevice.h"

namespace {

constexpr int kFractionBits = 14;
constexpr uint32_t kFractionOne = 1u << kFractionBits;
constexpr uint32_t kFractionMask = kFractionOne - 1;
// A step this long skips 65,536 frames per output frame; any pitch a game
// can hear stays far below it. Clamping here keeps absurd pitches, rates and
// doppler ratios from overflowing the fixed-point arithmetic.
constexpr float kMaxStep = 1073741824.0f;

std::atomic<int64_t> g_LastMixTime{0};

// Scratch buffers of the one mixing thread; they only ever grow.
struct ScratchBuffer {
    float* data = nullptr;
    uint32_t capacity = 0;  // bytes

    float* Reserve(uint32_t bytes)
    {
        if (bytes > capacity) {
            MemoryManager_Free(data);
            data = static_cast<float*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
            capacity = data != nullptr ? bytes : 0;
        }
        return data;
    }
};

ScratchBuffer g_Accumulation;
ScratchBuffer g_SourceSamples;

// Sample readers: one sample of the channel at the frame, as float. The
// bytes may lie anywhere in a file image, so they are read unaligned.
struct Read8 {
    static constexpr int kBytes = 1;
    static float Value(const uint8_t* p) { return static_cast<float>(static_cast<int>(*p) - 128) * (1.0f / 128.0f); }
};
struct Read16 {
    static constexpr int kBytes = 2;
    static float Value(const uint8_t* p)
    {
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v) * (1.0f / 32768.0f);
    }
};
struct ReadFloat {
    static constexpr int kBytes = 4;
    static float Value(const uint8_t* p)
    {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
};

// A buffer that can be wrapped around: a loop needs frames past loop start.
bool CanLoop(const BufferEntry* buffer)
{
    return buffer->length > buffer->loopStart;
}

uint64_t WrapIntoLoop(const BufferEntry* buffer, uint64_t index)
{
    return buffer->loopStart + (index - buffer->length) % (buffer->length - buffer->loopStart);
}

// The next buffer of the source's own queue after `buffer`, or null.
BufferEntry* NextQueued(const SourceEntry* source, const BufferEntry* buffer)
{
    return buffer->queueOwner == source ? buffer->queueNext : nullptr;
}

// Moves a position that lies at or past its buffer's end back into data:
// around the loop, or on into the next queued buffer with the overshoot
// carried over. False when the data has run out. A start position past the
// end (an offset set beyond it) is handled the same way, before anything is
// read there.
bool SettlePosition(const SourceEntry* source, BufferEntry*& buffer, uint64_t& index)
{
    while (index >= buffer->length) {
        if (source->looping && CanLoop(buffer)) {
            index = WrapIntoLoop(buffer, index);
            return true;
        }
        BufferEntry* next = NextQueued(source, buffer);
        if (next == nullptr) return false;
        index = next->loopStart + (index - buffer->length);
        buffer = next;
    }
    return true;
}

// The frame the interpolation looks ahead to; it never looks into the next
// queued buffer.
uint64_t LookAhead(const SourceEntry* source, const BufferEntry* buffer, uint64_t index)
{
    const uint64_t next = index + 1;
    if (next < buffer->length) return next;
    return source->looping && CanLoop(buffer) ? WrapIntoLoop(buffer, next) : index;
}

// Four interpolated frames of mono 16-bit data from the fixed-point
// position `position` (frames × 16384), each exactly as the frame-by-frame
// loop computes it: the same conversions and the same products and sum in
// the same order, four lanes at a time.
inline void InterpolateFourMono16(float* out, const uint8_t* data, uint64_t position, uint32_t step)
{
    // Each frame's sample and its look-ahead are adjacent: one 32-bit read
    // holds both (the sample in the low half).
    int32_t pair[4];
    int32_t fraction[4];
    for (int k = 0; k < 4; ++k) {
        const uint64_t p = position + static_cast<uint64_t>(k) * step;
        std::memcpy(&pair[k], data + (p >> kFractionBits) * 2, 4);
        fraction[k] = static_cast<int32_t>(p & kFractionMask);
    }
#if defined(__SSE2__)
    const __m128i pairs = _mm_setr_epi32(pair[0], pair[1], pair[2], pair[3]);
    const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
    const __m128 a = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16)), scale);
    const __m128 b = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(pairs, 16)), scale);
    const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(fraction[0], fraction[1], fraction[2], fraction[3])),
                                _mm_set1_ps(1.0f / 16384.0f));
    _mm_storeu_ps(out, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), t), a), _mm_mul_ps(b, t)));
#else
    for (int k = 0; k < 4; ++k) {
        const float a = static_cast<float>(static_cast<int16_t>(pair[k] & 0xFFFF)) * (1.0f / 32768.0f);
        const float b = static_cast<float>(static_cast<int16_t>(pair[k] >> 16)) * (1.0f / 32768.0f);
        const float t = static_cast<float>(fraction[k]) * (1.0f / 16384.0f);
        out[k] = (1.0f - t) * a + b * t;
    }
#endif
}

// Frames of a step of exactly one frame from a whole position: each is the
// sample itself (the interpolation weight of the look-ahead is 0), so whole
// runs up to the buffer's end are converted without interpolating. Answers
// the frames written; `index` ends past the last one read.
template <int Channels, typename Reader>
int CopyRun(float* out, int frames, const BufferEntry* buffer, uint64_t& index)
{
    constexpr int kFrameBytes = Reader::kBytes * Channels;
    const uint64_t left = buffer->length - index;
    const int run = left < static_cast<uint64_t>(frames) ? static_cast<int>(left) : frames;
    const uint8_t* at = buffer->data + index * kFrameBytes;
    for (int i = 0; i < run * Channels; ++i)
        out[i] = Reader::Value(at + i * Reader::kBytes);
    index += static_cast<uint64_t>(run);
    return run;
}

template <int Channels, typename Reader>
int MixFrames(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device)
{
    const uint32_t step = ALu_Step(source, buffer, device);
    uint64_t index = source->sampleOffset;
    uint32_t fraction = source->fraction;
    if (!SettlePosition(source, buffer, index)) return 0;
    constexpr int kFrameBytes = Reader::kBytes * Channels;
    // Float data keeps the interpolation: a look-ahead that is infinite or
    // not a number must still reach the output through its weight of 0.
    if (Reader::kBytes < 4 && step == kFractionOne && fraction == 0) {
        for (int i = 0; i < frames;) {
            i += CopyRun<Channels, Reader>(out + i * Channels, frames - i, buffer, index);
            if (index < buffer->length) continue;
            // The last frame written moved the position off the data.
            if (!SettlePosition(source, buffer, index)) return i - 1;
        }
        return frames;
    }
    uint64_t length = buffer->length;
    const uint8_t* data = buffer->data;
    uint64_t next = index + 1 < length ? index + 1 : index;
    for (int i = 0; i < frames; ++i) {
        if constexpr (Channels == 1 && Reader::kBytes == 2) {
            // Four frames at once while all of them and their look-aheads
            // lie inside the data; after them the position is settled as
            // the frame-by-frame loop settles it after each frame.
            while (i + 4 <= frames && next == index + 1 &&
                   index + ((static_cast<uint64_t>(fraction) + 3ull * step) >> kFractionBits) + 1 < length) {
                const uint64_t position = (index << kFractionBits) | fraction;
                InterpolateFourMono16(out + i, data, position, step);
                const uint64_t after = position + 4ull * step;
                index = after >> kFractionBits;
                fraction = static_cast<uint32_t>(after & kFractionMask);
                i += 4;
                if (index + 1 < length) {
                    next = index + 1;
                    continue;
                }
                if (!SettlePosition(source, buffer, index)) return i - 1;
                length = buffer->length;
                data = buffer->data;
                next = LookAhead(source, buffer, index);
            }
            if (i >= frames) return frames;
        }
        const float t = static_cast<float>(fraction) * (1.0f / 16384.0f);
        const uint8_t* at = data + index * kFrameBytes;
        const uint8_t* ahead = data + next * kFrameBytes;
        for (int c = 0; c < Channels; ++c) {
            const float a = Reader::Value(at + c * Reader::kBytes);
            const float b = Reader::Value(ahead + c * Reader::kBytes);
            out[i * Channels + c] = (1.0f - t) * a + b * t;
        }
        const uint64_t advanced = static_cast<uint64_t>(fraction) + step;
        index += advanced >> kFractionBits;
        fraction = static_cast<uint32_t>(advanced & kFractionMask);
        // Inside the data with a frame after it: nothing to settle and the
        // look-ahead is that frame.
        if (index + 1 < length) {
            next = index + 1;
            continue;
        }
        if (!SettlePosition(source, buffer, index)) return i;
        length = buffer->length;
        data = buffer->data;
        next = LookAhead(source, buffer, index);
    }
    return frames;
}

// Indexed by [source channels][bytes per sample].
const ALuMixFunction kMixFunctions[3][5] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {nullptr, ALu_MixMono8, ALu_MixMono16, nullptr, ALu_MixMonoFloat},
    {nullptr, ALu_MixStereo8, ALu_MixStereo16, nullptr, ALu_MixStereoFloat},
};

struct StereoWeights {
    int deviceChannels;
    float left[8];
    float right[8];
};

const StereoWeights kStereoWeights[] = {
    {1, {0.5f}, {0.5f}},
    {2, {1, 0}, {0, 1}},
    {4, {1, 0, 1, 0}, {0, 1, 0, 1}},
    {6, {1, 0, 0.5f, 0.5f, 1, 0}, {0, 1, 0.5f, 0.5f, 0, 1}},
    // Seven channels (front left, right, centre, LFE, side left, right, back
    // centre): as six, with the back centre shared like the centre, so that
    // two-channel sources are not silent on such devices.
    {7, {1, 0, 0.5f, 0.5f, 1, 0, 0.5f}, {0, 1, 0.5f, 0.5f, 0, 1, 0.5f}},
    {8, {1, 0, 0.5f, 0.5f, 1, 0, 1, 0}, {0, 1, 0.5f, 0.5f, 0, 1, 0, 1}},
};

bool IsAudible(const SourceEntry* source, const ALCdevice_struct* device)
{
    return source->state == AL_PLAYING && source->currentBuffer != nullptr &&
           (source->listenerMask & device->listenerMask) != 0;
}

int16_t ToInt16(float x)
{
    const float scaled = x * 32768.0f;
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    if (scaled != scaled) return 0;  // a NaN sample in float data must not reach the cast
    return static_cast<int16_t>(scaled);
}

void ConvertOutput(const float* mix, int values, int bytesPerSample, void* output)
{
    if (bytesPerSample == 2) {
        int16_t* out = static_cast<int16_t*>(output);
        for (int i = 0; i < values; ++i) out[i] = ToInt16(mix[i]);
    } else if (bytesPerSample == 4) {
        std::memcpy(output, mix, static_cast<size_t>(values) * sizeof(float));
    }
}

// Where in the block a source that was started since the last block begins,
// so that it starts when it was asked to rather than at a block boundary.
int DelayedStart(SourceEntry* source, const ALCdevice_struct* device, int frames)
{
    const int64_t lastMix = g_LastMixTime.load(std::memory_order_relaxed);
    if (source->sampleOffset == 0 && lastMix > 0) {
        const int64_t d = (source->startTime - lastMix) * device->frequency / 1000000;
        if (d > 0 && d < frames) {
            source->delayedStartFrames = frames - static_cast<int>(d);
            return static_cast<int>(d);
        }
    }
    source->delayedStartFrames = 0;
    return 0;
}

void MixSource(SourceEntry* source, ALCcontext* context, ALCdevice_struct* device, float* accumulation,
               float* sourceSamples, int frames, int deviceChannels)
{
    BufferEntry* buffer = source->currentBuffer;
    const int channels = ALformat_Channels(buffer->format);
    const int bytes = ALformat_BytesPerSample(buffer->format);
    const int outStart = DelayedStart(source, device, frames);
    const int mixLength = frames - outStart;

    const bool justStarted = source->justStarted;
    if (justStarted) {
        source->gainInEffect = source->gain;
        ALu_ComputeSourceGains(source, context, device, source->gain, source->currentGains);
        source->justStarted = false;
    }
    float target[10];
    ALu_ComputeSourceGains(source, context, device, source->gain, target);

    const ALuMixFunction mix = ALu_GetMixFunction(channels, bytes);
    if (mix == nullptr) {
        MainConsole->Output("no mixing function for %d source channels %d source bytes\n", channels, bytes);
        return;
    }
    source->dopplerRatio = target[9];
    const int produced = mix(sourceSamples, mixLength, buffer, source, device);
    ALu_ApplyGains(channels, sourceSamples, deviceChannels, accumulation + outStart * deviceChannels,
                   source->currentGains, target, justStarted ? 0 : mixLength, 0,
                   produced < mixLength ? produced : mixLength);
    std::memcpy(source->currentGains, target, sizeof target);
    source->gainInEffect = source->gain;
}

// Moves a source's offset on past the end of its data: around the loop, on
// through its queue (counting each finished buffer as processed), or to a
// stop at offset 0.
void SettleAdvancedSource(SourceEntry* source, uint64_t offset)
{
    while (offset >= source->currentBuffer->length) {
        BufferEntry* buffer = source->currentBuffer;
        if (source->looping && CanLoop(buffer)) {
            offset = WrapIntoLoop(buffer, offset);
            break;
        }
        BufferEntry* next = source->queueHead != nullptr ? NextQueued(source, buffer) : nullptr;
        if (source->queueHead != nullptr) {
            offset -= buffer->length;
            SourceEntry_SetCurrentBuffer(source, next);
            ++source->buffersProcessed;
        }
        if (next == nullptr) {
            offset = 0;
            source->state = AL_STOPPED;
            break;
        }
    }
    source->sampleOffset = static_cast<uint32_t>(offset);
}

}  // namespace

uint32_t ALu_Step(const SourceEntry* source, const BufferEntry* buffer, const ALCdevice_struct* device)
{
    const float step = source->dopplerRatio * source->pitch * static_cast<float>(buffer->frequency) /
                       static_cast<float>(device->frequency) * 16384.0f;
    if (!(step > 0.0f)) return 0;
    if (step >= kMaxStep) return static_cast<uint32_t>(kMaxStep);
    return static_cast<uint32_t>(step);
}

int ALu_MixMono8(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device)
{
    return MixFrames<1, Read8>(out, frames, buffer, source, device);
}

int ALu_MixMono16(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device)
{
    return MixFrames<1, Read16>(out, frames, buffer, source, device);
}

int ALu_MixMonoFloat(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device)
{
    return MixFrames<1, ReadFloat>(out, frames, buffer, source, device);
}

int ALu_MixStereo8(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device)
{
    return MixFrames<2, Read8>(out, frames, buffer, source, device);
}

int ALu_MixStereo16(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device)
{
    return MixFrames<2, Read16>(out, frames, buffer, source, device);
}

int ALu_MixStereoFloat(float* out, int frames, BufferEntry* buffer, SourceEntry* source, ALCdevice_struct* device)
{
    return MixFrames<2, ReadFloat>(out, frames, buffer, source, device);
}

ALuMixFunction ALu_GetMixFunction(int channels, int bytesPerSample)
{
    if (channels < 0 || channels > 2 || bytesPerSample < 0 || bytesPerSample > 4) return nullptr;
    return kMixFunctions[channels][bytesPerSample];
}

namespace {

// The common case of the gain pass: one source channel into two outputs.
void AddMonoToStereo(const float* __restrict in, float* __restrict out, int count, float left, float right)
{
    for (int r = 0; r < count; ++r) {
        out[2 * r] += in[r] * left;
        out[2 * r + 1] += in[r] * right;
    }
}

}  // namespace

void ALu_ApplyGains(int sourceChannels, const float* in, int deviceChannels, float* out,
                    const float* currentGains, const float* targetGains, int rampLength,
                    int firstFrame, int count)
{
    constexpr int kMaxChannels = 9;
    const float inverse = rampLength > 0 ? 1.0f / static_cast<float>(rampLength) : 0.0f;
    const int rampFrames = count < rampLength ? count : rampLength;
    if (deviceChannels > kMaxChannels) deviceChannels = kMaxChannels;
    out += firstFrame * deviceChannels;
    for (int s = 0; s < sourceChannels; ++s) {
        // Per output channel: its gain, its step while it glides, whether it
        // glides, and whether it is loud enough to be added at all. A channel
        // that glides adds g * in and steps for the ramp's frames; the others
        // add in * g throughout when audible. Each output sample still gets
        // exactly the products it got channel by channel, in the same order.
        float g[kMaxChannels];
        float delta[kMaxChannels];
        bool glides[kMaxChannels];
        int active = 0;
        int channels[kMaxChannels];
        for (int k = 0; k < deviceChannels; ++k) {
            const float weight = sourceChannels == 1   ? 1.0f
                                 : sourceChannels == 2 ? ALu_StereoWeight(deviceChannels, s, k)
                                                       : 0.0f;
            g[k] = currentGains[k] * weight;
            delta[k] = (targetGains[k] * weight - g[k]) * inverse;
            glides[k] = std::fabs(delta[k]) > 1.1920929e-07f;
            if (glides[k] || std::fabs(g[k]) > 0.001f) channels[active++] = k;
        }
        bool anyGlides = false;
        for (int j = 0; j < active; ++j)
            anyGlides = anyGlides || glides[channels[j]];
        const float* src = in + s;
        int r = 0;
        // Without a gliding channel the ramp's frames are like the rest.
        for (; anyGlides && r < rampFrames; ++r) {
            float* frame = out + r * deviceChannels;
            const float x = src[r * sourceChannels];
            for (int j = 0; j < active; ++j) {
                const int k = channels[j];
                if (glides[k]) {
                    frame[k] += g[k] * x;
                    g[k] += delta[k];
                } else {
                    frame[k] += x * g[k];
                }
            }
        }
        // The rest of the block at each channel's final gain.
        active = 0;
        for (int k = 0; k < deviceChannels; ++k)
            if (std::fabs(g[k]) > 0.001f) channels[active++] = k;
        if (sourceChannels == 1 && deviceChannels == 2 && active == 2) {
            AddMonoToStereo(src + r, out + 2 * r, count - r, g[0], g[1]);
            continue;
        }
        for (; r < count; ++r) {
            float* frame = out + r * deviceChannels;
            const float x = src[r * sourceChannels];
            for (int j = 0; j < active; ++j)
                frame[channels[j]] += x * g[channels[j]];
        }
    }
}

float ALu_StereoWeight(int deviceChannels, int sourceChannel, int deviceChannel)
{
    if (deviceChannel < 0 || deviceChannel >= 8 || sourceChannel < 0 || sourceChannel > 1) return 0.0f;
    for (const StereoWeights& row : kStereoWeights) {
        if (row.deviceChannels == deviceChannels)
            return sourceChannel == 0 ? row.left[deviceChannel] : row.right[deviceChannel];
    }
    return 0.0f;
}

void ALu_Mix(ALCdevice_struct* device, void* output, int frames)
{
    ALContextLock lock;
    ALCcontext* context = lock.context;
    if (context == nullptr || frames <= 0) return;

    int maxChannels = 0;
    for (SourceEntry* source = context->sourceHead; source != nullptr; source = source->next) {
        if (!IsAudible(source, device)) continue;
        const int channels = ALformat_Channels(source->currentBuffer->format);
        if (channels > maxChannels) maxChannels = channels;
    }
    const int deviceChannels = ALformat_Channels(device->format);
    const int bytesPerSample = ALformat_BytesPerSample(device->format);
    const uint32_t frameCount = static_cast<uint32_t>(frames);
    float* accumulation = g_Accumulation.Reserve(frameCount * deviceChannels * sizeof(float));
    float* sourceSamples = g_SourceSamples.Reserve(frameCount * maxChannels * sizeof(float));
    if (accumulation == nullptr) return;
    std::memset(accumulation, 0, frameCount * deviceChannels * sizeof(float));

    for (SourceEntry* source = context->sourceHead; source != nullptr; source = source->next) {
        if (IsAudible(source, device))
            MixSource(source, context, device, accumulation, sourceSamples, frames, deviceChannels);
    }
    ConvertOutput(accumulation, frames * deviceChannels, bytesPerSample, output);
    g_LastMixTime.store(Timing_GetTime(), std::memory_order_relaxed);
}

void ALu_Advance(ALCdevice_struct* device, int frames)
{
    ALContextLock lock;
    ALCcontext* context = lock.context;
    if (context == nullptr) return;
    for (SourceEntry* source = context->sourceHead; source != nullptr; source = source->next) {
        if (source->state != AL_PLAYING || source->currentBuffer == nullptr) continue;
        const int count = source->delayedStartFrames > 0 ? source->delayedStartFrames : frames;
        const uint64_t fraction = source->fraction + static_cast<uint64_t>(ALu_Step(source, source->currentBuffer, device)) *
                                                         static_cast<uint64_t>(count > 0 ? count : 0);
        source->fraction = static_cast<uint32_t>(fraction & kFractionMask);
        SettleAdvancedSource(source, source->sampleOffset + (fraction >> kFractionBits));
    }
}

int64_t ALu_GetLastMixTime()
{
    return g_LastMixTime.load(std::memory_order_relaxed);
}

void ALu_SetLastMixTime(int64_t time)
{
    g_LastMixTime.store(time, std::memory_order_relaxed);
}
