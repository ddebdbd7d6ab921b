#include "runner/sound/AudioAbsent.h"

// Each answers for the audio engine until it is built: no sound, voice or
// output device exists.
void SoundTick() {}
void Audio_StopAll() {}
void SoundHardware_Stop() {}
void Sound_FreeAll() {}
void Audio_PostSystemStatus() {}
