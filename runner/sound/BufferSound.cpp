/*
 * Buffer sounds are created from a script buffer's bytes, looked up by id, matched back from a
 * layer buffer name, faded and freed. Creation checks the format, buffer, channel kind and byte
 * range, then copies the chosen bytes into a new layer buffer. It stores a record in the shared
 * slot table at the base id plus the slot and raises the script buffer's reference count. Freeing
 * stops the sound's voices, lowers that count, and deletes the layer buffer and the record.
 */
#include "runner/sound/BufferSound.h"

#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/sound/AL.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/AudioState.h"
#include "runner/support/BufferManager.h"

namespace {

void DeleteLayerBuffer(const CAudioSound* sound)
{
    // Names 0 and -1 mean no buffer, and alIsBuffer skips a name the layer does not know. A record
    // whose buffer was never made is therefore freed without a layer call.
    if (sound->alBuffer > 0 && alIsBuffer(ALuint(sound->alBuffer))) {
        ALuint name = ALuint(sound->alBuffer);
        alDeleteBuffers(1, &name);
    }
}

// The layer buffer over a copy of `bytes`, or 0 (nothing left behind) when
// the layer refuses it.
ALuint MakeLayerBuffer(const uint8_t* bytes, int32_t size, ALenum format, int32_t rate)
{
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (Audio_CheckError("Audio_CreateBufferSound(1)") != AL_NO_ERROR)
        return 0;
    auto* copy = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, false));
    if (copy != nullptr)
        std::memcpy(copy, bytes, size_t(size));
    alBufferData(name, format, copy, size, rate);
    if (Audio_CheckError("Audio_CreateBufferSound(2)") != AL_NO_ERROR) {
        // On failure both the copy and the name are released, and the error state is read once
        // more. No buffer or pending error is left for the next caller.
        MemoryManager_Free(copy);
        alDeleteBuffers(1, &name);
        alGetError();
        MainConsole->Output(
            "audio_create_buffer_sound: can't create buffer from this data - please check the parameters");
        return 0;
    }
    // The copy is kept alive only after success; it is handed to alBufferOwnData instead of being
    // freed here.
    alBufferOwnData(name);
    return name;
}

}  // namespace

int32_t BufferSound_ClampRate(int32_t rate)
{
    // Example: 500 gives 1000, 96000 gives 48000, and 22050 passes through.
    return rate < 1000 ? 1000 : rate > 48000 ? 48000 : rate;
}

int32_t BufferSound_LayerFormat(int32_t format, int32_t channelKind)
{
    // Mono and 3D both map to mono layer formats. Any format other than unsigned 8-bit is treated
    // as 16-bit.
    const bool stereo = channelKind == AUDIO_CHANNELS_STEREO;
    if (format == AUDIO_FORMAT_U8)
        return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels)
{
    if (format != AUDIO_FORMAT_U8 && format != AUDIO_FORMAT_S16) {
        Error_ShowMessage("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* script = Buffer_GetByIndex(buffer);
    if (script == nullptr) {
        MainConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", buffer);
        return -1;
    }
    if (script->usedSize <= 0 || script->data == nullptr) {
        MainConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", buffer);
        return -1;
    }
    rate = BufferSound_ClampRate(rate);
    if (channels != AUDIO_CHANNELS_MONO && channels != AUDIO_CHANNELS_STEREO && channels != AUDIO_CHANNELS_3D) {
        Error_ShowMessage("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d",
                          false);
        return -1;
    }
    if (offset < 0)
        offset = 0;
    // Counted in 64 bits: a huge offset or length must not wrap into range.
    // A negative length reaches no data either.
    const int64_t used = script->usedSize < script->size ? script->usedSize : script->size;
    // Only bytes that are both written and within the buffer's size count. Example: with 1000
    // bytes used and offset 200, length 0 takes 800 bytes, while length 900 fails because 200 +
    // 900 > 1000.
    if (length < 0 || int64_t(offset) + int64_t(length) > used) {
        MainConsole->Output("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d "
                            "length %d",
                            offset, length);
        return -1;
    }
    if (length == 0)
        length = int32_t(used - offset);
    const size_t slot = AudioState_TakeSlot(g_Audio.bufferSounds);
    const ALenum layerFormat = BufferSound_LayerFormat(format, channels);
    // A length still 0 here means the offset sits at the end of the data. No layer buffer is
    // attempted, and the message is printed below. On its own failures MakeLayerBuffer prints its
    // own message.
    const ALuint name = length > 0 ? MakeLayerBuffer(script->data + offset, length, layerFormat, rate) : 0;
    if (name == 0) {
        if (length == 0)
            MainConsole->Output(
                "audio_create_buffer_sound: can't create buffer from this data - please check the parameters");
        return -1;
    }
    auto* sound = new CAudioSound();
    sound->alBuffer = int32_t(name);
    sound->bufferIndex = buffer;
    sound->channels = channels == AUDIO_CHANNELS_STEREO ? 2 : 1;
    const int32_t bytesPerSample = format == AUDIO_FORMAT_U8 ? 1 : 2;
    sound->sampleRate = rate;
    // Seconds = bytes / (bytes per sample × channels) / rate. Example: 800 bytes of signed 16-bit
    // stereo at 16000 gives 800 / 4 / 16000 = 0.0125. A 3D sound counts as one channel.
    sound->length = float(length) / float(bytesPerSample * sound->channels) / float(rate);
    g_Audio.bufferSounds[slot] = sound;
    ++script->referenceCount;
    return AUDIO_BUFFER_SOUND_BASE + int32_t(slot);
}

CAudioSound* BufferSound_Get(int32_t id)
{
    const int64_t slot = int64_t(id) - AUDIO_BUFFER_SOUND_BASE;
    if (slot < 0 || slot >= int64_t(g_Audio.bufferSounds.size()))
        return nullptr;
    return g_Audio.bufferSounds[size_t(slot)];
}

int32_t Audio_FreeBufferSound(int32_t id)
{
    CAudioSound* sound = BufferSound_Get(id);
    if (sound == nullptr)
        return 0;
    for (int32_t i = 0; i < Audio_GetVoiceCount(); ++i) {
        CAudioVoice* voice = Audio_GetVoice(i);
        if (voice->soundId == id)
            Audio_StopVoice(voice, true);
    }
    if (IBuffer* script = Buffer_GetByIndex(sound->bufferIndex)) {
        if (--script->referenceCount < 0) {
            MainConsole->Output("Decrementing buffer ref count to less than zero\n");
            script->referenceCount = 0;
        }
    }
    DeleteLayerBuffer(sound);
    delete sound;
    // The slot index can be computed directly because BufferSound_Get already accepted the id.
    g_Audio.bufferSounds[size_t(id - AUDIO_BUFFER_SOUND_BASE)] = nullptr;
    return 1;
}

int32_t BufferSound_IdOfLayerBuffer(uint32_t layerBuffer)
{
    for (size_t i = 0; i < g_Audio.bufferSounds.size(); ++i) {
        const CAudioSound* sound = g_Audio.bufferSounds[i];
        if (sound != nullptr && sound->alBuffer > 0 && uint32_t(sound->alBuffer) == layerBuffer)
            return AUDIO_BUFFER_SOUND_BASE + int32_t(i);
    }
    return -1;
}

void BufferSound_AdvanceFades(int64_t now)
{
    for (CAudioSound* sound : g_Audio.bufferSounds)
        if (sound != nullptr)
            sound->gain = AudioFade_Advance(&sound->fade, sound->gain, now);
}

void BufferSound_FreeAll()
{
    // Each sound goes through Audio_FreeBufferSound, so its voices stop and its script buffer
    // count drops, not just its memory.
    for (size_t i = 0; i < g_Audio.bufferSounds.size(); ++i)
        if (g_Audio.bufferSounds[i] != nullptr)
            Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + int32_t(i));
    g_Audio.bufferSounds.clear();
}
