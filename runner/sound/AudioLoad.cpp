// The engine's sound chunks: the sound records (SOND), each group's sound
// data (AUDO), and the preparation that turns a sound's data into something
// the layer plays.
#include <cstring>

#include "runner/core/Console.h"
#include "runner/sound/AL.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioGroups.h"
#include "runner/sound/AudioLayer.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/AudioState.h"
#include "runner/sound/ImageRead.h"
#include "runner/sound/OggAudio.h"
#include "runner/sound/Sound.h"

namespace {

// Six 4-byte fields are read from a record, the last at 32, so a record needs 36 bytes in the
// image.
constexpr uint32_t kRecordSize = 36;

// Kinds 1 to 100 are streamed and count as compressed, 102 is compressed in memory, and 103 is
// decompressed on load. Any other kind leaves all three flags false, so the sound is prepared as a
// WAVE image.
void SetKind(CAudioSound* sound, int32_t kind)
{
    sound->streamed = (kind >= 1 && kind <= 100);
    sound->compressed = sound->streamed || kind == 102;
    sound->decompressOnLoad = kind == 103;
}

}  // namespace

// Deletes the earlier sound records and rebuilds the table with a name table beside it. A zero
// offset or one outside the image leaves a null slot and an empty name. A chunk under 4 bytes
// leaves the table as it was.
bool Audio_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize)
{
    DebugConsole->Output("Audio_Load()\n");
    if (size < 4)
        return true;
    uint32_t count = SoundImage_U32(chunk);
    if (count > (size - 4) / 4) {
        MainConsole->Output("Audio_Load: %u sound records do not fit the chunk's %u bytes: no data\n", count, size);
        count = (size - 4) / 4;
    }
    for (CAudioSound* old : g_Audio.sounds)
        delete old;
    g_Audio.sounds.assign(count, nullptr);
    g_Audio.names.assign(count, std::string());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = SoundImage_U32(chunk + 4 + 4 * i);
        if (offset == 0)
            continue;
        // Testing `offset > imageSize` first keeps the subtraction from wrapping.
        if (offset > imageSize || imageSize - offset < kRecordSize) {
            MainConsole->Output("Audio_Load: sound %u lies outside the file: no data\n", i);
            continue;
        }
        const uint8_t* record = image + offset;
        const char* name = SoundImage_Text(image, imageSize, SoundImage_U32(record));
        const char* fileName = SoundImage_Text(image, imageSize, SoundImage_U32(record + 12));
        auto* sound = new CAudioSound();
        SetKind(sound, int32_t(SoundImage_U32(record + 4)));
        sound->fileName = fileName != nullptr ? fileName : "";
        // The gain's four bytes are copied as they lie in the image.
        std::memcpy(&sound->gain, record + 20, 4);
        sound->group = int32_t(SoundImage_U32(record + 28));
        sound->audioFileIndex = int32_t(SoundImage_U32(record + 32));
        g_Audio.sounds[i] = sound;
        g_Audio.names[i] = name != nullptr ? name : "";
    }
    return true;
}

bool Audio_WAVs(const uint8_t* body, uint32_t size, const uint8_t* image, uint32_t imageSize, int32_t group)
{
    DebugConsole->Output("Audio_WAVs()\n");
    // For a body under 4 bytes the count is 0; otherwise it is clamped to the offsets that fit,
    // e.g. 12 bytes allow 2.
    uint32_t count = size >= 4 ? SoundImage_U32(body) : 0;
    if (count > (size >= 4 ? (size - 4) / 4 : 0))
        count = (size - 4) / 4;
    bool groupsDefined = AudioGroup_Count() > 0;
    for (size_t i = 0; i < g_Audio.sounds.size(); ++i) {
        CAudioSound* sound = g_Audio.sounds[i];
        if (sound == nullptr)
            continue;
        // Without a group table every sound belongs to group 0.
        if (!groupsDefined)
            sound->group = 0;
        if (sound->group != group)
            continue;
        // The data is cleared before the checks, so a bad entry leaves no earlier pointer behind.
        sound->data = nullptr;
        sound->dataSize = 0;
        uint32_t index = uint32_t(sound->audioFileIndex);
        if (index >= count) {
            MainConsole->Output("Audio_WAVs: sound %s names audio file %d of %u: no data\n",
                                g_Audio.names[i].c_str(), sound->audioFileIndex, count);
            continue;
        }
        uint32_t offset = SoundImage_U32(body + 4 + 4 * index);
        if (offset == 0)
            continue;
        // Each entry is a 4-byte length followed by that many bytes, and both must lie inside the
        // image. `data` points at the length and `dataSize` is the length.
        if (offset > imageSize || imageSize - offset < 4 || SoundImage_U32(image + offset) > imageSize - offset - 4) {
            MainConsole->Output("Audio_WAVs: audio file %u of sound %s lies outside the file: no data\n", index,
                                g_Audio.names[i].c_str());
            continue;
        }
        sound->data = image + offset;
        sound->dataSize = SoundImage_U32(image + offset);
    }
    return true;
}

// Counts the group members, then prepares only group 0's sounds; other groups wait for
// `AudioGroup_StartLoad`.
void Audio_PrepareSounds()
{
    if (Audio_NoAudio() || !g_Audio.available)
        return;
    AudioGroup_CountMembers();
    for (CAudioSound* sound : g_Audio.sounds)
        if (sound != nullptr)
            Audio_PrepareSound(sound, 0);
}

// Does nothing for a sound without data or, when groups exist, one of another group. The sound's
// bytes start after the 4-byte length. Compressed kinds keep pointing into the image; the
// decompress-on-load kind gets a decoded buffer that owns its data. A WAVE buffer is kept only
// when the layer reports no pending error.
void Audio_PrepareSound(CAudioSound* sound, int32_t group)
{
    if (sound->data == nullptr)
        return;
    if (AudioGroup_Count() > 0) {
        if (sound->group != group)
            return;
    } else {
        sound->group = 0;
    }
    const uint8_t* bytes = sound->data + 4;
    if (sound->streamed) {
        sound->resolvedPath.clear();
        sound->resolvedAnchor.clear();
    } else if (sound->decompressOnLoad) {
        sound->oggData = bytes;
        sound->oggSize = sound->dataSize;
        ALuint buffer = OggAudio_Decompress(sound);
        if (buffer != 0) {
            sound->alBuffer = int32_t(buffer);
            alBufferOwnData(buffer);
        }
    } else if (sound->compressed) {
        sound->oggData = bytes;
        sound->oggSize = sound->dataSize;
    } else {
        ALuint buffer = AudioLayer_CreateBufferFromWave(bytes, sound->dataSize);
        if (buffer != 0 && alGetError() == AL_NO_ERROR)
            sound->alBuffer = int32_t(buffer);
    }
}

void Audio_PrepareGroups()
{
    Audio_PrepareSounds();
}
