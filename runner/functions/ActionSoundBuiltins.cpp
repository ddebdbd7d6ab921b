/*
 * Actions that play, stop and query sounds, and CD actions. Each sound action first checks
 * Audio_IsAvailable. If it answers non-zero, the sound index goes straight to the engine.
 * Otherwise the legacy CSound is looked up and its file name and sound id go to the Sound_ calls,
 * which are skipped when Audio_NoAudio is set. Every CD action passes its own name to
 * Mci_NotAvailable, and the two question forms turn its answer into 1 or 0.
 */
#include "runner/functions/ActionSoundBuiltins.h"

#include <iterator>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/functions/ActionGroup.h"
#include "runner/core/BuiltinResult.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/MciAbsent.h"
#include "runner/sound/SoundHardware.h"
#include "runner/sound/SoundResources.h"

namespace action_sound {
namespace {

using Args = RValue*;

// The priority given to every play through the engine.
constexpr double kPriority = 1.0;

bool EngineInUse() { return Audio_IsAvailable() != 0; }

// The legacy sound, or null after the report.
CSound* LegacySound(int32_t index, const char* missing)
{
    CSound* sound = Sound_Get(index);
    if (sound == nullptr)
        Error_Show(missing, false);
    return sound;
}

void F_Sound(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t index = VXGI32(a, 0);
    const bool loop = VXGB(a, 1);
    if (EngineInUse()) {
        // The engine path takes the index as given, and a missing sound is not reported here.
        Audio_PlaySoundSimple(index, kPriority, loop ? 1 : 0);
        return;
    }
    CSound* sound = LegacySound(index, "Trying to play non-existing sound.");
    // A missing sound is reported even with no audio, while a sound that exists plays nothing when
    // Audio_NoAudio is set.
    if (sound != nullptr && !Audio_NoAudio())
        Sound_Play(sound->fileName.c_str(), sound->GetSoundId(), loop);
}

void F_EndSound(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t index = VXGI32(a, 0);
    if (EngineInUse()) {
        Audio_StopSound(index);
        return;
    }
    CSound* sound = LegacySound(index, "Trying to stop non-existing sound.");
    if (sound != nullptr && !Audio_NoAudio())
        Sound_Stop(sound->fileName.c_str(), sound->GetSoundId());
}

void F_IfSound(RValue& result, CInstance*, CInstance*, int, Args a)
{
    const int32_t index = VXGI32(a, 0);
    bool playing = false;
    if (EngineInUse()) {
        playing = Audio_IsPlaying(index);
    } else if (CSound* sound = Sound_Get(index); sound != nullptr && !Audio_NoAudio()) {
        playing = Sound_IsPlaying(sound->fileName.c_str(), sound->GetSoundId());
    }
    Builtin_SetNumber(result, playing ? 1.0 : 0.0);
}

// Each CD action passes its own action name.
void F_CdPlay(RValue&, CInstance*, CInstance*, int, Args) { Mci_NotAvailable("action_cd_play"); }
void F_CdStop(RValue&, CInstance*, CInstance*, int, Args) { Mci_NotAvailable("action_cd_stop"); }
void F_CdPause(RValue&, CInstance*, CInstance*, int, Args) { Mci_NotAvailable("action_cd_pause"); }
void F_CdResume(RValue&, CInstance*, CInstance*, int, Args) { Mci_NotAvailable("action_cd_resume"); }

void F_CdPresent(RValue& result, CInstance*, CInstance*, int, Args)
{
    // Any non-zero answer from Mci_NotAvailable becomes 1, and zero stays 0.
    Builtin_SetNumber(result, Mci_NotAvailable("action_cd_present") != 0.0 ? 1.0 : 0.0);
}

void F_CdPlaying(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Mci_NotAvailable("action_cd_playing") != 0.0 ? 1.0 : 0.0);
}

// action_cd_play is registered with 2 arguments, but its handler reads none of them.
const ActionRow kRows[] = {
    {"action_sound", F_Sound, 2},
    {"action_end_sound", F_EndSound, 1},
    {"action_if_sound", F_IfSound, 1},
    {"action_cd_play", F_CdPlay, 2},
    {"action_cd_stop", F_CdStop, 0},
    {"action_cd_pause", F_CdPause, 0},
    {"action_cd_resume", F_CdResume, 0},
    {"action_cd_present", F_CdPresent, 0},
    {"action_cd_playing", F_CdPlaying, 0},
};

}  // namespace
}  // namespace action_sound

void ActionSoundBuiltins_Register()
{
    using namespace action_sound;
    Action_RegisterRows(kRows, int32_t(std::size(kRows)));
}
