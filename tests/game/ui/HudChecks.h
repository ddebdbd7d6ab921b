#pragma once
// What the display's tests look at besides variables: the voices the game
// started.

#include <algorithm>
#include <cstdint>

#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioRecords.h"

namespace hud_test {

// Voices of a sound started since the last look.
class VoiceWatch {
public:
    int New(int sound)
    {
        int count = 0;
        int32_t newest = seen_;
        for (int32_t i = 0; i < Audio_GetVoiceCount(); ++i) {
            const CAudioVoice* voice = Audio_GetVoice(i);
            if (voice == nullptr || voice->voiceId <= seen_)
                continue;
            newest = std::max(newest, voice->voiceId);
            count += voice->soundId == sound ? 1 : 0;
        }
        seen_ = newest;
        return count;
    }

private:
    int32_t seen_ = -1;
};

}  // namespace hud_test
