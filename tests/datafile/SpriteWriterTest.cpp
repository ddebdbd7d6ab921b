// Sprites, texture-page entries and texture pages as the writer lays them
// out, read back through the offset tables alone.
#include <gtest/gtest.h>

#include <stdexcept>

#include "datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/Description.h"

using datafile::DataFile_Build;
using datafile::DataFileDesc;
using datafile::SpriteDesc;
using datafile_test::ImageView;

namespace {

// A 3 x 2 sprite with a known mask and two frames sharing it.
SpriteDesc Small()
{
    // Builds data files from sprite descriptions with DataFile_Build and reads the bytes back
    // through ImageView alone. Each check starts at the SPRT chunk's count-and-offset table and
    // follows offsets from a sprite record to its TPAG entries, its mask bytes and the TXTR page
    // records. Small supplies the 3 x 2, two-frame sprite that several tests vary, and Record
    // turns a slot index into that sprite's record offset. The tests cover the extended record,
    // the older object model and plain layout, shelf packing of cropped frames onto pages of a
    // given size, descriptions the writer refuses, and the JSON parser's fields and error paths.
    SpriteDesc s;
    s.name = "spr_small";
    s.width = 3;
    s.height = 2;
    s.originX = 1;
    s.originY = 1;
    s.frameCount = 2;
    // One mask of two rows with one character per pixel: '#' is a set pixel and '.' a clear one,
    // as the packed bytes 0xA0 and 0x60 checked later show.
    s.masks = {{"#.#", ".##"}};
    s.playbackSpeed = 12.5f;
    s.playbackSpeedType = 1;
    return s;
}

size_t Record(const ImageView& image, uint32_t index)
{
    // The SPRT payload is a u32 slot count followed by one u32 record offset per slot, so slot 1's
    // offset sits at payload + 4 + 4 x 1 = payload + 8.
    return image.U32(image.Payload("SPRT") + 4 + 4 * index);
}

}  // namespace

TEST(DataFileSprites, RecordFieldsEntriesAndMasksFollowTheOffsetTables)
{
    DataFileDesc desc;
    // The empty optional still takes a slot in the table, so the count is 2 and slot 1's offset is
    // written as 0.
    desc.sprites = {Small(), std::nullopt};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    ASSERT_EQ(image.U32(image.Payload("SPRT")), 2u);
    EXPECT_EQ(Record(image, 1), 0u) << "an empty slot has offset 0";
    const size_t r = Record(image, 0);
    // A record's first word is the offset of its name string, which Text reads.
    EXPECT_EQ(image.Text(image.U32(r)), "spr_small");
    // Each pair is a byte offset into the record and the signed word expected there. The box
    // follows the mask: set pixels occupy columns 0 to 2 and rows 0 to 1, which gives left 0,
    // right 2, top 0 and bottom 1. Offsets 60 and 68 are not in the table; 68 holds the speed
    // float checked below.
    const struct {
        size_t at;
        int32_t value;
    } fields[] = {
        {4, 3}, {8, 2},                    // width, height
        {12, 0}, {16, 2}, {20, 1}, {24, 0}, // box left, right, bottom, top of the mask's art
        {28, 1}, {32, 0}, {36, 1},         // transparent, smooth, preload
        {40, 0}, {44, 1},                  // automatic box, precise
        {48, 1}, {52, 1},                  // origin
        {56, -1}, {64, 0},                 // extended layout, kind bitmap
        {72, 1}, {76, 2},                  // speed type; the body's frame count
    };
    for (const auto& f : fields)
        EXPECT_EQ(image.S32(r + f.at), f.value) << "record +" << f.at;
    // playbackSpeed is written as a 32-bit float, so it is read with F32 rather than S32.
    EXPECT_EQ(image.F32(r + 68), 12.5f);

    // Both frames' entries: the crop of the opaque pixels (the whole frame
    // here) with the frame's size, on page 0, a transparent column apart.
    const size_t tpag = image.Payload("TPAG");
    ASSERT_EQ(image.U32(tpag), 2u);
    for (uint32_t f = 0; f < 2; ++f) {
        // The record lists one u32 entry offset per frame from +80. Each must be the same offset
        // that the TPAG table lists at that index, not a second copy of the entry.
        const size_t entry = image.U32(r + 80 + 4 * f);
        EXPECT_EQ(entry, image.U32(tpag + 4 + 4 * f));
        // The test requires every entry to start at an even offset.
        EXPECT_EQ(entry % 2, 0u);
        // The eleven u16 fields. The source x is 4 x f because the 3-pixel-wide frames sit one
        // transparent column apart, so frame 0 is at x 0 and frame 1 at x 4. Every other field is
        // the same for both frames, and the last one, the page, is 0.
        const uint16_t expected[11] = {uint16_t(4 * f), 0, 3, 2, 0, 0, 3, 2, 3, 2, 0};
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(image.U16(entry + 2 * i), expected[i]) << "frame " << f << " field " << i;
    }
    // One mask, MSB first: "#.#" = 1010 0000, ".##" = 0110 0000.
    EXPECT_EQ(image.U32(r + 88), 1u);
    // The mask count at +88 is followed at +92 by the bits, one byte per 3-pixel row.
    EXPECT_EQ(image.U8(r + 92), 0xA0);
    EXPECT_EQ(image.U8(r + 93), 0x60);

    // One page: flags, extra word, then the offset of its PNG data.
    const size_t txtr = image.Payload("TXTR");
    ASSERT_EQ(image.U32(txtr), 1u);
    // TXTR lists page-record offsets after its count. In this layout the image offset is the
    // record's third word, at +8.
    const size_t page = image.U32(txtr + 4);
    const size_t png = image.U32(page + 8);
    // A PNG stream starts with byte 0x89 followed by the letters "PNG".
    EXPECT_EQ(image.U8(png), 0x89);
    EXPECT_EQ(image.Tag(png + 1).substr(0, 3), "PNG");
}

TEST(DataFileSprites, OlderModelAndPlainLayoutDropTheirFields)
{
    DataFileDesc desc;
    // Object model 1 selects the older page record, where the image offset moves from +8 to +4.
    desc.header.objectModel = 1;
    SpriteDesc plain = Small();
    plain.extendedLayout = false;
    // With the masks cleared, the mask comes from the named shape; separate masks give one mask
    // per frame, which the count at +68 confirms.
    plain.separateMasks = true;
    plain.masks.clear();
    plain.shape = "diamond";
    desc.sprites = {plain};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t r = Record(image, 0);
    // Without the extended layout, +56 holds the frame count itself instead of the -1 marker.
    EXPECT_EQ(image.S32(r + 56), 2) << "the plain layout's frame count";
    EXPECT_NE(image.U32(r + 60), 0u) << "the first frame's entry follows at once";
    // The two entry offsets take +60 and +64, so the mask count follows at 60 + 4 x 2 = 68.
    EXPECT_EQ(image.U32(r + 68), 2u) << "one mask per frame";
    // Older page records: flags, then the image offset.
    const size_t page = image.U32(image.Payload("TXTR") + 4);
    EXPECT_EQ(image.U8(image.U32(page + 4)), 0x89);
}

TEST(DataFileSprites, FramesAreCroppedAndPackedOntoSeveralPages)
{
    DataFileDesc desc;
    desc.texturePageSize = 9;
    SpriteDesc s;
    s.name = "spr_ring";
    s.width = 6;
    s.height = 6;
    s.frameCount = 3;
    // Set pixels lie in rows 1 to 4 and columns 1 to 4, so every frame crops to 4 x 4 at (1, 1).
    s.masks = {{"......", "..##..", ".####.", ".####.", "..##..", "......"}};
    desc.sprites = {s};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t r = Record(image, 0);
    // The crop is 4 x 4 at (1, 1); two fit one 9-pixel shelf with the
    // transparent pixel between them, the third starts the next shelf of
    // the same page, a transparent row below the first.
    const uint16_t place[3][3] = {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}};
    for (uint32_t f = 0; f < 3; ++f) {
        // In the extended layout the frame entry offsets start at +80, as in the first test.
        const size_t e = image.U32(r + 80 + 4 * f);
        EXPECT_EQ(image.U16(e), place[f][0]);
        EXPECT_EQ(image.U16(e + 2), place[f][1]);
        // The source width is the crop's 4 pixels, not the frame's 6.
        EXPECT_EQ(image.U16(e + 4), 4);
        EXPECT_EQ(image.U16(e + 8), 1) << "target x: the crop's offset in the frame";
        EXPECT_EQ(image.U16(e + 16), 6) << "bounding width: the whole frame";
        // Field 10 is the page index, so all three frames are expected on page 0.
        EXPECT_EQ(image.U16(e + 20), place[f][2]);
    }
    EXPECT_EQ(image.U32(image.Payload("TXTR")), 1u);
    // With 8-pixel pages, two crops plus the gap need 4 + 1 + 4 = 9 pixels, both across and down,
    // so each frame gets a page of its own.
    desc.texturePageSize = 8;
    const auto small = DataFile_Build(desc);
    ImageView smallImage(small);
    EXPECT_EQ(smallImage.U32(smallImage.Payload("TXTR")), 3u) << "no room for the pixel between: a page per frame";
    // A 3-pixel page cannot hold even one 4 x 4 crop, so the build throws.
    desc.texturePageSize = 3;
    EXPECT_THROW(DataFile_Build(desc), std::invalid_argument);
}

TEST(DataFileSprites, DescriptionsThatCannotBeDrawnAreRefused)
{
    const struct {
        const char* what;
        SpriteDesc sprite;
    } cases[] = {
        {"short mask row", [] { SpriteDesc s = Small(); s.masks = {{"#.", ".##"}}; return s; }()},
        {"missing mask row", [] { SpriteDesc s = Small(); s.masks = {{"#.#"}}; return s; }()},
        {"unknown mask character", [] { SpriteDesc s = Small(); s.masks = {{"#?#", ".##"}}; return s; }()},
        {"unknown shape", [] { SpriteDesc s = Small(); s.masks.clear(); s.shape = "star"; return s; }()},
        {"negative size", [] { SpriteDesc s = Small(); s.masks.clear(); s.width = -1; return s; }()},
    };
    // Each case gets a fresh description, so one refusal cannot hide another, and each must throw
    // invalid_argument.
    for (const auto& c : cases) {
        DataFileDesc desc;
        desc.sprites = {c.sprite};
        EXPECT_THROW(DataFile_Build(desc), std::invalid_argument) << c.what;
    }
}

TEST(DataFileSprites, JsonDescriptionNamesSpritesModesAndMasks)
{
    const char* text = R"({
        "sprites": [
            {"name": "spr_a", "width": 3, "height": 2, "frames": 2, "bbox_mode": "manual",
             "bbox": [0, 0, 1, 1], "collision": "rotated", "colour": "0x00FF00",
             "masks": [["#.#", ".##"]], "separate_masks": false, "extended_layout": false},
            null,
            {"name": "spr_b", "shape": "ellipse", "bbox_mode": 1, "write_masks": false}
        ],
        "texture_page_size": 64,
        "code": ["kwl_Object_o_a_Create_0"],
        "objects": [{"name": "o_a", "sprite": "spr_b", "mask": "spr_a"}]
    })";
    DataFileDesc desc;
    std::string error;
    ASSERT_TRUE(datafile::Description_Parse(text, desc, error)) << error;
    ASSERT_EQ(desc.sprites.size(), 3u);
    const SpriteDesc& a = *desc.sprites[0];
    // The name "manual" maps to bbox mode 2, and "rotated" maps to collision kind 2 below.
    EXPECT_EQ(a.bboxMode, 2);
    EXPECT_EQ(a.bbox, (std::array<int32_t, 4>{0, 0, 1, 1}));
    EXPECT_EQ(a.collisionKind, 2);
    // The colour is given as a hexadecimal string and stored as its numeric value.
    EXPECT_EQ(a.colour, 0x00FF00u);
    EXPECT_FALSE(a.separateMasks);
    EXPECT_FALSE(a.extendedLayout);
    EXPECT_EQ(a.masks, (std::vector<std::vector<std::string>>{{"#.#", ".##"}}));
    // A JSON null becomes an empty slot, which still counts toward the three sprites.
    EXPECT_FALSE(desc.sprites[1].has_value());
    EXPECT_EQ(desc.sprites[2]->shape, "ellipse");
    EXPECT_FALSE(desc.sprites[2]->writeMasks);
    EXPECT_EQ(desc.texturePageSize, 64);
    // Objects name their sprites, and the parser resolves the names to slot indices: spr_b is
    // index 2 because the null slot counts, and spr_a is index 0.
    EXPECT_EQ(desc.objects[0]->sprite, 2);
    EXPECT_EQ(desc.objects[0]->mask, 0);

    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {R"({"sprites": [{"name": "s", "bbox_mode": "tight"}]})", "sprites[0].bbox_mode"},
        {R"({"sprites": [{"name": "s", "bbox": [1, 2, 3]}]})", "sprites[0].bbox"},
        {R"({"sprites": [{"name": "s", "masks": [[1]]}]})", "sprites[0].masks[0][0]"},
        {R"({"sprites": [{"name": "s", "frame": 2}]})", "frame"},
        {R"({"objects": [{"name": "o", "sprite": "nothing"}]})", "no sprite named"},
    };
    // Each bad description must fail, and its error must contain the field path or phrase given;
    // the same error string is reused across cases.
    for (const auto& b : bad) {
        DataFileDesc ignored;
        EXPECT_FALSE(datafile::Description_Parse(b.text, ignored, error)) << b.text;
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}
