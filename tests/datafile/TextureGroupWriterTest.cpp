// The writer's texture groups and embedded images: what the JSON
// description gives, the chunks' layout as written, and frames that do not
// exist refused.
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/Description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Parses JSON descriptions with texture groups and embedded images, builds the data file, and
// walks its chunks straight from the bytes without ImageView. U32 reads little-endian words with
// at(), so a stray offset throws instead of reading out of range. Chunks steps from offset 8 over
// records made of a 4-character tag, a u32 length and the payload, and Payload picks one chunk by
// tag. The tests check chunk order, the TGIN record and list layout, EMBI's link to a TPAG entry,
// and refusals of a missing frame and of an unknown JSON field.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
}

// Payload offsets of every chunk, in file order.
std::vector<std::pair<std::string, uint32_t>> Chunks(const std::vector<uint8_t>& b)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    // Each step skips the 8-byte chunk header plus the length word. The walk stops once fewer than
    // 8 bytes remain, so a trailing fragment is never read as a chunk.
    for (size_t at = 8; at + 8 <= b.size(); at += 8 + U32(b, at + 4))
        out.emplace_back(std::string(reinterpret_cast<const char*>(b.data() + at), 4), uint32_t(at + 8));
    return out;
}

uint32_t Payload(const std::vector<uint8_t>& b, const char* tag)
{
    for (const auto& [name, at] : Chunks(b))
        if (name == tag)
            return at;
    // ADD_FAILURE is non-fatal, so the caller goes on reading at offset 0 and the test reports any
    // further mismatches as well.
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

// spr_a has two frames and spr_b one. Frames are counted across sprites, so frame 2 is spr_b's
// frame, the third TPAG entry.
const char* kGroupDescription = R"({
  "sprites": [{"name": "spr_a", "frames": 2}, {"name": "spr_b"}],
  "texture_groups": [{"name": "Default", "pages": [0], "sprites": [0, 1], "fonts": [4]}],
  "embedded_images": [{"name": "pt_shape_star", "frame": 2}]
})";

TEST(TextureGroupWriterTest, DescriptionBecomesGroupAndImageChunks)
{
    datafile::DataFileDesc desc;
    std::string error;
    ASSERT_TRUE(datafile::Description_Parse(kGroupDescription, desc, error)) << error;
    ASSERT_EQ(desc.textureGroups.size(), 1u);
    EXPECT_EQ(desc.textureGroups[0].fonts, std::vector<uint32_t>{4});
    ASSERT_EQ(desc.embeddedImages.size(), 1u);
    EXPECT_EQ(desc.embeddedImages[0].frame, 2u);

    const std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
    std::vector<std::string> order;
    for (const auto& [tag, at] : Chunks(bytes))
        order.push_back(tag);
    const auto place = [&](const char* tag) { return std::find(order.begin(), order.end(), tag) - order.begin(); };
    // The order is compared by position in the chunk list. A tag that is missing gets the list's
    // size as its position.
    EXPECT_LT(place("TPAG"), place("TGIN"));
    EXPECT_LT(place("TGIN"), place("TXTR")) << "groups are read before the pages are made";
    EXPECT_LT(place("EMBI"), place("TXTR"));

    const uint32_t tgin = Payload(bytes, "TGIN");
    // TGIN begins with a word expected to be 1, then the group count and one offset per group.
    EXPECT_EQ(U32(bytes, tgin), 1u);
    ASSERT_EQ(U32(bytes, tgin + 4), 1u);
    const uint32_t record = U32(bytes, tgin + 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + U32(bytes, record)), "Default");
    // A group record holds its name offset at +0 and its sprite list offset at +8. A list is a
    // count followed by its entries, so the second sprite index is at +8.
    const uint32_t sprites = U32(bytes, record + 8);
    EXPECT_EQ(U32(bytes, sprites), 2u);
    EXPECT_EQ(U32(bytes, sprites + 8), 1u);
    // The list at +12 must exist even when it is empty: its count word is 0.
    EXPECT_EQ(U32(bytes, U32(bytes, record + 12)), 0u) << "an empty skeleton-sprite list";

    // The image names frame 2: spr_b's only frame, the third TPAG entry.
    const uint32_t embi = Payload(bytes, "EMBI");
    // EMBI holds its count, then the image record with the name offset at +8 and the TPAG entry
    // offset at +12.
    EXPECT_EQ(U32(bytes, embi), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + U32(bytes, embi + 8)), "pt_shape_star");
    const uint32_t tpag = Payload(bytes, "TPAG");
    EXPECT_EQ(U32(bytes, embi + 12), U32(bytes, tpag + 4 + 4 * 2));
}

TEST(TextureGroupWriterTest, FramesThatDoNotExistAreRefused)
{
    datafile::DataFileDesc desc;
    desc.sprites.push_back(datafile::SpriteDesc{});
    // Frame 1 lies past the frames this single default sprite provides, so the build refuses it.
    desc.embeddedImages = {{"pt_shape_star", 1}};
    EXPECT_THROW(datafile::DataFile_Build(desc), std::invalid_argument);

    std::string error;
    datafile::DataFileDesc parsed;
    // "page" is not a texture-group field, so parsing fails and the error names it.
    EXPECT_FALSE(datafile::Description_Parse(R"({"texture_groups": [{"name": "g", "page": [0]}]})", parsed, error));
    EXPECT_NE(error.find("page"), std::string::npos) << error;
}

}  // namespace
