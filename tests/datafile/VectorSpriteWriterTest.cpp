// Vector sprite records as the writer lays them out: the extended layout
// with kind 1, the version word 7 and the encoded data, or from data
// version 8 on the version word 8 and the page entries of the bitmaps and
// gradients; the JSON description's "vector" field encodes the same data
// as the structs, and its faults name the field.
#include <gtest/gtest.h>

#include <stdexcept>

#include "datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/Description.h"
#include "tools/datafile/VectorShapes.h"

namespace {

// Builds vector sprite descriptions and checks how they reach the bytes. Square gives shape 7, a
// flat-coloured square and a gradient triangle, placed once at depth 2. Paged is a version-8
// description with a 2 x 1 bitmap fill and a gradient. VectorSprite_Encode and VectorSprite_Put
// turn these into the bytes a SpriteDesc carries; Put also fills vectorPages. The tests compare
// those bytes with the SPRT record DataFile_Build writes and with what Description_Parse makes of
// the equivalent JSON, and check that each malformed field is reported by its path.
datafile::VectorSpriteDesc Square()
{
    datafile::VectorSpriteDesc v;
    // Points are listed once and the triangles index into them; the single triple 0, 1, 2 uses all
    // three points.
    datafile::VectorTrianglesDesc ramp{0, {{0, 0}, {4, 0}, {0, 4}}, {{0, 1, 2}}};
    ramp.gradient = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    ramp.gradientKind = 1;
    ramp.gradientMatrix = {2, 0, -16384, 0, 2, -16384};
    // The square's four points are split into triangles 0-1-2 and 0-2-3. The gradient triangle is
    // the shape's second part.
    v.shapes = {{7, {{0xFF00FF00u, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 1, 2}, {0, 2, 3}}}, ramp}}};
    datafile::VectorPlacementDesc p;
    p.depth = 2;
    p.matrix = {1, 0, 3, 0, 1, 0};
    v.frames = {{p}};
    // The chained assignment sets both mask sizes to 8.
    v.maskWidth = v.maskHeight = 8;
    return v;
}

TEST(DataFileVectorSprites, TheRecordCarriesKindOneAndTheEncodedData)
{
    datafile::DataFileDesc desc;
    datafile::SpriteDesc s;
    s.name = "spr_v";
    s.vectorData = datafile::VectorSprite_Encode(Square());
    desc.sprites = {s};
    const auto bytes = datafile::DataFile_Build(desc);
    datafile_test::ImageView image(bytes);
    const size_t r = image.U32(image.Payload("SPRT") + 4);
    EXPECT_EQ(int32_t(image.U32(r + 56)), -1) << "the extended layout";
    EXPECT_EQ(image.U32(r + 64), 1u) << "kind: vector";
    EXPECT_EQ(image.U32(r + 76), 7u) << "vector version: no page entries";
    // The encoded data is copied into the record unchanged, starting at +80 directly after the
    // version word.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(r + 80),
                                   bytes.begin() + std::ptrdiff_t(r + 80 + s.vectorData.size())),
              s.vectorData);
}

TEST(DataFileVectorSprites, TheJsonFieldEncodesWhatTheStructsDo)
{
    const char* text = R"({"sprites": [{"name": "spr_v", "vector": {
        "mask_width": 8, "mask_height": 8,
        "shapes": [{"id": 7, "parts": [{"colour": "0xFF00FF00",
                    "points": [[0, 0], [4, 0], [4, 4], [0, 4]], "triangles": [[0, 1, 2], [0, 2, 3]]},
                   {"points": [[0, 0], [4, 0], [0, 4]], "triangles": [[0, 1, 2]],
                    "gradient": {"kind": 1, "stops": [[0, 4278190080], [255, 4294967295]],
                                 "matrix": [2, 0, -16384, 0, 2, -16384]}}]}],
        "frames": [[{"depth": 2, "matrix": [1, 0, 3, 0, 1, 0]}]]}}]})";
    datafile::DataFileDesc desc;
    std::string error;
    ASSERT_TRUE(datafile::Description_Parse(text, desc, error)) << error;
    // Equal bytes show that the JSON path and the struct path encode the same sprite. The stop
    // colours 4278190080 and 4294967295 are 0xFF000000 and 0xFFFFFFFF in decimal.
    EXPECT_EQ(desc.sprites[0]->vectorData, datafile::VectorSprite_Encode(Square()));

    // Each fault must fail, and its message must carry the full field path. A triangle naming
    // point 1 when only one point, index 0, exists is refused.
    const struct {
        const char* json;
        const char* error;
    } faults[] = {
        {R"({"sprites": [{"name": "a", "vector": {"version": 9}}]})", "sprites[0].vector.version: expected 4 to 8"},
        {R"({"sprites": [{"name": "a", "vector": {"shapes": [{"parts": [{"points": [[0, 0]], "triangles": [[0, 0, 1]]}]}]}}]})",
         "sprites[0].vector.shapes[0].parts[0].triangles[0]: names point 1 of 1"},
        {R"({"sprites": [{"name": "a", "vector": {"frames": [[{"matrix": [1, 0]}]]}}]})",
         "sprites[0].vector.frames[0][0].matrix: expected 6 numbers"},
        {R"({"sprites": [{"name": "a", "vector": {"shape": []}}]})", "sprites[0].vector.shape: unknown field"},
    };
    for (const auto& f : faults) {
        datafile::DataFileDesc bad;
        std::string why;
        EXPECT_FALSE(datafile::Description_Parse(f.json, bad, why)) << f.json;
        EXPECT_NE(why.find(f.error), std::string::npos) << why;
    }
}

// A 2 x 1 bitmap (red, then half-transparent green, stored B, G, R, A)
// filling a square, and a linear gradient from black to white.
datafile::VectorSpriteDesc Paged()
{
    datafile::VectorSpriteDesc v;
    // Version 8 is the data version that moves bitmaps and gradients onto page entries.
    v.version = 8;
    // The 8 bytes are two B, G, R, A pixels: red opaque, then green with alpha 128.
    v.bitmaps = {{.id = 5, .format = 6, .width = 2, .height = 1, .blocks = {{{0, 0, 255, 255, 0, 255, 0, 128}}}}};
    datafile::VectorTrianglesDesc filled{0, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 1, 2}, {0, 2, 3}}};
    // The fill refers to the bitmap by its id, 5, not by its position in the list.
    filled.bitmapId = 5;
    filled.bitmapRepeat = 1;
    datafile::VectorTrianglesDesc ramp{0, {{0, 0}, {4, 0}, {0, 4}}, {{0, 1, 2}}};
    ramp.gradient = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    v.shapes = {{7, {filled, ramp}}};
    v.frames = {{datafile::VectorPlacementDesc{}}};
    return v;
}

TEST(DataFileVectorSprites, VersionEightPutsBitmapsAndGradientsOnPageEntries)
{
    datafile::SpriteDesc s;
    s.name = "spr_v";
    // Put fills both vectorData and vectorPages on the sprite passed in.
    datafile::VectorSprite_Put(s, Paged());
    ASSERT_TRUE(s.vectorPages.has_value());
    ASSERT_EQ(s.vectorPages->size(), 2u) << "the bitmap, then the gradient's ramp";
    // The page picture is reordered to R, G, B, A: 0, 0, 255, 255 becomes 255, 0, 0, 255.
    EXPECT_EQ((*s.vectorPages)[0].rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 128}));
    const datafile::VectorPageDesc& ramp = (*s.vectorPages)[1];
    // The gradient is drawn into a ramp of 256 pixels, one per ratio from 0 to 255.
    ASSERT_EQ(ramp.width * ramp.height, 256);
    // Ratio 128 between black and white: 128 x 255 / 256 = 127.
    EXPECT_EQ(ramp.rgba[128 * 4], 127);
    EXPECT_EQ(ramp.rgba[255 * 4], 255);
    // The bitmap item: kind, id, format, width, height, then its entry.
    const auto word = [&](size_t i) {
        return uint32_t(s.vectorData[4 * i]) | uint32_t(s.vectorData[4 * i + 1]) << 8 |
               uint32_t(s.vectorData[4 * i + 2]) << 16 | uint32_t(s.vectorData[4 * i + 3]) << 24;
    };
    EXPECT_EQ(word(1), 8u) << "the data version";
    EXPECT_EQ(word(3), 2u) << "a bitmap";
    // Words 3 to 8 are the bitmap item's kind, id, format, width, height and entry; word 8 points
    // to page entry 0, the first in vectorPages.
    EXPECT_EQ(int32_t(word(8)), 0) << "its page entry";

    datafile::DataFileDesc desc;
    desc.sprites = {s};
    const auto bytes = datafile::DataFile_Build(desc);
    datafile_test::ImageView image(bytes);
    const size_t r = image.U32(image.Payload("SPRT") + 4);
    EXPECT_EQ(image.U32(r + 76), 8u) << "vector version: page entries follow";
    // The count of page entries is at +80 and their offsets are at +84 and +88, so the data starts
    // at 84 + 4 x 2 = 92.
    ASSERT_EQ(image.U32(r + 80), 2u);
    // Each entry is its picture whole: a transparent pixel is no reason to
    // crop the rectangle the fills address.
    const int sizes[2][2] = {{2, 1}, {256, 1}};
    for (size_t e = 0; e < 2; ++e) {
        const size_t entry = image.U32(r + 84 + 4 * e);
        ASSERT_NE(entry, 0u);
        // The widths and heights read back are 2 x 1 and 256 x 1, the whole pictures.
        EXPECT_EQ(image.U16(entry + 4), sizes[e][0]) << "entry " << e;
        EXPECT_EQ(image.U16(entry + 6), sizes[e][1]) << "entry " << e;
    }
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(r + 92),
                                   bytes.begin() + std::ptrdiff_t(r + 92 + s.vectorData.size())),
              s.vectorData);
    // Only 4-byte pixels become a page picture as they are.
    datafile::VectorSpriteDesc png = Paged();
    // Format 3 is not a 4-byte pixel format, so Put throws instead of building a page.
    png.bitmaps[0].format = 3;
    datafile::SpriteDesc refused;
    EXPECT_THROW(datafile::VectorSprite_Put(refused, png), std::invalid_argument);
}

TEST(DataFileVectorSprites, TheJsonFieldDescribesBitmapsAndBitmapFills)
{
    const char* text = R"({"sprites": [{"name": "spr_v", "vector": {"version": 8,
        "bitmaps": [{"id": 5, "width": 2, "height": 1, "pixels": ["0xFF0000FF", "0x8000FF00"]}],
        "shapes": [{"id": 7, "parts": [{"points": [[0, 0], [4, 0], [4, 4], [0, 4]], "triangles": [[0, 1, 2], [0, 2, 3]],
                                        "bitmap": {"id": 5, "repeat": 1}},
                                       {"points": [[0, 0], [4, 0], [0, 4]], "triangles": [[0, 1, 2]],
                                        "gradient": {"stops": [[0, 4278190080], [255, 4294967295]]}}]}],
        "frames": [[{}]]}}]})";
    datafile::DataFileDesc desc;
    std::string error;
    ASSERT_TRUE(datafile::Description_Parse(text, desc, error)) << error;
    datafile::SpriteDesc expected;
    datafile::VectorSprite_Put(expected, Paged());
    // The JSON must give byte-for-byte what Put makes of Paged, including the first page's pixels.
    EXPECT_EQ(desc.sprites[0]->vectorData, expected.vectorData);
    ASSERT_TRUE(desc.sprites[0]->vectorPages.has_value());
    ASSERT_EQ(desc.sprites[0]->vectorPages->size(), 2u);
    EXPECT_EQ((*desc.sprites[0]->vectorPages)[0].rgba, (*expected.vectorPages)[0].rgba);

    // The faults: a pixel list whose length differs from width x height, a part with both a
    // gradient and a bitmap, and a bitmap fill without an id.
    const struct {
        const char* json;
        const char* error;
    } faults[] = {
        {R"({"sprites": [{"name": "a", "vector": {"bitmaps": [{"width": 2, "height": 1, "pixels": [1]}]}}]})",
         "sprites[0].vector.bitmaps[0].pixels: expected 2 colours"},
        {R"({"sprites": [{"name": "a", "vector": {"shapes": [{"parts": [{"points": [[0, 0]], "triangles": [],
             "gradient": {"stops": []}, "bitmap": {"id": 1}}]}]}}]})",
         "gradient or a bitmap, not both"},
        {R"({"sprites": [{"name": "a", "vector": {"version": 8, "bitmaps": [{"width": 1, "height": 1, "pixels": [1]}],
             "shapes": [{"parts": [{"points": [[0, 0]], "triangles": [], "bitmap": {}}]}]}}]})",
         "sprites[0].vector.shapes[0].parts[0].bitmap.id"},
    };
    for (const auto& f : faults) {
        datafile::DataFileDesc bad;
        std::string why;
        EXPECT_FALSE(datafile::Description_Parse(f.json, bad, why)) << f.json;
        EXPECT_NE(why.find(f.error), std::string::npos) << why;
    }
}

}  // namespace
