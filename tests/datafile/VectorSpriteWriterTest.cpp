// Vector sprite records as the writer lays them out: the extended layout
// with kind 1, the version word 7 and the encoded data; the JSON
// description's "vector" field encodes the same data as the structs, and
// its faults name the field.
#include <gtest/gtest.h>

#include "datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/Description.h"
#include "tools/datafile/VectorShapes.h"

namespace {

datafile::VectorSpriteDesc Square()
{
    datafile::VectorSpriteDesc v;
    datafile::VectorTrianglesDesc ramp{0, {{0, 0}, {4, 0}, {0, 4}}, {{0, 1, 2}}};
    ramp.gradient = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    ramp.gradientKind = 1;
    ramp.gradientMatrix = {2, 0, -16384, 0, 2, -16384};
    v.shapes = {{7, {{0xFF00FF00u, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 1, 2}, {0, 2, 3}}}, ramp}}};
    datafile::VectorPlacementDesc p;
    p.depth = 2;
    p.matrix = {1, 0, 3, 0, 1, 0};
    v.frames = {{p}};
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
    EXPECT_EQ(desc.sprites[0]->vectorData, datafile::VectorSprite_Encode(Square()));

    const struct {
        const char* json;
        const char* error;
    } faults[] = {
        {R"({"sprites": [{"name": "a", "vector": {"version": 9}}]})", "sprites[0].vector.version: expected 4 to 7"},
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

}  // namespace
