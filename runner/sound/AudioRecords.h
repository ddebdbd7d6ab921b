#pragma once
// The audio engine's own records beside the layer's sources: the one
// listener, the positioned emitters, one voice per mixer source in use, and
// one sound record per playable thing (assets, buffer sounds, play queues
// and streams).

#include <cstdint>
#include <string>
#include <vector>

class CAudioEmitter;

// A gain fade: from `startGain` at `startTime` to `targetGain` at `endTime`
// (engine clock, microseconds). An end time of 0 means no fade runs.
struct AudioFade {
    float startGain = 0.0f;
    float targetGain = 0.0f;
    int64_t startTime = 0;
    int64_t endTime = 0;
};

// Advances a fade to `now`: the gain it gives, and the fade ended once `now`
// is past its end. The time ratio is taken in double precision.
float AudioFade_Advance(AudioFade* fade, float gain, int64_t now);

class CAudioSound {
public:
    std::string fileName;
    float gain = 1.0f;
    float pitch = 1.0f;
    // The sound's AUDO entry: a 32-bit size, then that many bytes; null
    // without data. `dataSize` is the checked byte count after the size word.
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    int32_t bufferIndex = -1;
    int32_t audioFileIndex = 0;
    int32_t alBuffer = 0;  // 0 or -1: none
    AudioFade fade;
    bool streamed = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    bool destroyed = false;
    const uint8_t* oggData = nullptr;
    uint32_t oggSize = 0;
    std::string resolvedPath;
    std::string resolvedAnchor;  // the folder the stream is opened beneath
    float length = -1.0f;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t sampleCount = 0;
    float startPosition = 0.0f;
    int32_t group = 0;
    // Play queues: the sample format (1 unsigned 8-bit, 4 signed 16-bit) and
    // the channel kind (0 mono, 1 stereo, 2 3D) every queued buffer takes.
    bool isQueue = false;
    int32_t queueFormat = 0;
    int32_t queueChannelKind = 0;

    bool IsOgg() const { return streamed || compressed; }
};

class CAudioVoice {
public:
    CAudioVoice();

    bool loop = false;
    bool active = false;
    int32_t softStop = 0;  // 0, or 1..3 while a soft stop runs
    bool ogg = false;
    bool stopAtOnce = false;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    int32_t syncGroup = -1;
    uint32_t listenerMask = 1;
    AudioFade fade;
    CAudioEmitter* emitter = nullptr;
};

class CAudioListener {
public:
    float position[3] = {0.0f, 0.0f, 0.0f};
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    float at[3] = {0.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 0.0f, 0.0f};
    float gain = 1.0f;

    // Position, velocity and orientation to the current context; nothing
    // without one. Each failing call is logged with its code.
    void ApplyToLayer() const;
    void SetGain(float value);
    float GetGain() const { return gain; }
};

class CAudioEmitter {
public:
    CAudioEmitter();

    float position[3] = {0.0f, 0.0f, 0.0f};
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    bool active = false;
    float referenceDistance = 100.0f;
    float maxDistance = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    // Slots are reused when empty or holding an inactive voice; the vector
    // keeps its capacity, so reattaching in the tick allocates nothing.
    std::vector<CAudioVoice*> voices;

    // Links the voice here and gives it this emitter's listener mask.
    void AttachVoice(CAudioVoice* voice);
    // Unlinks the voice: the slot's index, or the slot count when it was not
    // attached.
    size_t DetachVoice(CAudioVoice* voice);
    void ClearVoices() { voices.clear(); }
    void Reset();
};
