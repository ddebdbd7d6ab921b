#include "game/effects/SoundVolume.h"

#include <algorithm>
#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(audio_sound_gain)
GAME_BUILTIN(instance_exists)

namespace {

struct SoundLoudness {
    int sound;
    double factor;
};

// How loud each sound effect is against the others; the music tracks and
// every asset not listed keep their own gain.
constexpr SoundLoudness kLoudness[] = {
    {snd::snd_00, 1},    {snd::snd_01, 1},    {snd::snd_02, 1},    {snd::snd_04, 1},    {snd::snd_06, 1},
    {snd::snd_07, 1},    {snd::snd_14, 1},    {snd::snd_20, 1},    {snd::snd_21, 1},    {snd::snd_24, 1},
    {snd::snd_25, 1},    {snd::snd_26, 1},    {snd::snd_27, 1},    {snd::snd_32, 1},    {snd::snd_34, 1},
    {snd::snd_41, 1},    {snd::snd_42, 1},    {snd::snd_43, 1},    {snd::snd_03, 0.95}, {snd::mus_18, 0.9},
    {snd::snd_19, 0.9},  {snd::snd_30, 0.9},  {snd::snd_35, 0.9},  {snd::snd_38, 0.9},  {snd::snd_17, 0.85},
    {snd::snd_08, 0.8},  {snd::snd_15, 0.8},  {snd::snd_22, 0.8},  {snd::snd_33, 0.8},  {snd::snd_37, 0.8},
    {snd::snd_40, 0.8},  {snd::snd_13, 0.7},  {snd::snd_31, 0.7},  {snd::snd_36, 0.7},  {snd::snd_39, 0.7},
    {snd::snd_11, 0.63}, {snd::snd_16, 0.4},  {snd::snd_05, 0.37}, {snd::snd_29, 0.2},  {snd::snd_09, 0.15},
    {snd::snd_10, 0.1},
};

// A step outside 0..3 (a damaged or edited save) is held to the nearest
// one, and one that is no number counts as the default 3: never a
// negative gain, never louder than full.
double StepGain(const game::Value& step)
{
    const double value = std::isnan(step.Real()) ? 3.0 : std::clamp(step.Real(), 0.0, 3.0);
    return 0.25 * (value + 1);
}

// A switch or step of the save data; 0 without one.
game::Value Saved(CInstance* self, const CodeVariableRef& variable)
{
    if (!game::Call(bi::instance_exists, self, self, {obj::o_SaveData}).Bool())
        return 0;
    return game::GetOf(obj::o_SaveData, variable);
}

}  // namespace

bool sound_volume::SoundOn(CInstance* self) { return Saved(self, gv::playSound).Bool(); }

bool sound_volume::MusicOn(CInstance* self) { return Saved(self, gv::playMusic).Bool(); }

RValue& kwl_Script_adjust_volume(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    if (sound_volume::SoundOn(self)) {
        const double gain = StepGain(Saved(self, gv::soundVolume));
        for (const SoundLoudness& sound : kLoudness)
            game::Call(bi::audio_sound_gain, self, other, {sound.sound, gain * sound.factor, 0});
    }
    // Music switched off keeps playing, silent, so that switching it back
    // on brings it back at once where it is.
    const double musicGain = sound_volume::MusicOn(self) ? StepGain(Saved(self, gv::musicVolume)) : 0;
    game::With(obj::o_MusicMan, self, other, [musicGain](CInstance* manager, CInstance* caller) {
        game::Set(manager, gv::mVolumeMod, musicGain);
        game::Call(bi::audio_sound_gain, manager, caller,
                   {game::Get(manager, gv::mMusicType),
                    game::Get(manager, gv::mVolume).Real() * musicGain, 0});
    });
    return game::Return(result, 0);
}
