#pragma once
// Sound effects as the game plays them: only while the player has sound
// switched on.

struct RValue;
class CInstance;

// (sound, priority, loop, pitch) the playing sound's id, with the pitch set
// when it is not 1; -4 and nothing played while sound is off.
RValue& kwl_Script_play_audio(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
