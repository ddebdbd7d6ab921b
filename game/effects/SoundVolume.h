#pragma once
// The player's volume settings applied to the sound assets: each sound
// effect has a fixed loudness of its own, scaled by the sound volume step;
// the music follows the music volume step through the music manager.
// Steps 0 to 3 give a gain of 0.25 x (step + 1); a switch that is off
// silences the music but leaves the sound effects' gains as they were
// (the effects are then simply not played).

class CInstance;
struct RValue;

// () applies `soundVolume` and `musicVolume` of the save data. Answers 0.
RValue& kwl_Script_adjust_volume(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

namespace sound_volume {

// The save data's switches; a game without save data plays nothing.
bool SoundOn(CInstance* self);
bool MusicOn(CInstance* self);

}  // namespace sound_volume
