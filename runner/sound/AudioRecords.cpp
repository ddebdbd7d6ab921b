/*
 * Advances gain fades, sends the listener's settings to the audio layer, and manages an emitter's
 * voice slots. A fade is advanced by its owner each tick, given the current gain. Voices and
 * emitters take the engine's default listener mask when built. An emitter passes its own mask on
 * to each voice it attaches.
 */
#include "runner/sound/AudioRecords.h"

#include "runner/core/Console.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/AudioEngine.h"

float AudioFade_Advance(AudioFade* fade, float gain, int64_t now)
{
    if (fade->endTime == 0)
        return gain;
    // Only a time strictly past the end finishes the fade. At exactly the end the ratio is 1, so
    // the target comes back while the fade stays set. Example: a fade from 0 to 1 over 1000..3000
    // gives 0.5 at now 2000.
    if (now > fade->endTime) {
        fade->endTime = 0;
        return fade->targetGain;
    }
    double ratio = double(now - fade->startTime) / double(fade->endTime - fade->startTime);
    return fade->startGain + float(double(fade->targetGain - fade->startGain) * ratio);
}

CAudioVoice::CAudioVoice() : listenerMask(Audio_GetListenerMask()) {}

void CAudioListener::ApplyToLayer() const
{
    if (ALCcontext_GetCurrent() == nullptr)
        return;
    alListener3f(AL_POSITION, position[0], position[1], position[2]);
    if (ALenum error = alGetError())
        MainConsole->Output("Error setting listener position %d\n", error);
    alListener3f(AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
    if (ALenum error = alGetError())
        MainConsole->Output("Error setting listener velocity %d\n", error);
    const float orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
    if (ALenum error = alGetError())
        MainConsole->Output("Error setting listener orientation %d\n", error);
}

void CAudioListener::SetGain(float value)
{
    gain = value;
    alListenerf(AL_GAIN, value);
}

CAudioEmitter::CAudioEmitter() : listenerMask(Audio_GetListenerMask()) {}

void CAudioEmitter::AttachVoice(CAudioVoice* voice)
{
    voice->emitter = this;
    voice->listenerMask = listenerMask;
    for (CAudioVoice*& slot : voices) {
        if (slot == nullptr || !slot->active) {
            slot = voice;
            return;
        }
    }
    voices.push_back(voice);
}

size_t CAudioEmitter::DetachVoice(CAudioVoice* voice)
{
    for (size_t i = 0; i < voices.size(); ++i) {
        if (voices[i] == voice) {
            voice->emitter = nullptr;
            // The slot is emptied rather than erased, so the other voices keep their indices.
            voices[i] = nullptr;
            return i;
        }
    }
    return voices.size();
}

void CAudioEmitter::Reset()
{
    *this = CAudioEmitter();
}
