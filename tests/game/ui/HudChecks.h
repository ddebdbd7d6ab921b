#pragma once
// What the display's tests look at besides variables: the voices the game
// started, and whether a routine of another part of the game is built yet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioRecords.h"
#include "tests/game/GameTestSupport.h"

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

// Whether another part of the game has built the routine yet: its
// placeholder does nothing (a script answers 0), so what depends on it
// cannot be observed until then.
inline bool Built(const char* routine)
{
    const std::string list = game_test::ReadText(
        (std::filesystem::path(GAME_DESCRIPTION_FILE).parent_path() / "placeholders.txt").c_str());
    return list.find("\n" + std::string(routine) + " ") == std::string::npos;
}

}  // namespace hud_test

#define NEEDS_BUILT(routine) \
    if (!hud_test::Built(routine)) \
    GTEST_SKIP() << routine << " is not built yet"
