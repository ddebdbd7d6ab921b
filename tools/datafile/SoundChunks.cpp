// The sound chunks: the records (SOND), the audio groups (AGRP), the sound
// data of group 0 (AUDO), and the files that carry the data of the other
// groups.
#include <cmath>
#include <cstring>

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/DataImage.h"
#include "tools/datafile/JsonFields.h"

namespace datafile {

namespace {

// The sounds of `group` that have data, in sound order: their positions in
// that group's AUDO chunk.
std::vector<const SoundDesc*> GroupEntries(const DataFileDesc& desc, int32_t group)
{
    std::vector<const SoundDesc*> entries;
    for (const std::optional<SoundDesc>& sound : desc.sounds)
        if (sound && sound->group == group && !sound->data.empty())
            entries.push_back(&*sound);
    return entries;
}

// An explicit audioFileIndex wins and a sound without data gets 0; any other sound gets its
// position among its group's sounds with data, matched by address, so `sound` must be an element
// of desc.sounds. For example, with sounds A (data), B (none) and C (data) in group 0, C gets 1.
// Each call scans every sound again.
int32_t EntryIndex(const DataFileDesc& desc, const SoundDesc& sound)
{
    if (sound.audioFileIndex >= 0 || sound.data.empty())
        return sound.audioFileIndex >= 0 ? sound.audioFileIndex : 0;
    std::vector<const SoundDesc*> entries = GroupEntries(desc, sound.group);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == &sound)
            return int32_t(i);
    return 0;
}

// An AUDO payload: the count, the offsets, then each entry's size and bytes.
void WriteAudioPayload(CDataImage& image, const std::vector<const SoundDesc*>& entries)
{
    size_t table = image.BeginTable(uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        // Aligning before the entry is recorded makes each offset point at the entry's size word.
        image.Align4();
        image.SetEntry(table, uint32_t(i));
        image.U32(uint32_t(entries[i]->data.size()));
        image.Bytes(entries[i]->data.data(), entries[i]->data.size());
    }
}

void OptionalText(CDataImage& image, const std::string& text)
{
    // An empty text is stored as offset 0 rather than as a reference to an empty text.
    if (text.empty())
        image.U32(0);
    else
        image.TextRef(text);
}

}  // namespace

void Chunk_WriteSounds(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    // With a nonzero audio setting, the word after the pan holds the sound's group number;
    // otherwise it holds the preload flag.
    const bool engine = desc.options.audioSetting != 0;
    size_t table = image.BeginTable(uint32_t(desc.sounds.size()));
    for (size_t i = 0; i < desc.sounds.size(); ++i) {
        const std::optional<SoundDesc>& sound = desc.sounds[i];
        if (!sound)
            continue;
        image.SetEntry(table, uint32_t(i));
        image.TextRef(sound->name);
        image.S32(sound->kind);
        OptionalText(image, sound->extension);
        OptionalText(image, sound->fileName);
        image.U32(sound->effects);
        image.F32(sound->gain);
        image.F32(sound->pan);
        image.U32(engine ? uint32_t(sound->group) : sound->preload);
        image.S32(EntryIndex(desc, *sound));
    }
}

void Chunk_WriteAudioGroups(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    size_t table = image.BeginTable(uint32_t(desc.audioGroups.size()));
    for (size_t i = 0; i < desc.audioGroups.size(); ++i) {
        image.SetEntry(table, uint32_t(i));
        image.TextRef(desc.audioGroups[i]);
    }
}

void Chunk_WriteAudio(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    // The main file's AUDO chunk carries only group 0; every other group's data goes through
    // DataFile_BuildAudioGroup.
    WriteAudioPayload(image, GroupEntries(desc, 0));
}

std::vector<uint8_t> DataFile_BuildAudioGroup(const DataFileDesc& desc, int32_t group)
{
    // A separate image holding just one AUDO chunk, laid out exactly like the main file's.
    CDataImage image;
    image.BeginChunk("AUDO");
    WriteAudioPayload(image, GroupEntries(desc, group));
    image.EndChunk();
    return image.Finish();
}

void Description_ReadSounds(json_object* array, const std::string& path, DataFileDesc& desc)
{
    if (!array)
        return;
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i) {
        json_object* item = Json_ArrayItem(array, i);
        // A null item keeps its place as an absent sound, so every later sound keeps the index of
        // its array position.
        if (item == nullptr) {
            desc.sounds.push_back(std::nullopt);
            continue;
        }
        CJsonFields fields(item, Json_ItemPath(path, i));
        SoundDesc sound;
        sound.name = Json_Text(fields.Require("name"), fields.PathOf("name"));
        // The default is set before "file" is read so that the field can override it; a sound
        // named "jump" defaults to "jump.wav".
        sound.fileName = sound.name + ".wav";
        Json_OptInt(fields, "kind", sound.kind);
        Json_OptText(fields, "extension", sound.extension);
        Json_OptText(fields, "file", sound.fileName);
        Json_OptWord(fields, "effects", sound.effects);
        Json_OptFloat(fields, "gain", sound.gain);
        Json_OptFloat(fields, "pan", sound.pan);
        Json_OptInt(fields, "group", sound.group);
        Json_OptFlag(fields, "preload", sound.preload);
        Json_OptInt(fields, "audio_file_index", sound.audioFileIndex);
        // The placeholder data: a sine tone stored as a 16-bit mono WAVE.
        if (json_object* tone = fields.Take("tone")) {
            CJsonFields t(tone, fields.PathOf("tone"));
            float hertz = 440.0f, seconds = 0.25f, amplitude = 0.5f;
            int32_t rate = 44100;
            Json_OptFloat(t, "hertz", hertz);
            Json_OptFloat(t, "seconds", seconds);
            Json_OptFloat(t, "amplitude", amplitude);
            Json_OptInt(t, "rate", rate);
            t.CheckAllKnown();
            // Written as a negated range test so that a NaN length also fails.
            if (rate < 8000 || rate > 192000 || !(seconds > 0.0f && seconds <= 600.0f))
                Json_Fail(fields.PathOf("tone"), "the rate must be 8000 to 192000 and the length 0 to 600 seconds");
            // The sample count is rate times seconds, truncated: the defaults give 44100 × 0.25 =
            // 11025 samples.
            std::vector<int16_t> samples(size_t(double(rate) * seconds));
            for (size_t k = 0; k < samples.size(); ++k)
                samples[k] = int16_t(std::lround(32767.0 * amplitude * std::sin(6.283185307179586 * hertz * k / rate)));
            sound.data = DataFile_MakeWave(rate, 1, samples);
        }
        fields.CheckAllKnown();
        desc.sounds.push_back(std::move(sound));
    }
}

void Description_ReadAudioGroups(json_object* array, const std::string& path, DataFileDesc& desc)
{
    if (!array)
        return;
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i)
        desc.audioGroups.push_back(Json_Text(Json_ArrayItem(array, i), Json_ItemPath(path, i)));
}

// Builds a 44-byte little-endian RIFF header (PCM format 1, 16 bits per sample) followed by the
// samples. For 11025 mono samples the data is 22050 bytes, the RIFF size is 36 + 22050 = 22086,
// and the whole output is 22094 bytes.
std::vector<uint8_t> DataFile_MakeWave(int32_t rate, int32_t channels, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    // The samples of all channels are counted together, two bytes each, so the caller must
    // interleave the channels.
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.reserve(44 + size_t(dataBytes));
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Byte rate is rate × channels × 2 and block align is channels × 2; at 44100 Hz mono these are
    // 88200 and 2.
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (int16_t s : samples)
        u16(uint16_t(s));
    return out;
}

}  // namespace datafile
