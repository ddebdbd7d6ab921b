// The sound chunks of a description, read back by the audio engine's
// readers: names, kinds, gains, groups and each sound's data entry.
#include <gtest/gtest.h>

#include <cstring>

#include "runner/core/Console.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioGroups.h"
#include "runner/sound/AudioRecords.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/Description.h"

namespace {

// The payload and size of chunk `tag` in a built file.
const uint8_t* Chunk(const std::vector<uint8_t>& file, const char* tag, uint32_t* size)
{
    // Chunks are read from byte 8 on, past the file's header; each one is a 4-byte tag, a 4-byte
    // length and then the payload, and the loop stops when fewer than 8 bytes remain.
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t length = 0;
        // memcpy reads the length in host byte order, and the position need not be word-aligned.
        std::memcpy(&length, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, tag, 4) == 0) {
            *size = length;
            return file.data() + at + 8;
        }
        // The length excludes the 8-byte tag and length words, so the next chunk starts 8 + length
        // on.
        at += 8 + length;
    }
    *size = 0;
    // A tag that is not found gives nullptr and a size of 0.
    return nullptr;
}

// Parses a description of four sound slots and two audio groups, builds the file, and loads its
// AGRP, SOND and AUDO chunks with the engine's readers, then loads the data for group 1 from the
// separate group file.
TEST(SoundChunkTest, DescribedSoundsAndGroupsReadBackThroughTheEngine)
{
    const char* json = R"({
        "options": {"audio_setting": 1},
        "audio_groups": ["audiogroup_default", "music"],
        "sounds": [
            {"name": "click", "gain": 0.5, "tone": {"hertz": 880, "seconds": 0.1, "rate": 22050}},
            null,
            {"name": "theme", "kind": 102, "group": 1, "tone": {"seconds": 0.2}},
            {"name": "stream", "kind": 100, "file": "stream.ogg"}
        ]
    })";
    datafile::DataFileDesc desc;
    std::string error;
    ASSERT_TRUE(datafile::Description_Parse(json, desc, error)) << error;
    std::vector<uint8_t> file = datafile::DataFile_Build(desc);
    uint32_t sondSize = 0, agrpSize = 0, audoSize = 0;
    const uint8_t* sond = Chunk(file, "SOND", &sondSize);
    const uint8_t* agrp = Chunk(file, "AGRP", &agrpSize);
    const uint8_t* audo = Chunk(file, "AUDO", &audoSize);
    ASSERT_TRUE(sond && agrp && audo);
    // The engine's log is sent to a quiet console while loading and the saved console is put back
    // at the end.
    TErrStreamConsole quiet;
    tagIConsole* saved = DebugConsole;
    DebugConsole = &quiet;
    const uint32_t size = uint32_t(file.size());
    ASSERT_TRUE(AudioGroup_Load(agrp, agrpSize, file.data(), size));
    ASSERT_TRUE(Audio_Load(sond, sondSize, file.data(), size));
    ASSERT_TRUE(Audio_WAVs(audo, audoSize, file.data(), size, 0));
    // The null slot still counts, so there are 4 sounds, and its name comes back as nullptr.
    EXPECT_EQ(Audio_GetAssetCount(), 4);
    EXPECT_STREQ(Audio_GetAssetName(0), "click");
    EXPECT_EQ(Audio_GetAssetName(1), nullptr);
    EXPECT_EQ(Audio_GetSound(0)->gain, 0.5f);
    ASSERT_NE(Audio_GetSound(0)->data, nullptr);
    // 0.1 s at 22050 per second gives 2205 two-byte samples after a 44-byte header: 44 + 4410 =
    // 4454 bytes.
    EXPECT_EQ(Audio_GetSound(0)->dataSize, 44u + 2205u * 2);
    EXPECT_EQ(Audio_GetSound(2)->group, 1);
    EXPECT_TRUE(Audio_GetSound(2)->compressed);
    // Sound 2 belongs to group 1, so group 0's AUDO chunk carries no data for it.
    EXPECT_EQ(Audio_GetSound(2)->data, nullptr);  // its data is in audiogroup1.dat
    EXPECT_TRUE(Audio_GetSound(3)->streamed);
    EXPECT_EQ(Audio_GetSound(3)->fileName, "stream.ogg");
    // The group file for group 1 holds its own AUDO chunk.
    std::vector<uint8_t> group = datafile::DataFile_BuildAudioGroup(desc, 1);
    ASSERT_GE(group.size(), 20u);
    // The group file's AUDO tag is at byte 8, after an 8-byte header, so its payload starts at
    // byte 16.
    EXPECT_EQ(std::memcmp(group.data() + 8, "AUDO", 4), 0);
    // Passing group 1 sends the data entries to the group-1 sounds, here sound 2.
    ASSERT_TRUE(Audio_WAVs(group.data() + 16, uint32_t(group.size() - 16), group.data(), uint32_t(group.size()), 1));
    ASSERT_NE(Audio_GetSound(2)->data, nullptr);
    // 0.2 s gives 8820 samples, which is 44100 per second since no rate was set: 44 + 17640 bytes.
    EXPECT_EQ(Audio_GetSound(2)->dataSize, 44u + 8820u * 2);
    Audio_Free();
    DebugConsole = saved;
}

}  // namespace
