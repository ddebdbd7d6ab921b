// Listener calls of the sound layer. They may nest inside another locked
// call (the context lock is re-entrant).
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"

namespace {

// Answers false when the parameter is not a vector of the listener.
bool SetListenerVector(ALCcontext* context, ALenum param, const ALvector& vector)
{
    // Only position and velocity are handled here; orientation needs six floats and is set in
    // `alListenerfv`.
    switch (param) {
    case AL_POSITION: context->listenerPosition = vector; return true;
    case AL_VELOCITY: context->listenerVelocity = vector; return true;
    default: return false;
    }
}

// Zero is accepted and silences the listener; a negative value, or NaN because the comparison
// fails, is refused with AL_INVALID_VALUE and the old gain stays.
void SetListenerGain(ALCcontext* context, float gain)
{
    if (gain >= 0.0f)
        context->listenerGain = gain;
    else
        ALCcontext_SetError(context, AL_INVALID_VALUE);
}

}  // namespace

// Without a current context nothing happens and no error is recorded.
void alListenerf(ALenum param, ALfloat value)
{
    ALContextLock lock;
    if (lock.context == nullptr) return;
    if (param == AL_GAIN)
        SetListenerGain(lock.context, value);
    else
        ALCcontext_SetError(lock.context, AL_INVALID_ENUM);
}

void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z)
{
    ALContextLock lock;
    if (lock.context == nullptr) return;
    if (!SetListenerVector(lock.context, param, ALvector{x, y, z}))
        ALCcontext_SetError(lock.context, AL_INVALID_ENUM);
}

void alListenerfv(ALenum param, const ALfloat* values)
{
    ALContextLock lock;
    if (lock.context == nullptr) return;
    if (values == nullptr) {
        ALCcontext_SetError(lock.context, AL_INVALID_VALUE);
        return;
    }
    switch (param) {
    case AL_POSITION:
    case AL_VELOCITY:
        // The array has to hold at least three floats here; its length is not checked.
        SetListenerVector(lock.context, param, ALvector{values[0], values[1], values[2]});
        break;
    case AL_GAIN: SetListenerGain(lock.context, values[0]); break;
    // Needs six floats: the first three become the "at" vector and the last three the "up" vector,
    // both stored as given and not normalised.
    case AL_ORIENTATION:
        lock.context->listenerAt = ALvector{values[0], values[1], values[2]};
        lock.context->listenerUp = ALvector{values[3], values[4], values[5]};
        break;
    default: ALCcontext_SetError(lock.context, AL_INVALID_ENUM); break;
    }
}
