/*
 * Keeps the positional side of the audio engine: the emitters in g_Audio.emitters, the single
 * listener, voice listener masks and the falloff model, and pushes their values onto AL sources.
 * Emitter ids are indexes into that vector; slots are made lazily, reused once inactive, and
 * deleted only by AudioEmitters_Free. Audio_PlaySound and Audio_PlaySoundAt share PositionedVoice
 * to get a voice, then set the source's properties before Audio_StartVoice. AudioEmitters_Tick
 * copies each emitter's position and velocity onto its playing voices' sources and detaches voices
 * that have ended. Each entry point does nothing, or answers a default, while EmittersOff holds.
 */
#include "runner/sound/AudioEmitters.h"

#include "runner/core/Console.h"
#include "runner/sound/AL.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioGroups.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/AudioState.h"
#include "runner/support/DSMap.h"

namespace {

// True under the no-audio mode or when the engine found no device.
bool EmittersOff()
{
    return Audio_NoAudio() || !g_Audio.available;
}

// A bounds-checked lookup that does not test active, so setters and getters also reach freed
// emitters; a slot left null by growth answers null.
CAudioEmitter* Emitter(int32_t id)
{
    if (EmittersOff() || id < 0 || id >= int32_t(g_Audio.emitters.size()))
        return nullptr;
    return g_Audio.emitters[size_t(id)];
}

// Used only for the exists test, which must reject freed slots.
CAudioEmitter* ActiveEmitter(int32_t id)
{
    CAudioEmitter* emitter = Emitter(id);
    return emitter != nullptr && emitter->active ? emitter : nullptr;
}

// A source name of 0 stands for no source.
bool VoiceHasSource(const CAudioVoice* voice)
{
    return Audio_SourceOf(voice->sourceIndex) != 0;
}

// The common start of both positioned plays: the sound, its group, a voice.
// Answers the voice, or null with `result` set.
CAudioVoice* PositionedVoice(int32_t soundId, double priority, int32_t loop, int32_t* result)
{
    // A missing sound or an unloaded group answers 0; a failed allocation answers -1.
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr) {
        MainConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        *result = 0;
        return nullptr;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        MainConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        *result = 0;
        return nullptr;
    }
    CAudioVoice* voice = Audio_AllocateVoice(soundId, float(priority));
    if (voice == nullptr) {
        *result = -1;
        return nullptr;
    }
    // Every play takes a fresh voice id, and gain, pitch and fade are reset so nothing carries
    // over from the voice's last use.
    voice->voiceId = Audio_NextVoiceId();
    voice->soundId = soundId;
    voice->loop = loop > 0;
    voice->priority = float(priority);
    voice->gain = 1.0f;
    voice->pitch = 1.0f;
    voice->fade = AudioFade{};
    return voice;
}

// Indexed by the model number scripts pass, 0 to 6; Audio_SetFalloffModel and
// Audio_GetFalloffALModel both range-check before reading.
constexpr int32_t kDistanceModels[7] = {
    AL_NONE, AL_INVERSE_DISTANCE, AL_INVERSE_DISTANCE_CLAMPED, AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED, AL_EXPONENT_DISTANCE, AL_EXPONENT_DISTANCE_CLAMPED,
};

}  // namespace

// Answers the lowest inactive slot, making an emitter for any null slot on the way. With all slots
// in use the vector grows by 8: from 8 full slots to 16, answering 8, while 9 to 15 stay null
// until later calls fill them.
int32_t Audio_CreateEmitter()
{
    if (EmittersOff())
        return -1;
    for (size_t i = 0; i < g_Audio.emitters.size(); ++i) {
        CAudioEmitter*& slot = g_Audio.emitters[i];
        if (slot == nullptr)
            slot = new CAudioEmitter();
        if (!slot->active) {
            slot->Reset();
            slot->active = true;
            return int32_t(i);
        }
    }
    size_t index = g_Audio.emitters.size();
    g_Audio.emitters.resize(index + 8, nullptr);
    g_Audio.emitters[index] = new CAudioEmitter();
    g_Audio.emitters[index]->active = true;
    return int32_t(index);
}

// Only live voices that hold a source and are not already soft-stopping are stopped. The emitter
// is not deleted; its slot stays for Audio_CreateEmitter to reuse.
void Audio_FreeEmitter(int32_t id)
{
    CAudioEmitter* emitter = Emitter(id);
    if (emitter == nullptr)
        return;
    for (CAudioVoice* voice : emitter->voices)
        if (voice != nullptr && voice->active && voice->softStop == 0 && VoiceHasSource(voice))
            Audio_StopSound(voice->voiceId);
    emitter->active = false;
}

bool Audio_EmitterExists(int32_t id)
{
    return ActiveEmitter(id) != nullptr;
}

void Audio_SetEmitterPosition(int32_t id, float x, float y, float z)
{
    if (CAudioEmitter* emitter = Emitter(id)) {
        emitter->position[0] = x;
        emitter->position[1] = y;
        emitter->position[2] = z;
    }
}

void Audio_SetEmitterVelocity(int32_t id, float x, float y, float z)
{
    if (CAudioEmitter* emitter = Emitter(id)) {
        emitter->velocity[0] = x;
        emitter->velocity[1] = y;
        emitter->velocity[2] = z;
    }
}

// The new values are stored first, then pushed onto every playing voice's source; one alGetError
// test covers all of them.
void Audio_SetEmitterFalloff(int32_t id, float reference, float maximum, float factor)
{
    CAudioEmitter* emitter = Emitter(id);
    if (emitter == nullptr)
        return;
    emitter->referenceDistance = reference;
    emitter->maxDistance = maximum;
    emitter->falloffFactor = factor;
    for (CAudioVoice* voice : emitter->voices) {
        if (voice == nullptr || !Audio_IsVoicePlaying(voice))
            continue;
        ALuint source = Audio_SourceOf(voice->sourceIndex);
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
    }
    if (alGetError() != AL_NO_ERROR)
        MainConsole->Output("Error updating emitter\n");
}

void Audio_SetEmitterGain(int32_t id, float gain)
{
    CAudioEmitter* emitter = Emitter(id);
    // A negative gain is ignored, as is NaN, since every comparison with NaN is false.
    if (emitter != nullptr && gain >= 0.0f)
        emitter->gain = gain;
}

void Audio_SetEmitterPitch(int32_t id, float pitch)
{
    CAudioEmitter* emitter = Emitter(id);
    // The negated test rejects NaN as well as negative pitches.
    if (emitter == nullptr || !(pitch >= 0.0f))
        return;
    emitter->pitch = pitch;
    for (CAudioVoice* voice : emitter->voices) {
        if (voice == nullptr || !voice->active || voice->softStop != 0 || !VoiceHasSource(voice))
            continue;
        if (CAudioSound* sound = Audio_GetSound(voice->soundId))
            alSourcef(Audio_SourceOf(voice->sourceIndex), AL_PITCH, sound->pitch * pitch);
    }
}

void Audio_SetEmitterListenerMask(int32_t id, uint32_t mask)
{
    if (CAudioEmitter* emitter = Emitter(id))
        emitter->listenerMask = mask;
}

float Audio_GetEmitterGain(int32_t id)
{
    CAudioEmitter* emitter = Emitter(id);
    return emitter != nullptr ? emitter->gain : 0.0f;
}

float Audio_GetEmitterPitch(int32_t id)
{
    CAudioEmitter* emitter = Emitter(id);
    return emitter != nullptr ? emitter->pitch : 1.0f;
}

void Audio_GetEmitterPosition(int32_t id, float out[3])
{
    CAudioEmitter* emitter = Emitter(id);
    for (int i = 0; i < 3; ++i)
        out[i] = emitter != nullptr ? emitter->position[i] : 0.0f;
}

void Audio_GetEmitterVelocity(int32_t id, float out[3])
{
    CAudioEmitter* emitter = Emitter(id);
    for (int i = 0; i < 3; ++i)
        out[i] = emitter != nullptr ? emitter->velocity[i] : 0.0f;
}

// An unknown emitter answers mask 1, the same default as Audio_GetVoiceListenerMask.
uint32_t Audio_GetEmitterListenerMask(int32_t id)
{
    CAudioEmitter* emitter = Emitter(id);
    return emitter != nullptr ? emitter->listenerMask : 1u;
}

// Counts allocated slots, active or freed alike.
int32_t Audio_CountEmitters()
{
    int32_t count = 0;
    for (CAudioEmitter* emitter : g_Audio.emitters)
        count += emitter != nullptr ? 1 : 0;
    return count;
}

// Answers the new voice id, -1 when the emitter or playback fails, or PositionedVoice's 0 or -1.
int32_t Audio_PlaySound(int32_t emitterId, int32_t soundId, int32_t loop, double priority)
{
    if (EmittersOff())
        return -1;
    if (ALenum error = alGetError())
        MainConsole->Output("Error prior to playing sample 2 %d\n", error);
    if (emitterId < 0 || emitterId >= int32_t(g_Audio.emitters.size()))
        return -1;
    CAudioEmitter* emitter = g_Audio.emitters[size_t(emitterId)];
    if (emitter == nullptr || !emitter->active) {
        MainConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterId);
        return -1;
    }
    int32_t result = -1;
    CAudioVoice* voice = PositionedVoice(soundId, priority, loop, &result);
    if (voice == nullptr)
        return result;
    CAudioSound* sound = Audio_GetSound(soundId);
    // Attached before the source is set up, so AudioEmitters_Tick moves this voice with the
    // emitter from the next tick on.
    emitter->AttachVoice(voice);
    if (ALenum error = alGetError())
        MainConsole->Output("Error prior to playing sample %d\n", error);
    ALuint source = Audio_SourceOf(voice->sourceIndex);
    // Not listener-relative: the position below is in world coordinates.
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_MAX_DISTANCE, emitter->maxDistance);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetFalloffALModel());
    // The source gain is the product: sound gain 0.8 on emitter gain 0.5 gives 0.4.
    alSourcef(source, AL_GAIN, sound->gain * emitter->gain);
    alSourcef(source, AL_PITCH, emitter->pitch * sound->pitch);
    alSourcef(source, AL_REFERENCE_DISTANCE, emitter->referenceDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
    alSource3f(source, AL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
    alSource3f(source, AL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
    bool started = Audio_StartVoice(sound, voice);
    if (ALenum error = alGetError())
        MainConsole->Output("Error playing sample %d\n", error);
    return started ? voice->voiceId : -1;
}

// A one-off position: the voice joins no emitter, so AudioEmitters_Tick never moves it, and its
// velocity is set to zero.
int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double reference, double maximum,
                          double factor, int32_t loop, double priority)
{
    if (EmittersOff())
        return -1;
    int32_t result = -1;
    CAudioVoice* voice = PositionedVoice(soundId, priority, loop, &result);
    if (voice == nullptr)
        return result;
    CAudioSound* sound = Audio_GetSound(soundId);
    // Takes the default listener mask, where emitter voices are left as AttachVoice sets them.
    voice->listenerMask = g_Audio.defaultListenerMask;
    if (alGetError() != AL_NO_ERROR)
        MainConsole->Output("Error prior to playing sample\n");
    ALuint source = Audio_SourceOf(voice->sourceIndex);
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    if (alGetError() != AL_NO_ERROR)
        MainConsole->Output("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, float(maximum));
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetFalloffALModel());
    if (alGetError() != AL_NO_ERROR)
        MainConsole->Output("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, float(reference));
    alSourcef(source, AL_ROLLOFF_FACTOR, float(factor));
    alSource3f(source, AL_POSITION, float(x), float(y), float(z));
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    if (alGetError() != AL_NO_ERROR)
        MainConsole->Output("Error updating sample position\n");
    bool started = Audio_StartVoice(sound, voice);
    return started ? voice->voiceId : -1;
}

// Only listener 0 exists; any other index is ignored, as in every listener call below.
void Audio_SetListenerPosition(int32_t listener, float x, float y, float z)
{
    CAudioListener* record = Audio_GetListener();
    if (EmittersOff() || listener != 0 || record == nullptr)
        return;
    record->position[0] = x;
    record->position[1] = y;
    record->position[2] = z;
}

void Audio_SetListenerVelocity(int32_t listener, float x, float y, float z)
{
    CAudioListener* record = Audio_GetListener();
    if (EmittersOff() || listener != 0 || record == nullptr)
        return;
    record->velocity[0] = x;
    record->velocity[1] = y;
    record->velocity[2] = z;
}

void Audio_SetListenerOrientation(int32_t listener, float atX, float atY, float atZ, float upX, float upY, float upZ)
{
    CAudioListener* record = Audio_GetListener();
    if (EmittersOff() || listener != 0 || record == nullptr)
        return;
    record->at[0] = atX;
    record->at[1] = atY;
    record->at[2] = atZ;
    record->up[0] = upX;
    record->up[1] = upY;
    record->up[2] = upZ;
}

void Audio_SetMasterGain(int32_t listener, float gain)
{
    CAudioListener* record = Audio_GetListener();
    if (EmittersOff() || listener != 0 || record == nullptr)
        return;
    // A negative gain is clamped to 0 rather than ignored.
    record->SetGain(gain < 0.0f ? 0.0f : gain);
}

float Audio_GetMasterGain(int32_t listener)
{
    CAudioListener* record = Audio_GetListener();
    if (EmittersOff() || listener != 0 || record == nullptr)
        return 0.0f;
    return record->GetGain();
}

int32_t Audio_GetListenerCount()
{
    return 1;
}

// Answers the id of a new map with the twelve vector components, or -1 for any listener but 0.
int32_t Audio_GetListenerData(int32_t listener)
{
    CAudioListener* l = Audio_GetListener();
    if (EmittersOff() || listener != 0 || l == nullptr)
        return -1;
    return DsMap_CreateWithEntries(12, "x", double(l->position[0]), nullptr, "y", double(l->position[1]), nullptr,
                                   "z", double(l->position[2]), nullptr, "vx", double(l->velocity[0]), nullptr,
                                   "vy", double(l->velocity[1]), nullptr, "vz", double(l->velocity[2]), nullptr,
                                   "lookat_x", double(l->at[0]), nullptr, "lookat_y", double(l->at[1]), nullptr,
                                   "lookat_z", double(l->at[2]), nullptr, "up_x", double(l->up[0]), nullptr,
                                   "up_y", double(l->up[1]), nullptr, "up_z", double(l->up[2]), nullptr);
}

int32_t Audio_GetListenerInfo(int32_t listener)
{
    if (EmittersOff() || listener != 0)
        return -1;
    // The mask is 1 << listener, which for listener 0 is 1.
    return DsMap_CreateWithEntries(3, "name", 0.0, "default", "mask", double(1u << listener), nullptr, "index",
                                   double(listener), nullptr);
}

void Audio_SetVoiceListenerMask(int32_t voiceId, uint32_t mask)
{
    // Ids below AUDIO_VOICE_BASE are ignored here; the getter answers 1 for them.
    if (EmittersOff() || voiceId < AUDIO_VOICE_BASE)
        return;
    if (CAudioVoice* voice = Audio_FindVoice(voiceId)) {
        voice->listenerMask = mask;
        // Without a source the mask is only stored on the voice.
        if (ALuint source = Audio_SourceOf(voice->sourceIndex))
            alSourceListenerMask(source, mask);
    }
}

uint32_t Audio_GetVoiceListenerMask(int32_t voiceId)
{
    if (EmittersOff() || voiceId < AUDIO_VOICE_BASE)
        return 1u;
    CAudioVoice* voice = Audio_FindVoice(voiceId);
    return voice != nullptr ? voice->listenerMask : 1u;
}

// The number is stored before the range test, so an out-of-range model stays in effect:
// Audio_GetFalloffALModel then reports it and answers -1.
void Audio_SetFalloffModel(int32_t model)
{
    if (EmittersOff())
        return;
    g_Audio.falloffModel = model;
    if (model >= 0 && model <= 6)
        alDistanceModel(kDistanceModels[model]);
    else
        MainConsole->Output("Attempting to set audio falloff to unknown model\n");
}

int32_t Audio_GetFalloffALModel()
{
    int32_t model = g_Audio.falloffModel;
    if (model >= 0 && model <= 6)
        return kDistanceModels[model];
    MainConsole->Output("Audio falloff is an unknown model\n");
    return -1;
}

// For each active emitter, voices still playing get the emitter's position and velocity; every
// other voice is reset and detached.
void AudioEmitters_Tick()
{
    for (CAudioEmitter* emitter : g_Audio.emitters) {
        if (emitter == nullptr || !emitter->active)
            continue;
        for (CAudioVoice*& voice : emitter->voices) {
            if (voice == nullptr)
                continue;
            if (Audio_IsVoicePlaying(voice)) {
                ALuint source = Audio_SourceOf(voice->sourceIndex);
                alSource3f(source, AL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
                alSource3f(source, AL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
                if (alGetError() != AL_NO_ERROR)
                    MainConsole->Output("Error updating emitter\n");
            } else {
                voice->active = false;
                voice->softStop = 0;
                voice->stopAtOnce = false;
                voice->emitter = nullptr;
                // The slot is bound by reference, so this clears it in the emitter's own list.
                voice = nullptr;
            }
        }
    }
}

void AudioEmitters_ClearVoices()
{
    for (CAudioEmitter* emitter : g_Audio.emitters)
        if (emitter != nullptr)
            emitter->ClearVoices();
}

// Deletes every emitter and empties the vector, so every emitter id handed out before is invalid
// afterwards.
void AudioEmitters_Free()
{
    for (CAudioEmitter* emitter : g_Audio.emitters)
        delete emitter;
    g_Audio.emitters.clear();
}
