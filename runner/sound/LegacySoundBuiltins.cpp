// The legacy sound built-ins ("sound_"), and the CD and MCI built-ins. The
// legacy ones act only while the game does not use the audio engine and
// there is audio; their first argument is a legacy sound index, and a
// missing sound is reported as a non-fatal error.
#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/MciAbsent.h"
#include "runner/sound/SoundHardware.h"
#include "runner/sound/SoundResources.h"

namespace {

// The legacy path is off: no audio, or the engine plays the game's sounds.
bool LegacyOff() { return Audio_NoAudio() || Audio_IsAvailable() != 0; }

CSound* SoundArgument(int32_t index)
{
    CSound* sound = Sound_Get(index);
    if (sound == nullptr)
        Error_Show("Sound does not exist.", false);
    return sound;
}

// The built-ins whose action is loading the sound only: effects, pan and
// the 3D settings are not applied.
void LoadOnly(RValue* a, bool engineToo)
{
    if (Audio_NoAudio() || (!engineToo && Audio_IsAvailable() != 0))
        return;
    if (CSound* sound = SoundArgument(VXGI32(a, 0)))
        sound->GetSoundId();
}

void Play(RValue* a, bool loop)
{
    int32_t index = VXGI32(a, 0);
    if (LegacyOff())
        return;
    if (CSound* sound = SoundArgument(index)) {
        int32_t id = sound->GetSoundId();
        Sound_Play(sound->fileName.c_str(), id, loop);
        Sound_SetVolume(id, sound->volume, 1);
    }
}

struct Entry {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

#define BI [](RValue & r, CInstance*, CInstance*, int, RValue* a)

const Entry kLegacy[] = {
    {"sound_play", BI { (void)r; Play(a, false); }, 1},
    {"sound_loop", BI { (void)r; Play(a, true); }, 1},
    {"sound_stop", BI { (void)r;
         int32_t index = VXGI32(a, 0);
         if (LegacyOff()) return;
         if (CSound* sound = SoundArgument(index)) Sound_Stop(sound->fileName.c_str(), sound->GetSoundId()); }, 1},
    {"sound_stop_all", BI { (void)r; (void)a; if (!LegacyOff()) Sound_StopAll(); }, 0},
    {"sound_isplaying", BI {
         if (LegacyOff()) return;
         CSound* sound = Sound_Get(VXGI32(a, 0));
         bool playing = sound != nullptr && Sound_IsPlaying(sound->fileName.c_str(), sound->GetSoundId());
         Builtin_SetNumber(r, playing ? 1.0 : 0.0); }, 1},
    {"sound_volume", BI { (void)r;
         if (LegacyOff()) return;
         if (CSound* sound = SoundArgument(VXGI32(a, 0))) {
             sound->volume = VXGR(a, 1);
             Sound_SetVolume(sound->GetSoundId(), sound->volume, 1);
         } }, 2},
    {"sound_fade", BI { (void)r;
         if (LegacyOff()) return;
         if (CSound* sound = SoundArgument(VXGI32(a, 0))) Sound_SetVolume(sound->GetSoundId(), VXGR(a, 1), VXGI32(a, 2)); }, 3},
    {"sound_pan", BI { (void)r; LoadOnly(a, false); }, 2},
    {"sound_background_tempo", BI { (void)r; (void)a; }, 1},
    {"sound_global_volume", BI { (void)r; if (!LegacyOff()) Sound_SetGlobalVolume(VXGF(a, 0)); }, 1},
    {"sound_set_search_directory", BI { (void)r; (void)a; }, 1},
    {"sound_effect_set", BI { (void)r; LoadOnly(a, false); }, 2},
    {"sound_effect_chorus", BI { (void)r; LoadOnly(a, false); }, 8},
    {"sound_effect_compressor", BI { (void)r; LoadOnly(a, false); }, 7},
    {"sound_effect_echo", BI { (void)r; LoadOnly(a, false); }, 6},
    {"sound_effect_flanger", BI { (void)r; LoadOnly(a, false); }, 8},
    {"sound_effect_gargle", BI { (void)r; LoadOnly(a, false); }, 3},
    {"sound_effect_equalizer", BI { (void)r; LoadOnly(a, false); }, 4},
    {"sound_effect_reverb", BI { (void)r; LoadOnly(a, false); }, 5},
    {"sound_3d_set_sound_position", BI { (void)r; LoadOnly(a, false); }, 4},
    {"sound_3d_set_sound_velocity", BI { (void)r; LoadOnly(a, true); }, 4},
    {"sound_3d_set_sound_distance", BI { (void)r; LoadOnly(a, true); }, 3},
    {"sound_3d_set_sound_cone", BI { (void)r; LoadOnly(a, true); }, 7},
};

// The CD and MCI built-ins answer as a machine without a CD device.
#define CD(name, argc) {name, BI { (void)a; Builtin_SetNumber(r, Mci_NotAvailable(name)); }, argc}

const Entry kCd[] = {
    CD("cd_init", 0), CD("cd_present", 0), CD("cd_number", 0), CD("cd_playing", 0), CD("cd_paused", 0),
    CD("cd_track", 0), CD("cd_length", 0), CD("cd_track_length", 1), CD("cd_position", 0),
    CD("cd_track_position", 0), CD("cd_play", 2), CD("cd_stop", 0), CD("cd_pause", 0), CD("cd_resume", 0),
    CD("cd_set_position", 1), CD("cd_set_track_position", 1), CD("cd_open_door", 0), CD("cd_close_door", 0),
    {"MCI_command", BI { (void)a; Mci_NotAvailable("MCI_command"); Value_SetString(&r, ""); }, 1},
};

#undef CD
#undef BI

}  // namespace

void RegisterLegacySoundBuiltins()
{
    for (const Entry& entry : kLegacy)
        Function_Register(entry.name, entry.function, entry.argc, true);
    for (const Entry& entry : kCd)
        Function_Register(entry.name, entry.function, entry.argc, true);
}
