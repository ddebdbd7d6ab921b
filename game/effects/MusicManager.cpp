#include "game/effects/MusicManager.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/SoundVolume.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(audio_play_sound)
GAME_BUILTIN(audio_sound_gain)
GAME_BUILTIN(audio_sound_pitch)
GAME_BUILTIN(audio_stop_sound)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)

namespace {

constexpr double kNoTrack = -4;
constexpr double kMusicPriority = 500;

enum MusicState { kIdle = 0, kPlay = 1, kStop = 2, kFadeOut = 3, kStopAtOnce = 4 };

// Volume gained per second while playing, lost per second while stopping
// and fading out; pitch regained per second and slid per second.
constexpr double kPlayRise = 3;
constexpr double kStopFall = 0.5;
constexpr double kFadeFall = 0.25;
constexpr double kPitchReturn = 2.5;
constexpr double kPitchSlide = 0.35;
constexpr double kHighestPitch = 1.3;

double Real(CInstance* manager, const CodeVariableRef& variable) { return game::Get(manager, variable).Real(); }

bool InState(CInstance* manager, MusicState state) { return game::Equal(game::Get(manager, gv::mState), state); }

// The track's pitch and gain as the manager holds them, set on the sound
// asset so that every voice of it follows.
void ApplyToTrack(CInstance* manager, CInstance* other)
{
    const game::Value track = game::Get(manager, gv::mMusicType);
    game::Call(bi::audio_sound_pitch, manager, other, {track, game::Get(manager, gv::mPitch)});
    game::Call(bi::audio_sound_gain, manager, other,
               {track, Real(manager, gv::mVolume) * Real(manager, gv::mVolumeMod), 0});
}

// Back to full volume and natural pitch, touching the track only while
// something is still short of it.
void StepPlaying(CInstance* manager, CInstance* other, double dt)
{
    const double pitch = Real(manager, gv::mPitch);
    if (!game::Less(Real(manager, gv::mVolume), 1) && !game::Less(pitch, 1))
        return;
    game::Set(manager, gv::mVolume, std::min(Real(manager, gv::mVolume) + kPlayRise * dt, 1.0));
    const double towardsOne = (1 - pitch > 0) - (1 - pitch < 0);
    game::Set(manager, gv::mPitch, std::min(pitch + towardsOne * kPitchReturn * dt, 1.0));
    ApplyToTrack(manager, other);
}

void StepFading(CInstance* manager, CInstance* other, double dt, double fall)
{
    game::Set(manager, gv::mVolume, std::max(0.0, Real(manager, gv::mVolume) - fall * dt));
    if (game::Get(manager, gv::mChangePitch).Bool()) {
        const double slid = Real(manager, gv::mPitch) + Real(manager, gv::mPitchDirection) * kPitchSlide * dt;
        game::Set(manager, gv::mPitch, std::min(kHighestPitch, std::max(0.0, slid)));
    }
    ApplyToTrack(manager, other);
}

void StepSilenced(CInstance* manager, CInstance* other)
{
    game::Set(manager, gv::mVolume, 0);
    game::Set(manager, gv::mPitch, 1);
    ApplyToTrack(manager, other);
}

// Sets the state of every manager; with none nothing happens.
void SetState(CInstance* self, CInstance* other, MusicState state)
{
    game::With(obj::o_MusicMan, self, other, [state](CInstance* manager, CInstance*) {
        game::Set(manager, gv::mState, state);
    });
}

}  // namespace

RValue& kwl_Script_play_music(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    if (!game::Call(bi::instance_exists, self, other, {obj::o_MusicMan}).Bool())
        game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_MusicMan});
    game::With(obj::o_MusicMan, self, other, [&](CInstance* manager, CInstance* caller) {
        game::Set(manager, gv::mState, kPlay);
        if (argc < 1)
            return;
        const game::Value sound = game::Arg(argc, args, 0);
        if (game::Equal(sound, game::Get(manager, gv::mMusicType)))
            return;  // the track playing only comes back from a stop or fade
        game::Call(bi::audio_stop_sound, manager, caller, {game::Get(manager, gv::mMusicID)});
        game::Set(manager, gv::mMusicType, sound);
        game::Set(manager, gv::mMusicID, game::Call(bi::audio_play_sound, manager, caller, {sound, kMusicPriority, true}));
        // Just under the start volume, so that the play state fades it up
        // and applies pitch and gain at least once.
        if (argc >= 2)
            game::Set(manager, gv::mVolume, game::Arg(argc, args, 1).Real() - 0.001);
        game::Call(bi::audio_sound_gain, manager, caller,
                   {sound, Real(manager, gv::mVolume) * Real(manager, gv::mVolumeMod), 0});
    });
    return game::Return(result, 0);
}

RValue& kwl_Script_stop_music(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value slidePitch = argc >= 1 ? game::Arg(argc, args, 0) : game::Value(true);
    game::With(obj::o_MusicMan, self, other, [&](CInstance* manager, CInstance*) {
        game::Set(manager, gv::mState, kStop);
        game::Set(manager, gv::mChangePitch, slidePitch);
    });
    return game::Return(result, 0);
}

RValue& kwl_Script_fade_out_music(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    SetState(self, other, kFadeOut);
    return game::Return(result, 0);
}

RValue& kwl_Script_stop_music_immediate(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    SetState(self, other, kStopAtOnce);
    return game::Return(result, 0);
}

void kwl_Object_o_MusicMan_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mMusicType, kNoTrack);
    game::Set(self, gv::mMusicID, kNoTrack);
    game::Set(self, gv::mState, kIdle);
    game::Set(self, gv::mPrevState, game::Get(self, gv::mState));
    game::Set(self, gv::mVolume, 1);
    game::Set(self, gv::mVolumeMod, sound_volume::MusicOn(self) ? 1 : 0);
    game::Set(self, gv::mPitch, 1);
    game::Set(self, gv::mPitchDirection, -1);
    game::Set(self, gv::mChangePitch, 1);
    game::Run(kwl_Script_adjust_volume, self, other);
}

void kwl_Object_o_MusicMan_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt = game::Global(gv::dt).Real();
    if (InState(self, kPlay))
        StepPlaying(self, other, dt);
    else if (InState(self, kStop))
        StepFading(self, other, dt, kStopFall);
    else if (InState(self, kFadeOut))
        StepFading(self, other, dt, kFadeFall);
    else if (InState(self, kStopAtOnce))
        StepSilenced(self, other);
    // A stop is not remembered: the continue screen brings back a track
    // that was stopping, but not one that was faded out.
    if (!InState(self, kStop))
        game::Set(self, gv::mPrevState, game::Get(self, gv::mState));
}

void kwl_Object_o_MusicMan_Other_4(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mPitchDirection, -1);
    game::Set(self, gv::mChangePitch, 1);
}

void kwl_Object_o_MusicMan_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
