// The engine core: state, voice pool, playing without position, stopping,
// pausing, gains and fades, pitch, track positions, the tick and shut-down.
#include "runner/sound/AudioEngine.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/core/CommandLineOptions.h"
#include "runner/core/GameInfo.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALu.h"
#include "runner/sound/AudioEmitters.h"
#include "runner/sound/AudioGroups.h"
#include "runner/sound/AudioLayer.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/AudioRecorder.h"
#include "runner/sound/AudioState.h"
#include "runner/sound/AudioStream.h"
#include "runner/sound/BufferSound.h"
#include "runner/sound/OggAudio.h"
#include "runner/sound/PlayQueue.h"
#include "runner/sound/SyncGroup.h"

// The one engine state that every function in this file reads and writes: asset sounds and their
// names (parallel, indexed by asset id), the voices it owns, the AL sources, the listener, the
// voice limit, the next voice id and the default listener mask.
AudioEngineState g_Audio;

namespace {

constexpr float kMinPitch = 0.0039f;
constexpr float kMaxPitch = 256.0f;
// A soft-stopping voice takes this priority, so the priority scan in Audio_AllocateVoice picks it
// ahead of any voice with a real priority.
constexpr float kSoftStopPriority = -1000000000.0f;
// Used only by Audio_PlaySoundSimple for sources that are placed at the listener and are not
// positioned.
constexpr float kPlainMaxDistance = 100000.0f;

// Most public entry points return their neutral value when this is true: -noaudio was given, or
// the engine was never marked available.
bool EngineOff()
{
    return Audio_NoAudio() || !g_Audio.available;
}

// Id spaces follow from Audio_GetSound: assets from 0, then buffer sounds, queues and streams in
// ranges set by their bases, and voices from AUDIO_VOICE_BASE upward; this test relies on voices
// being the highest range.
bool IsVoiceId(int32_t id) { return id >= AUDIO_VOICE_BASE; }
bool IsQueueId(int32_t id) { return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE; }

// Voice i uses source i. An index out of range gives 0, which callers treat as "no source".
ALuint SourceOf(const CAudioVoice* voice)
{
    if (voice->sourceIndex < 0 || voice->sourceIndex >= int32_t(g_Audio.sources.size()))
        return 0;
    return g_Audio.sources[size_t(voice->sourceIndex)];
}

// Gives AL_INITIAL when there is no source, so a voice without a source counts as neither playing
// nor paused.
ALint SourceState(const CAudioVoice* voice)
{
    ALint state = AL_INITIAL;
    if (ALuint source = SourceOf(voice))
        alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// The sound a voice plays, or null.
CAudioSound* SoundOf(const CAudioVoice* voice)
{
    return Audio_GetSound(voice->soundId);
}

// Sends the combined voice × sound × emitter gain from Audio_VoiceSourceGain to the source.
void SetSourceGain(CAudioVoice* voice)
{
    if (ALuint source = SourceOf(voice))
        alSourcef(source, AL_GAIN, Audio_VoiceSourceGain(voice));
}

// Ogg voices pause through the Ogg channel that shares their sourceIndex. Other voices pause only
// if AL reports them playing, so stopped or initial sources are left alone.
void PauseVoice(CAudioVoice* voice)
{
    CAudioSound* sound = SoundOf(voice);
    if (!voice->active || sound == nullptr)
        return;
    if (sound->IsOgg()) {
        OggAudio_Pause(voice->sourceIndex);
        return;
    }
    if (SourceState(voice) == AL_PLAYING) {
        alSourcePause(SourceOf(voice));
        if (ALenum error = alGetError())
            MainConsole->Output("Error pausing sound %d error code %d\n", voice->soundId, error);
    }
}

// Only AL_PAUSED sources resume. As in Audio_StartVoice, the voice's listener mask is handed to
// the context right before alSourcePlay.
void ResumeVoice(CAudioVoice* voice)
{
    CAudioSound* sound = SoundOf(voice);
    if (!voice->active || sound == nullptr)
        return;
    if (sound->IsOgg()) {
        OggAudio_Resume(voice->sourceIndex);
        return;
    }
    if (SourceState(voice) == AL_PAUSED) {
        alContextPlayMask(voice->listenerMask);
        alSourcePlay(SourceOf(voice));
        if (ALenum error = alGetError())
            MainConsole->Output("Error resuming sound %d error code %d\n", voice->soundId, error);
    }
}

// Deletes the voice objects. Callers run AudioEmitters_ClearVoices first, because emitters keep
// lists of these voices.
void ClearVoices()
{
    for (CAudioVoice* voice : g_Audio.voices)
        delete voice;
    g_Audio.voices.clear();
}

// Buffers are detached from every source before the sources are deleted, because OpenAL will not
// delete a buffer that is still attached to a source.
void DeleteSources()
{
    for (ALuint source : g_Audio.sources)
        alSourcei(source, AL_BUFFER, 0);
    if (!g_Audio.sources.empty())
        alDeleteSources(ALsizei(g_Audio.sources.size()), g_Audio.sources.data());
    g_Audio.sources.clear();
}

}  // namespace

// Any nonzero game audio setting selects this engine.
bool Audio_UseNewAudio()
{
    return Options_Game.audioSetting != 0;
}

void Audio_SetAvailable(bool available)
{
    g_Audio.available = available;
}

int32_t Audio_IsAvailable()
{
    return g_Audio.available ? 1 : 0;
}

bool Audio_NoAudio()
{
    return CommandLine_Options.noAudio;
}

uint32_t Audio_GetListenerMask() { return g_Audio.defaultListenerMask; }
// Ignored while the engine is off. The mask becomes the listenerMask of every voice started later
// by Audio_PlaySoundSimple.
void Audio_SetListenerMask(uint32_t mask)
{
    if (!EngineOff())
        g_Audio.defaultListenerMask = mask;
}

CAudioListener* Audio_GetListener() { return g_Audio.listener; }

// Reading alGetError also clears the AL error state. Returns the code, or AL_NO_ERROR (0) when
// there is none.
int32_t Audio_CheckError(const char* label)
{
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        if (label != nullptr)
            MainConsole->Output("OpenAL error: %d (%s)\n", error, label);
        else
            MainConsole->Output("OpenAL error: %d\n", error);
    }
    return error;
}

// -noaudio forces the engine to unavailable. Otherwise availability must already be set through
// Audio_SetAvailable, or nothing is created. The listener is made once, facing +z with +y up,
// matching the orientation array sent to AL below.
void Audio_Init()
{
    if (Audio_NoAudio()) {
        g_Audio.available = false;
        return;
    }
    if (!g_Audio.available)
        return;
    if (g_Audio.listener == nullptr) {
        g_Audio.listener = new CAudioListener();
        g_Audio.listener->at[2] = 1.0f;
        g_Audio.listener->up[1] = 1.0f;
    }
    Audio_CreateSources(128);
    alDistanceModel(AL_INVERSE_DISTANCE);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    const float orientation[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    Audio_CheckError("Audio_Init");
}

// A negative count gives zero sources. voiceLimit equals the source count, and voices are created
// lazily in Audio_AllocateVoice up to that limit.
void Audio_CreateSources(int32_t count)
{
    g_Audio.sources.assign(size_t(count > 0 ? count : 0), 0);
    if (count > 0)
        alGenSources(count, g_Audio.sources.data());
    if (ALenum error = alGetError())
        MainConsole->Output("Error creating audio sources %d\n", error);
    OggAudio_InitChannels(4, count);
    g_Audio.voiceLimit = count;
    g_Audio.voices.reserve(size_t(count > 0 ? count : 0));
    Audio_CheckError("Audio_CreateSources");
}

int32_t Audio_GetSourceCount() { return int32_t(g_Audio.sources.size()); }

void Audio_SetChannelCount(int32_t count)
{
    if (EngineOff())
        return;
    // Counts below 2 become 2, which the step below turns into 4.
    int32_t c = count < 2 ? 2 : count;
    // Kept as games know it: the count is raised by its remainder modulo 4,
    // which is not always a multiple of 4 (5 gives 6, 7 gives 10).
    c = c + c % 4;
    // An unchanged count returns before any teardown.
    if (c == int32_t(g_Audio.sources.size()))
        return;
    MainConsole->Output("Audio setting channel count to %d\n", c);
    // The teardown order matters: voices are stopped at once, Ogg channels shut down, sources
    // deleted, emitter voice lists emptied before the voice objects are deleted, then everything
    // is rebuilt at the new count.
    Audio_StopAll(true);
    OggAudio_Shutdown();
    DeleteSources();
    AudioEmitters_ClearVoices();
    ClearVoices();
    Audio_CreateSources(c);
}

uint32_t Audio_SourceOf(int32_t index)
{
    if (index < 0 || index >= int32_t(g_Audio.sources.size()))
        return 0;
    return g_Audio.sources[size_t(index)];
}

int32_t Audio_GetVoiceCount() { return int32_t(g_Audio.voices.size()); }
CAudioVoice* Audio_GetVoice(int32_t index)
{
    if (index < 0 || index >= int32_t(g_Audio.voices.size()))
        return nullptr;
    return g_Audio.voices[size_t(index)];
}

// Dispatches on id range. An asset id inside the vector may still give null for a freed slot; ids
// outside every range give null.
CAudioSound* Audio_GetSound(int32_t id)
{
    if (id >= 0 && id < int32_t(g_Audio.sounds.size()))
        return g_Audio.sounds[size_t(id)];
    if (id >= AUDIO_BUFFER_SOUND_BASE && id < AUDIO_QUEUE_BASE)
        return BufferSound_Get(id);
    if (IsQueueId(id))
        return PlayQueue_Get(id);
    if (id >= AUDIO_STREAM_BASE && id < AUDIO_VOICE_BASE)
        return AudioStream_Get(id);
    return nullptr;
}

int32_t Audio_GetSoundCount() { return int32_t(g_Audio.sounds.size()); }

// A voice id exists only while Audio_FindVoice sees it (active, not soft-stopping) and it is
// playing or paused.
bool Audio_Exists(int32_t id)
{
    if (EngineOff())
        return false;
    if (IsVoiceId(id)) {
        CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr && Audio_IsVoicePlaying(voice);
    }
    // Kept as games know it: every queue and stream id counts as existing,
    // created or not.
    if (id >= AUDIO_QUEUE_BASE)
        return true;
    return id >= 0 && id < int32_t(g_Audio.sounds.size()) && g_Audio.sounds[size_t(id)] != nullptr;
}

// Scans every name and skips freed slots. When two assets share a name, the highest index wins,
// because the loop keeps overwriting found.
int32_t Audio_Find(const char* name)
{
    int32_t found = -1;
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < g_Audio.names.size(); ++i)
        if (g_Audio.sounds[i] != nullptr && g_Audio.names[i] == name)
            found = int32_t(i);
    return found;
}

// A voice id is first turned into its sound id. Only asset ids resolve to a name; buffer sounds,
// queues and streams give "<undefined>".
const char* Audio_GetName(int32_t id)
{
    if (EngineOff())
        return "<undefined>";
    if (IsVoiceId(id)) {
        CAudioVoice* voice = Audio_FindVoice(id);
        id = voice != nullptr ? voice->soundId : -1;
    }
    if (id >= 0 && id < int32_t(g_Audio.sounds.size()) && g_Audio.sounds[size_t(id)] != nullptr)
        return g_Audio.names[size_t(id)].c_str();
    return "<undefined>";
}

const char* Audio_GetAssetName(int32_t index)
{
    if (index < 0 || index >= int32_t(g_Audio.names.size()) || g_Audio.sounds[size_t(index)] == nullptr)
        return nullptr;
    return g_Audio.names[size_t(index)].c_str();
}

int32_t Audio_GetAssetCount() { return int32_t(g_Audio.names.size()); }

// Returns 1 for streamed, 0 for in-memory and -1 for an unknown id. Only -noaudio is checked here,
// not availability.
int32_t Audio_GetType(int32_t id)
{
    if (Audio_NoAudio())
        return -1;
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr)
        return -1;
    return sound->streamed ? 1 : 0;
}

// Soft-stopping voices are skipped, so a voice id acts as gone as soon as a non-immediate stop
// starts.
CAudioVoice* Audio_FindVoice(int32_t voiceId)
{
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->active && voice->voiceId == voiceId && voice->softStop == 0)
            return voice;
    return nullptr;
}

// Unlike Audio_FindVoice, this does not require the voice to be active. That lets a queue id find
// its voice again after the voice went idle.
CAudioVoice* Audio_FindVoiceOfSound(int32_t soundId)
{
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->softStop == 0 && voice->soundId == soundId)
            return voice;
    return nullptr;
}

// An active Ogg voice with a sound counts as playing without consulting AL. Other voices count
// only while AL says playing or paused.
bool Audio_IsVoicePlaying(const CAudioVoice* voice)
{
    if (!voice->active)
        return false;
    CAudioSound* sound = SoundOf(voice);
    if (sound == nullptr)
        return false;
    if (sound->IsOgg())
        return true;
    ALint state = SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool Audio_IsVoicePaused(const CAudioVoice* voice)
{
    return voice->active && SourceState(voice) == AL_PAUSED;
}

// For a sound id, true if any of its voices that is not soft-stopping is playing.
bool Audio_IsPlaying(int32_t id)
{
    if (EngineOff())
        return false;
    if (IsVoiceId(id)) {
        CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr && Audio_IsVoicePlaying(voice);
    }
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->soundId == id && voice->softStop == 0 && Audio_IsVoicePlaying(voice))
            return true;
    return false;
}

bool Audio_IsPaused(int32_t id)
{
    if (EngineOff())
        return false;
    if (IsVoiceId(id)) {
        CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr && Audio_IsVoicePaused(voice);
    }
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->soundId == id && Audio_IsVoicePaused(voice))
            return true;
    return false;
}

// Example: voice gain 0.5, sound gain 0.8 and emitter gain 0.5 give 0.2. A missing sound counts as
// 1.
float Audio_VoiceSourceGain(const CAudioVoice* voice)
{
    CAudioSound* sound = SoundOf(voice);
    float gain = voice->gain * (sound != nullptr ? sound->gain : 1.0f);
    if (voice->emitter != nullptr)
        gain *= voice->emitter->gain;
    return gain;
}

// Post-increment, so each call hands out a fresh id. Audio_Free resets the counter to
// AUDIO_VOICE_BASE + 1.
int32_t Audio_NextVoiceId()
{
    return g_Audio.nextVoiceId++;
}

// The voice object stays in g_Audio.voices for reuse. Only its flags, emitter link, queue buffers
// and source buffer are cleared.
void Audio_ReleaseVoice(CAudioVoice* voice)
{
    voice->active = false;
    voice->softStop = 0;
    voice->stopAtOnce = false;
    if (voice->emitter != nullptr)
        voice->emitter->DetachVoice(voice);
    // A slot of the emitter may have been handed to another voice while this
    // one was inactive; the link goes all the same.
    voice->emitter = nullptr;
    Audio_ReleaseQueueBuffers(voice, voice->soundId, true);
    if (ALuint source = SourceOf(voice))
        alSourcei(source, AL_BUFFER, 0);
}

CAudioVoice* Audio_AllocateVoice(int32_t soundId, float priority)
{
    CAudioSound* wanted = Audio_GetSound(soundId);
    bool newIsOgg = wanted != nullptr && wanted->IsOgg();
    // A queue always reuses the voice it already has, so its queued buffers stay on one source.
    if (IsQueueId(soundId))
        if (CAudioVoice* voice = Audio_FindVoiceOfSound(soundId))
            return voice;
    // First pass: take the first reusable slot, in voice order.
    for (CAudioVoice* voice : g_Audio.voices) {
        // A queue's voice keeps its source while buffers wait on it, played
        // yet or not.
        if (IsQueueId(voice->soundId)) {
            ALint queued = 0;
            alGetSourcei(SourceOf(voice), AL_BUFFERS_QUEUED, &queued);
            if (queued > 0)
                continue;
        }
        if (!voice->active)
            return voice;
        // A non-Ogg voice whose source has finished (stopped) or never started (initial) is
        // released and handed back.
        if (!voice->ogg) {
            ALint state = SourceState(voice);
            if (state == AL_STOPPED || state == AL_INITIAL) {
                Audio_ReleaseVoice(voice);
                return voice;
            }
        } else if (voice->stopAtOnce && newIsOgg && voice->softStop == 0) {
            if (voice->emitter != nullptr)
                voice->emitter->DetachVoice(voice);
            voice->emitter = nullptr;
            return voice;
        }
    }
    // With no reusable slot and room under the limit, a new voice is made whose source index is
    // its position in the list.
    if (int32_t(g_Audio.voices.size()) < g_Audio.voiceLimit) {
        auto* voice = new CAudioVoice();
        voice->sourceIndex = int32_t(g_Audio.voices.size());
        g_Audio.voices.push_back(voice);
        return voice;
    }
    // Otherwise the lowest-priority voice below the requested priority is stolen. Example: voices
    // at 5, 2 and 7 with a request at 4 give threshold 4, then 2, so the voice at 2 is chosen. If
    // none is lower, the result is null.
    CAudioVoice* candidate = nullptr;
    float threshold = priority;
    for (CAudioVoice* voice : g_Audio.voices) {
        // Ogg voices are only stolen for another Ogg sound.
        if (voice->priority < threshold && (!voice->ogg || newIsOgg)) {
            candidate = voice;
            threshold = voice->priority;
        }
    }
    if (candidate != nullptr)
        Audio_StopVoice(candidate, true);
    return candidate;
}

// Queues play their source as it is, with buffers already queued. Ogg sounds go through the Ogg
// channel at sourceIndex, resolving a streamed path on first use. Sample sounds attach their AL
// buffer, looping flag and start offset. A sound that fits none of these does not start.
bool Audio_StartVoice(CAudioSound* sound, CAudioVoice* voice)
{
    bool started = false;
    ALuint source = SourceOf(voice);
    if (sound->isQueue) {
        alSourcePlay(source);
        started = true;
    } else if (sound->IsOgg()) {
        if (sound->streamed && sound->resolvedPath.empty())
            OggAudio_ResolvePath(sound);
        started = OggAudio_PlaySound(voice->sourceIndex, sound, voice->loop, sound->startPosition,
                                     voice->listenerMask, -1) != -1;
    } else if (sound->alBuffer > 0) {
        alSourcei(source, AL_BUFFER, sound->alBuffer);
        alBufferDebugName(ALuint(sound->alBuffer), sound->fileName.c_str());
        if (alGetError() != AL_NO_ERROR)
            MainConsole->Output("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, voice->loop ? 1 : 0);
        if (sound->startPosition > 0.0f) {
            alSourcef(source, AL_SEC_OFFSET, sound->startPosition);
            Audio_CheckError("set track position offset failed");
        }
        alContextPlayMask(voice->listenerMask);
        alSourcePlay(source);
        started = true;
    }
    if (started) {
        voice->stopAtOnce = false;
        voice->ogg = sound->IsOgg();
        voice->active = true;
    } else {
        // A start that failed leaves the voice free.
        voice->active = false;
        if (voice->emitter != nullptr)
            voice->emitter->DetachVoice(voice);
        voice->emitter = nullptr;
    }
    return started;
}

// Returns -1 when the engine is off, the group is not loaded, no voice is free, the queue is
// already playing or the start fails, and 0 when the sound id is unknown.
int32_t Audio_PlaySoundSimple(int32_t soundId, double priority, int32_t loop)
{
    if (EngineOff())
        return -1;
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr) {
        MainConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        MainConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        return -1;
    }
    CAudioVoice* voice = Audio_AllocateVoice(soundId, float(priority));
    if (voice == nullptr)
        return -1;
    // A queue voice that is already playing is left untouched rather than restarted.
    if (sound->isQueue && SourceState(voice) == AL_PLAYING)
        return -1;
    // Clears any stale error, so the check after the start reports only this play.
    if (ALenum error = alGetError())
        MainConsole->Output("Error before playing sample %d\n", error);
    voice->voiceId = Audio_NextVoiceId();
    voice->soundId = soundId;
    voice->gain = 1.0f;
    voice->fade = AudioFade{};
    // Voice fields are set before Audio_StartVoice, because the Ogg start reads loop and
    // listenerMask from the voice.
    voice->listenerMask = g_Audio.defaultListenerMask;
    voice->loop = loop > 0;
    voice->priority = float(priority);
    voice->pitch = 1.0f;
    ALuint source = SourceOf(voice);
    alSourcef(source, AL_MAX_DISTANCE, kPlainMaxDistance);
    // With voice gain 1 and no emitter, the sound's gain is the same value that
    // Audio_VoiceSourceGain would compute.
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    // Relative at the origin with zero velocity, so the sound is heard at the listener with no
    // positioning.
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    bool started = Audio_StartVoice(sound, voice);
    if (ALenum error = alGetError())
        MainConsole->Output("Error playing simple sound %d\n", error);
    // A play whose start failed leaves its voice free and answers -1.
    return started ? voice->voiceId : -1;
}

// Inactive voices are ignored unless they belong to a queue.
void Audio_StopVoice(CAudioVoice* voice, bool atOnce)
{
    if (!voice->active && !IsQueueId(voice->soundId))
        return;
    // An immediate stop ends an Ogg voice through its channel and returns, leaving the slot
    // active; a sample voice is stopped in AL and released.
    if (atOnce) {
        voice->stopAtOnce = true;
        CAudioSound* sound = SoundOf(voice);
        if (voice->ogg || (sound != nullptr && sound->IsOgg())) {
            OggAudio_Stop(voice->sourceIndex);
            return;
        }
        alSourceStop(SourceOf(voice));
        if (ALenum error = alGetError())
            MainConsole->Output("Error stopping sound %d error code %d\n", voice->soundId, error);
        Audio_ReleaseVoice(voice);
        return;
    }
    // A soft stop silences the source and drops the priority. Audio_Tick then counts softStop up
    // and stops the voice at once two ticks later.
    if (voice->softStop != 0)
        return;
    voice->softStop = 1;
    voice->gain = 0.0f;
    voice->priority = kSoftStopPriority;
    if (ALuint source = SourceOf(voice))
        alSourcef(source, AL_GAIN, 0.0f);
}

// For a sound id, every one of its voices not already stopped at once gets a soft stop.
void Audio_StopSound(int32_t id)
{
    if (EngineOff())
        return;
    if (IsVoiceId(id)) {
        if (CAudioVoice* voice = Audio_FindVoice(id))
            Audio_StopVoice(voice, false);
        return;
    }
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->soundId == id && !voice->stopAtOnce)
            Audio_StopVoice(voice, false);
}

void Audio_StopAll(bool atOnce)
{
    if (EngineOff())
        return;
    for (CAudioVoice* voice : g_Audio.voices)
        Audio_StopVoice(voice, atOnce);
}

void Audio_PauseSound(int32_t id)
{
    if (EngineOff())
        return;
    if (IsVoiceId(id)) {
        if (CAudioVoice* voice = Audio_FindVoice(id))
            PauseVoice(voice);
        return;
    }
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->soundId == id)
            PauseVoice(voice);
}

void Audio_ResumeSound(int32_t id)
{
    if (EngineOff())
        return;
    if (IsVoiceId(id)) {
        if (CAudioVoice* voice = Audio_FindVoice(id))
            ResumeVoice(voice);
        return;
    }
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->soundId == id)
            ResumeVoice(voice);
}

void Audio_PauseAll()
{
    if (EngineOff())
        return;
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->active)
            PauseVoice(voice);
}

void Audio_ResumeAll()
{
    if (EngineOff())
        return;
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->active)
            ResumeVoice(voice);
}

// A nonzero duration only records a fade, which Audio_Tick applies each tick through
// AudioFade_Advance. The end time is milliseconds × 1000 after the start, for example 500 ms gives
// +500000.
void Audio_SetVoiceGain(CAudioVoice* voice, float gain, int32_t milliseconds)
{
    if (gain < 0.0f)
        gain = 0.0f;
    if (milliseconds != 0) {
        voice->fade.startGain = voice->gain;
        voice->fade.targetGain = gain;
        voice->fade.startTime = Timing_GetTime();
        voice->fade.endTime = voice->fade.startTime + int64_t(milliseconds) * 1000;
        return;
    }
    // An immediate change also cancels any pending fade. The source is updated only for active
    // voices that are not soft-stopping, so a soft stop keeps its zero gain at the source.
    if (gain != voice->gain || voice->fade.endTime != 0) {
        voice->gain = gain;
        voice->fade.endTime = 0;
        if (voice->active && voice->softStop == 0)
            SetSourceGain(voice);
    }
}

void Audio_SetGain(int32_t id, float gain, int32_t milliseconds)
{
    if (EngineOff())
        return;
    if (gain < 0.0f)
        gain = 0.0f;
    if (IsVoiceId(id)) {
        if (CAudioVoice* voice = Audio_FindVoice(id))
            Audio_SetVoiceGain(voice, gain, milliseconds);
        return;
    }
    // For a sound id the gain goes on the sound itself. Because source gain is a product, each
    // live voice of the sound is resent its combined gain.
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr)
        return;
    if (milliseconds != 0) {
        sound->fade.startGain = sound->gain;
        sound->fade.targetGain = gain;
        sound->fade.startTime = Timing_GetTime();
        sound->fade.endTime = sound->fade.startTime + int64_t(milliseconds) * 1000;
        return;
    }
    if (gain != sound->gain || sound->fade.endTime != 0) {
        sound->gain = gain;
        sound->fade.endTime = 0;
        for (CAudioVoice* voice : g_Audio.voices)
            if (voice->active && voice->soundId == id && voice->softStop == 0)
                SetSourceGain(voice);
    }
}

float Audio_GetGain(int32_t id)
{
    if (EngineOff())
        return 0.0f;
    if (IsVoiceId(id)) {
        CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr ? voice->gain : 0.0f;
    }
    CAudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->gain : 0.0f;
}

void Audio_SetPitch(int32_t id, float pitch)
{
    if (EngineOff())
        return;
    // The negated test also sends NaN to the minimum.
    if (!(pitch >= kMinPitch))
        pitch = kMinPitch;
    if (pitch > kMaxPitch)
        pitch = kMaxPitch;
    if (IsVoiceId(id)) {
        // For a voice id the clamped pitch goes to the source as it is.
        if (CAudioVoice* voice = Audio_FindVoice(id)) {
            voice->pitch = pitch;
            if (ALuint source = SourceOf(voice))
                alSourcef(source, AL_PITCH, pitch);
        }
        return;
    }
    // For a sound id, the pitch is stored on the sound, and each live voice's source gets it
    // multiplied by its emitter's pitch.
    if (CAudioSound* sound = Audio_GetSound(id))
        sound->pitch = pitch;
    for (CAudioVoice* voice : g_Audio.voices) {
        if (voice->active && voice->soundId == id && voice->softStop == 0)
            if (ALuint source = SourceOf(voice))
                alSourcef(source, AL_PITCH, voice->emitter != nullptr ? pitch * voice->emitter->pitch : pitch);
    }
}

float Audio_GetPitch(int32_t id)
{
    if (EngineOff())
        return 1.0f;
    if (IsVoiceId(id)) {
        CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr ? voice->pitch : 1.0f;
    }
    CAudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->pitch : 1.0f;
}

float Audio_GetLength(int32_t id)
{
    if (EngineOff())
        return -1.0f;
    if (IsVoiceId(id)) {
        CAudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr)
            return -1.0f;
        id = voice->soundId;
    }
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr)
        return -1.0f;
    // Sounds of a group still loading are being prepared on the loader
    // thread: they answer as if they had no data yet.
    if (AudioGroup_IsLoading(sound->group))
        return -1.0f;
    // The length is cached on the sound once it is positive, so the buffer is queried only once.
    if (sound->length > 0.0f)
        return sound->length;
    if (sound->IsOgg()) {
        OggAudio_ReadInfo(sound);
    } else if (sound->alBuffer > 0) {
        ALint size = 0, bits = 0, channels = 0, frequency = 0;
        ALuint buffer = ALuint(sound->alBuffer);
        alGetBufferi(buffer, AL_SIZE, &size);
        alGetBufferi(buffer, AL_BITS, &bits);
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        alGetBufferi(buffer, AL_FREQUENCY, &frequency);
        if (alGetError() != AL_NO_ERROR || channels <= 0 || bits < 8 || frequency <= 0)
            return -1.0f;
        // Bytes per frame comes from integer division, done before converting to float. Example:
        // 176400 bytes at 2 channels, 16 bits and 44100 Hz give 176400 / 2 / 2 = 44100 frames, so
        // 1.0 s.
        sound->length = float(size / channels / (bits / 8)) / float(frequency);
    }
    return sound->length;
}

void Audio_SetTrackPos(int32_t id, float seconds)
{
    if (EngineOff())
        return;
    if (seconds < 0.0f)
        seconds = 0.0f;
    if (IsQueueId(id)) {
        MainConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    // For a sound id the position becomes the start offset for later plays. It is kept only when
    // below the length, so a sound that reports -1 keeps its old offset.
    if (!IsVoiceId(id)) {
        if (id < 0)
            return;
        CAudioSound* sound = Audio_GetSound(id);
        if (sound != nullptr && seconds < Audio_GetLength(id))
            sound->startPosition = seconds;
        return;
    }
    CAudioVoice* voice = Audio_FindVoice(id);
    if (voice == nullptr)
        return;
    CAudioSound* sound = SoundOf(voice);
    if (sound != nullptr && sound->IsOgg()) {
        OggAudio_SetPosition(voice->sourceIndex, seconds);
    } else if (Audio_IsVoicePlaying(voice)) {
        alSourcef(SourceOf(voice), AL_SEC_OFFSET, seconds);
        Audio_CheckError("Set track position failed");
    }
}

float Audio_GetTrackPos(int32_t id)
{
    if (EngineOff())
        return 0.0f;
    CAudioVoice* voice = nullptr;
    if (IsVoiceId(id)) {
        voice = Audio_FindVoice(id);
    } else if (IsQueueId(id)) {
        voice = Audio_FindVoiceOfSound(id);
    } else {
        // Sound ids report the stored start offset rather than a live position.
        CAudioSound* sound = Audio_GetSound(id);
        return sound != nullptr ? sound->startPosition : 0.0f;
    }
    if (voice == nullptr)
        return 0.0f;
    CAudioSound* sound = SoundOf(voice);
    if (sound == nullptr)
        return 0.0f;
    float position = 0.0f;
    if (!sound->IsOgg()) {
        alGetSourcef(SourceOf(voice), AL_SEC_OFFSET, &position);
    } else {
        if (voice->stopAtOnce)
            return 0.0f;
        if (sound->sampleRate == 0)
            OggAudio_ReadInfo(sound);
        ALint sampleOffset = 0;
        alGetSourcei(SourceOf(voice), AL_SAMPLE_OFFSET, &sampleOffset);
        Audio_CheckError("Audio_GetTrackPos");
        position = OggAudio_ChannelPosition(voice->sourceIndex, sound, sampleOffset);
    }
    float length = sound->length;
    // Past the end, a looping voice wraps and a non-looping one is held at the end. Example:
    // length 2 and position 5 give 1 when looping and 2 otherwise.
    if (length > 0.0f && position > length)
        position = voice->loop ? std::fmod(position, length) : length;
    return position;
}

// Tick order: times are set first, then groups, the listener, Ogg, sync groups and streams. Fades
// come next for sounds, buffer sounds, queues and voices. The emitter pass follows the voice
// gains, and then the recorder and queue ticks.
void Audio_Tick()
{
    if (!g_Audio.available || Audio_NoAudio())
        return;
    int64_t now = Timing_GetTime();
    if (ALu_GetLastMixTime() == 0)
        ALu_SetLastMixTime(now);
    g_Audio.tickTime = now;
    AudioLayer_SetTickTime(now);
    AudioGroup_Tick();
    if (g_Audio.listener != nullptr)
        g_Audio.listener->ApplyToLayer();
    Audio_CheckError("Audio_Tick Start");
    OggAudio_Tick();
    SyncGroup_Tick();
    AudioStream_Tick();
    for (CAudioSound* sound : g_Audio.sounds)
        if (sound != nullptr)
            sound->gain = AudioFade_Advance(&sound->fade, sound->gain, now);
    BufferSound_AdvanceFades(now);
    PlayQueue_AdvanceFades(now);
    for (CAudioVoice* voice : g_Audio.voices) {
        if (!voice->active)
            continue;
        // softStop moves 1→2→3 over two ticks and triggers an immediate stop at 3. A non-Ogg stop
        // resets it to 0 at once; an Ogg voice reaches 4 the next tick and is reset here.
        if (voice->softStop > 0) {
            ++voice->softStop;
            if (voice->softStop == 3)
                Audio_StopVoice(voice, true);
            if (voice->softStop > 3)
                voice->softStop = 0;
            continue;
        }
        voice->gain = AudioFade_Advance(&voice->fade, voice->gain, now);
        SetSourceGain(voice);
    }
    AudioEmitters_Tick();
    AudioRecorder_Tick();
    PlayQueue_Tick();
    Audio_CheckError("Audio_Tick End");
}

// AL teardown runs only if the engine was available. Emitter voice lists are emptied before the
// sources and voices go. The last lines restore every counter and flag to its starting value, so
// Audio_Init can run again after Audio_SetAvailable.
void Audio_Free()
{
    if (g_Audio.available) {
        AudioRecorder_StopAll();
        Audio_StopAll(true);
        OggAudio_Shutdown();
        SyncGroup_FreeAll();
        AudioEmitters_ClearVoices();
        DeleteSources();
    }
    AudioGroup_Free();
    for (CAudioSound*& sound : g_Audio.sounds) {
        // Buffers are deleted only while AL is live and only when AL still knows them.
        if (g_Audio.available && sound != nullptr && sound->alBuffer > 0 && alIsBuffer(ALuint(sound->alBuffer))) {
            ALuint buffer = ALuint(sound->alBuffer);
            alDeleteBuffers(1, &buffer);
        }
        delete sound;
        sound = nullptr;
    }
    // Sound records are freed whether or not the engine ran: the chunk
    // readers fill them for every game that selects the engine, "-noaudio"
    // included.
    g_Audio.sounds.clear();
    g_Audio.names.clear();
    // Buffer sounds are made without the engine too (a game on the legacy
    // path can make them), so they go whether or not it ran.
    BufferSound_FreeAll();
    PlayQueue_FreeAll();
    AudioStream_FreeAll();
    ClearVoices();
    AudioEmitters_Free();
    delete g_Audio.listener;
    g_Audio.listener = nullptr;
    g_Audio.voiceLimit = 0;
    g_Audio.nextVoiceId = AUDIO_VOICE_BASE + 1;
    g_Audio.defaultListenerMask = 1;
    g_Audio.falloffModel = 0;
    g_Audio.available = false;
}
