#pragma once
// The calls of the sound layer, in the OpenAL 1.1 calling style.
//
// Source, buffer, listener and distance-model calls act on the current
// context and hold its lock for their whole duration. A failing call stores
// its code in the pending-error slot, which `alGetError` reads and clears;
// it then has no other effect. Commands and setters on source names not in
// use do nothing and report nothing; getters report `AL_INVALID_NAME`.

#include "runner/sound/ALConstants.h"

ALenum alGetError();

// Sources.
void alGenSources(ALsizei n, ALuint* names);
void alDeleteSources(ALsizei n, const ALuint* names);
void alSourcePlay(ALuint name);
void alSourcePause(ALuint name);
void alSourceStop(ALuint name);
void alSourceQueueBuffers(ALuint name, ALsizei n, const ALuint* buffers);
void alSourceUnqueueBuffers(ALuint name, ALsizei n, ALuint* buffers);
void alSourcef(ALuint name, ALenum param, ALfloat value);
void alSource3f(ALuint name, ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alSourcei(ALuint name, ALenum param, ALint value);
void alGetSourcef(ALuint name, ALenum param, ALfloat* value);
void alGetSourcei(ALuint name, ALenum param, ALint* value);
// The layer's own: the set of listeners a source is heard by (a later play
// replaces it with the context's play mask).
void alSourceListenerMask(ALuint name, ALuint mask);
// The listener mask that the next `alSourcePlay` gives its source.
void alContextPlayMask(ALuint mask);
void alDistanceModel(ALenum model);

// Listener.
void alListenerf(ALenum param, ALfloat value);
void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alListenerfv(ALenum param, const ALfloat* values);

// Buffers. A buffer points at the caller's bytes without copying them: they
// must stay valid while the buffer is queued or current on a source.
void alGenBuffers(ALsizei n, ALuint* names);
void alDeleteBuffers(ALsizei n, const ALuint* names);
ALboolean alIsBuffer(ALuint name);
void alBufferData(ALuint name, ALenum format, const void* data, ALsizei size, ALsizei frequency);
void alGetBufferi(ALuint name, ALenum param, ALint* value);
// The layer's own: the buffer frees its data (memory manager) when deleted.
void alBufferOwnData(ALuint name);
// The layer's own: a name for debug views; the text is copied.
void alBufferDebugName(ALuint name, const char* text);
