/*
 * Plays a sound through the engine's audio call after checking the player's sound setting on
 * o_SaveData.
 */
#include "game/bosses/SoundEffects.h"

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(audio_play_sound)
GAME_BUILTIN(audio_sound_pitch)

RValue& kwl_Script_play_audio(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // Without an o_SaveData, ReadOf gives 0, so sound also counts as off then.
    if (!boss::ReadOf(self, obj::o_SaveData, gv::playSound).Bool())
        return game::Return(result, boss::kNobody);
    const game::Value voice = game::Call(bi::audio_play_sound, self, other,
                                         {game::Arg(argc, args, 0), game::Arg(argc, args, 1), game::Arg(argc, args, 2)});
    const game::Value pitch = game::Arg(argc, args, 3);
    // The pitch is only set for values other than 1, so the usual call makes a single audio call.
    if (!game::Equal(pitch, 1))
        game::Call(bi::audio_sound_pitch, self, other, {voice, pitch});
    return game::Return(result, voice);
}
