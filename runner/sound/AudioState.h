#pragma once
// The audio engine's one process-wide state, shared by the files of the
// engine (core, loading, emitters); nothing outside runner/sound reads it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/sound/AudioEngine.h"

class CAudioEmitter;
class CAudioRecorder;

struct AudioEngineState {
    bool available = false;
    std::vector<uint32_t> sources;  // layer source names; voice k uses source k
    int32_t voiceLimit = 0;
    int32_t nextVoiceId = AUDIO_VOICE_BASE + 1;
    uint32_t defaultListenerMask = 1;
    int32_t falloffModel = 0;
    int64_t tickTime = 0;
    std::vector<CAudioSound*> sounds;  // asset order; null = empty slot
    std::vector<std::string> names;    // parallel to `sounds`
    std::vector<CAudioVoice*> voices;
    std::vector<CAudioEmitter*> emitters;
    CAudioListener* listener = nullptr;
    // Made by scripts at run time; null = empty slot.
    std::vector<CAudioSound*> bufferSounds;
    std::vector<CAudioSound*> queues;
    std::vector<CAudioSound*> streams;
    std::vector<CAudioRecorder*> recorders;
    std::vector<std::string> recorderNames;  // the capture devices as last listed
};

extern AudioEngineState g_Audio;

// The first empty slot of a table of records made at run time; the table
// grows by one slot when none is empty.
template <typename Record>
size_t AudioState_TakeSlot(std::vector<Record*>& table)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == nullptr)
            return i;
    table.push_back(nullptr);
    return table.size() - 1;
}
