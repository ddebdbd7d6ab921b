// The audio engine as it is until it is built over the mixer layer: no
// sound, voice or output device exists.
#include "runner/sound/AudioAbsent.h"

// Answers for the audio engine, which comes later: no voice to advance.
void SoundTick() {}
// Answers for the audio engine, which comes later: no voice to stop.
void Audio_StopAll() {}
// Answers for the audio engine, which comes later: no device was opened.
void SoundHardware_Stop() {}
// Answers for the audio engine, which comes later: no sound to free.
void Sound_FreeAll() {}
// Answers for the audio engine, which comes later: no status to post.
void Audio_PostSystemStatus() {}

// Answers for legacy sounds, still to be built: no name is known.
int32_t Sound_Find(const char*) { return -1; }

// Answers for audio sound assets, still to be built: no name is known.
int32_t Audio_Find(const char*) { return -1; }

// Answers for the audio engine, which comes later: the game has no sounds to prepare.
bool Sound_Prepare() { return true; }

// Answers for the audio engine, which comes later: the game has no audio groups.
void Audio_PrepareGroups() {}
