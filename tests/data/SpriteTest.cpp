// Sprites from the SPRT chunk: writer round trips, a hand-made record laid
// out from the offset tables, damaged records refused, frame lookup, the
// cull radius and box, run-time frames and skeleton records.
#include <gmock/gmock.h>

#include <climits>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/data/Sprite.h"
#include "runner/data/Skeleton.h"
#include "runner/data/SpriteCollision.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Bitmap32.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;
using ::testing::HasSubstr;

namespace {

// Textures are freed after the loader's own teardown, because some tests create run-time textures.
class SpriteTest : public LoaderTest {
protected:
    void TearDown() override
    {
        LoaderTest::TearDown();
        Texture_FreeAll();
    }
};

// Only the name, size and frame count are set; every other field keeps the writer's default.
datafile::SpriteDesc Sprite(const char* name, int32_t width, int32_t height, uint32_t frames)
{
    datafile::SpriteDesc s;
    s.name = name;
    s.width = width;
    s.height = height;
    s.frameCount = frames;
    return s;
}

// Little-endian bytes of a hand-made chunk payload.
struct Bytes {
    std::vector<uint8_t> data;
    // Values are written low byte first; U16 below does the same.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(v >> (8 * i)));
    }
    void U16(uint16_t v)
    {
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
    }
};

// A SPRT payload made by hand from the offset tables, to be appended at
// file offset `p`: two slots (the second empty), the name, one page entry,
// then the record, whose two 3 x 2 masks end the chunk.
struct HandMadeSprites {
    // The name follows the 4-byte count and the two 4-byte slot offsets, so it starts at 12.
    static constexpr uint32_t kName = 12;
    // The 12-byte padded name ends at 24, where the page entry begins.
    static constexpr uint32_t kEntry = 24;
    // The entry's eleven 16-bit fields plus 2 bytes of padding take 24 bytes, so the record starts
    // at 48.
    static constexpr uint32_t kRecord = 48;
    std::vector<uint8_t> payload;

    // p is the payload's offset in the file. Every offset stored in the payload is a file offset
    // built from p.
    explicit HandMadeSprites(uint32_t p)
    {
        Bytes b;
        // There are two slots: slot 0 names the record and slot 1 holds 0, which leaves it empty.
        b.U32(2);
        b.U32(p + kRecord);
        b.U32(0);
        // "spr_hand" plus four zero bytes fills the 12 bytes between kName and kEntry.
        for (char c : std::string("spr_hand\0\0\0\0", 12))
            b.data.push_back(uint8_t(c));
        // These are the page entry's eleven 16-bit fields. The test later reads frame 0's bounds
        // as (0, 0, 3, 2), from its target corner and its 3 x 2 source size.
        for (uint16_t field : {1, 2, 3, 2, 0, 0, 3, 2, 3, 2, 0})
            b.U16(field);
        b.U16(0);  // pad the record to a word
        // These are fifteen words. The first is the name's file offset and the next two are the
        // width 3 and the height 2. The last, at record offset 56, is the frame count 2, which the
        // damage cases patch through Field(56).
        const int32_t fixed[] = {int32_t(p + kName), 3, 2, 0, 2, 1, 0, 1, 1, 0, 2, 1, 1, 0, 2};
        for (int32_t v : fixed)
            b.U32(uint32_t(v));
        b.U32(p + kEntry);  // frame 0
        b.U32(0);           // frame 1: no entry
        // This mask count sits at record offset 68.
        b.U32(2);           // masks
        // Each row packs into one byte from its high bit, so a 3-wide row takes one byte and a 3 x
        // 2 mask takes two. The two masks take the four bytes that end the chunk.
        for (uint8_t m : {0xA0, 0x60, 0x40, 0xE0})  // "#.#" ".##", ".#." "###"
            b.data.push_back(m);
        payload = b.data;
    }

    // Offsets into the record.
    static constexpr uint32_t Field(uint32_t at) { return kRecord + at; }
};

// This marks "patch nothing" for WithHandMadeSprites.
constexpr uint32_t kNoPatch = UINT32_MAX;

// The 8 added to the file size is the chunk header that AppendChunk puts ahead of the payload. The
// patch offset `at` counts from the payload's start.
std::vector<uint8_t> WithHandMadeSprites(uint32_t at = kNoPatch, uint32_t value = 0)
{
    auto bytes = datafile::DataFile_Build(datafile::DataFileDesc{});
    HandMadeSprites sprites(uint32_t(bytes.size() + 8));
    if (at != kNoPatch)
        PutU32(sprites.payload, at, value);
    AppendChunk(bytes, "SPRT", sprites.payload);
    return bytes;
}

}  // namespace

TEST_F(SpriteTest, HandMadeRecordIsReadFromItsOffsetTables)
{
    const auto bytes = WithHandMadeSprites();
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    // Two slots are read, but only one is in use, because slot 1 is empty.
    ASSERT_EQ(Sprite_Count(), 2);
    EXPECT_EQ(Sprite_CountUsed(), 1);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_EQ(Sprite_Get(1), nullptr);
    EXPECT_EQ(Sprite_FindByName("spr_hand"), 0);
    EXPECT_EQ(Sprite_FindByName("spr_other"), -1);
    CSprite* s = Sprite_Get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "spr_hand");
    EXPECT_EQ(s->index, 0);
    EXPECT_EQ((std::array{s->width, s->height, s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom}),
              (std::array{3, 2, 0, 0, 2, 1}));
    EXPECT_EQ((std::array{s->xOrigin, s->yOrigin, s->frameCount, s->bboxMode}), (std::array{1, 0, 2, 2}));
    EXPECT_TRUE(s->transparent);
    EXPECT_TRUE(s->smooth);
    EXPECT_FALSE(s->preload);
    EXPECT_TRUE(s->precise);
    EXPECT_FALSE(s->rotatedBox);
    EXPECT_EQ(s->kind, SpriteKind_Bitmap);
    EXPECT_EQ(s->cullRadius, 3) << "ceil(sqrt(2 * 2 + 2 * 2)) from the origin (1, 0)";
    // The payload's length does not depend on p, so a copy built at 0 gives its size, and the file
    // size minus that size is p.
    const uint32_t p = uint32_t(bytes.size()) - uint32_t(HandMadeSprites(0).payload.size());
    ASSERT_EQ(s->pageEntries.size(), 2u);
    // The entry pointer points into the loaded image itself, at the place where the entry was
    // written.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s->pageEntries[0]), image_.data() + p + HandMadeSprites::kEntry);
    EXPECT_EQ(s->pageEntries[1], nullptr);
    EXPECT_EQ(TexturePage_FromHandle(s->GetTexture(0)), s->pageEntries[0]);
    EXPECT_EQ(s->GetTexture(1), -1);
    // Bounds from the entry: target x, y and the source size past them.
    const struct {
        int32_t frame;
        std::array<int32_t, 4> bounds;
    } bounds[] = {{0, {0, 0, 3, 2}}, {1, {0, 0, 0, 0}}, {2, {0, 0, 0, 0}}, {-1, {0, 0, 0, 0}}};
    for (const auto& b : bounds) {
        const SpriteRect r = s->GetFrameBounds(b.frame);
        EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), b.bounds) << b.frame;
    }
    EXPECT_EQ(s->GetBitmap(0), nullptr) << "data-file frames have no bitmaps";
    EXPECT_EQ(s->packedMaskCount, 2);
    EXPECT_TRUE(s->separateMasks);
    EXPECT_FALSE(s->masksBuilt) << "masks are expanded on first use";
    s->ExpandMasks();
    ASSERT_EQ(s->masks.size(), 2u);
    // Each mask is expanded row by row from the high bit, so "#.#" becomes 1, 0, 1.
    EXPECT_EQ(s->masks[0].pixels, (std::vector<uint8_t>{1, 0, 1, 0, 1, 1}));
    EXPECT_EQ(s->masks[1].pixels, (std::vector<uint8_t>{0, 1, 0, 1, 1, 1}));
}

TEST_F(SpriteTest, DamagedRecordsAreRefusedWithTheirReason)
{
    using H = HandMadeSprites;
    const struct {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"sprite count", 0, 1000, "sprite offsets do not fit"},
        {"record inside the table", 4, 0, ""},  // patched below to point into the table
        {"frame count", H::Field(56), uint32_t(-5), "frame count -5"},
        {"too many frames", H::Field(56), 1000, "1000 frame offsets and mask count do not fit"},
        {"odd entry", H::Field(60), 1, "frame 0 names a page entry"},
        {"entry past the end", H::Field(64), 0x7FFFFFF0, "frame 1 names a page entry"},
        {"mask count", H::Field(68), 3, "3 packed masks of 3 x 2 pixels need 6 bytes, but only 4 are left"},
        {"mask size", H::Field(4), 17, "2 packed masks of 17 x 2 pixels need 12 bytes"},
        {"negative mask count", H::Field(68), uint32_t(-1), "mask count -1"},
        {"negative width", H::Field(4), uint32_t(-3), "a frame of -3 x 2 pixels"},
        {"name", H::Field(0), 0, "its name offset does not name a text"},
    };
    for (const auto& c : cases) {
        // The loader state is reset, so each case loads on its own.
        Fresh();
        auto bytes = WithHandMadeSprites(c.at, c.value);
        // This case needs the payload's file offset, so it is patched after the chunk is appended.
        // Slot 0 is made to point at itself, inside the offset table.
        if (c.at == 4) {
            const uint32_t p = FindChunk(bytes, "SPRT").payload;
            PutU32(bytes, p + 4, p + 4);
        }
        EXPECT_FALSE(Load(bytes)) << c.what;
        EXPECT_THAT(Wad_LoadError(), HasSubstr(c.at == 4 ? "sprite 0: its record offset" : c.message)) << c.what;
        EXPECT_EQ(Sprite_Get(0), nullptr) << c.what;
    }

    // Masks of an empty frame take no bytes: their count is bounded by the
    // frames instead, so a damaged count cannot make millions of masks.
    Fresh();
    // A width of 0 makes the frames empty, so the mask bytes alone cannot bound the count.
    auto bytes = WithHandMadeSprites(H::Field(4), 0);
    PutU32(bytes, FindChunk(bytes, "SPRT").payload + H::Field(68), 0x7FFFFFFF);
    EXPECT_FALSE(Load(bytes));
    EXPECT_THAT(Wad_LoadError(), HasSubstr("2147483647 masks for 2 frames of 0 x 2 pixels"));
}

TEST_F(SpriteTest, WriterSpritesRoundTrip)
{
    datafile::DataFileDesc desc;
    auto a = Sprite("spr_a", 10, 10, 4);
    a.playbackSpeed = 15.0f;
    a.playbackSpeedType = 1;
    a.collisionKind = 2;
    a.shape = "ellipse";
    auto b = Sprite("spr_b", 10, 10, 1);
    b.originX = b.originY = 5;
    b.extendedLayout = false;
    b.bboxMode = 1;
    b.smooth = 1;
    auto c = Sprite("spr_c", 6, 4, 0);  // no frames
    // The std::nullopt leaves slot 1 empty, so sb and sc are read from slots 2 and 3.
    desc.sprites = {a, std::nullopt, b, c};
    ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
    ASSERT_EQ(Sprite_Count(), 4);
    const CSprite* sa = Sprite_Get(0);
    const CSprite* sb = Sprite_Get(2);
    const CSprite* sc = Sprite_Get(3);
    ASSERT_TRUE(sa && sb && sc);
    EXPECT_EQ(sa->frameCount, 4) << "taken from the body";
    EXPECT_EQ(sa->playbackSpeed, 15.0f);
    EXPECT_EQ(sa->playbackSpeedType, 1);
    EXPECT_TRUE(sa->rotatedBox);
    EXPECT_FALSE(sa->precise);
    // With the origin at (0, 0) the farthest corner is (10, 10), and sqrt(200) = 14.14 rounds up
    // to 15.
    EXPECT_EQ(sa->cullRadius, 15) << "ceil(sqrt(200))";
    // With the origin at (5, 5) every corner is (5, 5) away, and sqrt(50) = 7.07 rounds up to 8.
    EXPECT_EQ(sb->cullRadius, 8) << "ceil(sqrt(50))";
    EXPECT_EQ(sb->frameCount, 1);
    EXPECT_EQ(sb->playbackSpeed, 30.0f) << "the plain layout keeps the constructor's speed";
    // Right and bottom are inclusive, so a 10-pixel frame spans 0 to 9.
    EXPECT_EQ((std::array{sb->bboxLeft, sb->bboxTop, sb->bboxRight, sb->bboxBottom}), (std::array{0, 0, 9, 9}));
    EXPECT_TRUE(sb->smooth);
    EXPECT_EQ(sc->frameCount, 0);
    // With no frames there is no texture to wrap to, so the result is -1.
    EXPECT_EQ(sc->GetTexture(0), -1);
    EXPECT_STREQ(Sprite_GetName(2), "spr_b");
    EXPECT_STREQ(Sprite_GetName(-1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(4), "<undefined>");

    // Frames wrap: -1 is the last of four, 9 is frame 1.
    const struct {
        int32_t frame;
        size_t expected;
    } frames[] = {{0, 0}, {3, 3}, {-1, 3}, {9, 1}, {-6, 2}};
    for (const auto& f : frames)
        EXPECT_EQ(TexturePage_FromHandle(sa->GetTexture(f.frame)), sa->pageEntries[f.expected]) << f.frame;

    // Data-file sprites keep their entries through the graphics start.
    Sprite_InitTextures();
    EXPECT_FALSE(sa->entriesOwned);
    EXPECT_TRUE(sa->textures.empty());
}

TEST_F(SpriteTest, ObjectModelDecidesWhereTheFrameCountIs)
{
    // A record with the extended layout and kind 0 takes its frame count
    // from the body only with the newer object model; without it the
    // record has no frames and its first body word is the mask count.
    auto desc = datafile::DataFileDesc{};
    auto s = Sprite("spr_x", 4, 4, 2);
    s.writeMasks = false;
    desc.sprites = {s};
    auto bytes = datafile::DataFile_Build(desc);
    // Slot 0 of SPRT holds the record's file offset.
    const uint32_t record = U32(bytes, FindChunk(bytes, "SPRT").payload + 4);
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    EXPECT_EQ(Sprite_Get(0)->frameCount, 2);

    Fresh();
    const uint32_t gen8 = FindChunk(bytes, "GEN8").payload;
    // With the header word at +44 set to 1 and the two changes below, the same file loads with no
    // frames.
    PutU32(bytes, gen8 + 44, 1);
    PutU32(bytes, record + 68, 0);  // the old layout's body: mask count 0
    const uint32_t page = U32(bytes, FindChunk(bytes, "TXTR").payload + 4);
    // The older layout reads the page's image offset at +4, so the offset at +8 is copied there.
    PutU32(bytes, page + 4, U32(bytes, page + 8));  // the old page record: image at +4
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    EXPECT_EQ(Sprite_Get(0)->frameCount, 0);
    // The speed is not read either, so it stays at the constructor's 30.
    EXPECT_EQ(Sprite_Get(0)->playbackSpeed, 30.0f);
}

TEST_F(SpriteTest, BoxModesAndSetters)
{
    CSprite s;
    s.width = 8;
    s.height = 6;
    s.frameCount = 1;
    s.xOrigin = 4;
    s.yOrigin = 3;
    s.bitmaps.push_back(std::make_unique<CBitmap32>(8, 6, 0u));
    uint32_t* px = s.bitmaps[0]->Pixels();
    std::memset(px, 0, 8 * 6 * 4);
    // The pixel at (3, 2) is fully opaque and the one at (5, 4) has alpha 1. Both count toward the
    // automatic box.
    px[2 * 8 + 3] = 0xFF000000;
    px[4 * 8 + 5] = 0x01000000;
    // This is ignored, because the mode is not yet manual.
    s.SetBoundingBox(1, 1, 1, 1);
    EXPECT_EQ(s.bboxRight, 0) << "only a manual box can be set";
    s.SetBoundingBoxMode(SpriteBBox_FullImage);
    EXPECT_EQ((std::array{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}), (std::array{0, 0, 7, 5}));
    // With the origin at (4, 3) in an 8 x 6 frame, the farthest corner is 4 and 3 away, and
    // sqrt(25) is 5.
    EXPECT_EQ(s.cullRadius, 5);
    s.SetBoundingBoxMode(SpriteBBox_Automatic);
    EXPECT_EQ((std::array{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}), (std::array{3, 2, 5, 4}));
    // An unknown mode falls back to automatic.
    s.SetBoundingBoxMode(7);
    EXPECT_EQ(s.bboxMode, SpriteBBox_Automatic);
    s.SetBoundingBoxMode(SpriteBBox_Manual);
    s.SetBoundingBox(1, 2, 3, 4);
    EXPECT_EQ((std::array{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}), (std::array{1, 2, 3, 4}));
    // Fully transparent frames: the empty box is the frame less one.
    std::memset(px, 0, 8 * 6 * 4);
    s.SetBoundingBoxMode(SpriteBBox_Automatic);
    // With no pixel found, left and top stay at width - 1 and height - 1, while right and bottom
    // stay at 0.
    EXPECT_EQ((std::array{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}), (std::array{7, 5, 0, 0}));
    // An origin far outside the frame keeps the radius at its largest.
    s.xOrigin = INT32_MIN;
    s.ComputeCullRadius();
    EXPECT_EQ(s.cullRadius, INT32_MAX);
    // 7.5 wraps by 3 to 1.5 and -1 wraps by 4 to 3. A length of 0 leaves the time unchanged.
    EXPECT_EQ(Sprite_WrapTime(7.5f, 3.0f), 1.5f);
    EXPECT_EQ(Sprite_WrapTime(-1.0f, 4.0f), 3.0f);
    EXPECT_EQ(Sprite_WrapTime(5.0f, 0.0f), 5.0f);
}

TEST(SpriteBox, FullAndEmptyBoxesFallThroughToTheLaterSteps)
{
    // One opaque pixel at (3, 2) and a faint one at (5, 4) in an 8 x 6 frame.
    struct {
        bool transparent;
        int32_t mode;
        int32_t frames;
        std::array<int32_t, 4> box;
    } const cases[] = {
        {false, SpriteBBox_Automatic, 1, {3, 2, 5, 4}},  // the full box is replaced by the opaque one
        {false, SpriteBBox_FullImage, 1, {0, 0, 7, 5}},
        {true, SpriteBBox_FullImage, 0, {0, 0, 0, 0}},  // no frames: the empty box wins
        {true, SpriteBBox_Automatic, 1, {3, 2, 5, 4}},
    };
    for (const auto& c : cases) {
        CSprite s;
        s.width = 8;
        s.height = 6;
        s.transparent = c.transparent;
        s.bboxMode = c.mode;
        s.frameCount = c.frames;
        s.bitmaps.push_back(std::make_unique<CBitmap32>(8, 6, 0u));
        uint32_t* px = s.bitmaps[0]->Pixels();
        std::memset(px, 0, 8 * 6 * 4);
        px[2 * 8 + 3] = 0xFF000000;
        px[4 * 8 + 5] = 0x01000000;
        // This runs with the mode and frame count set directly, not through SetBoundingBoxMode, so
        // no other step recomputes the box first.
        s.ComputeBoundingBox();
        EXPECT_EQ((std::array{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}), c.box)
            << c.transparent << " " << c.mode << " " << c.frames;
    }
}

TEST_F(SpriteTest, RunTimeFramesGetTexturesAndOwnedEntries)
{
    // All slots are freed first, so the ids compared after the rebuild start from a known table.
    Texture_FreeAll();
    auto s = std::make_unique<CSprite>();
    s->width = 5;
    s->height = 3;
    s->frameCount = 2;
    s->bitmaps.push_back(std::make_unique<CBitmap32>(5, 3, 0u));
    s->bitmaps.push_back(std::make_unique<CBitmap32>(5, 3, 0u));
    s->CreateTextures();
    ASSERT_EQ(s->textures.size(), 2u);
    const std::vector<int32_t> first = s->textures;
    for (int32_t id : first) {
        EXPECT_TRUE(Texture_Exists(id)) << id;
        EXPECT_EQ(Texture_GetEntry(id)->width, 5) << id;
    }
    EXPECT_NE(first[0], first[1]);
    // One owned entry is made per texture. Its source, target and bounding sizes all equal the 5 x
    // 3 frame, and its corners are 0.
    s->CreatePageEntries();
    ASSERT_EQ(s->pageEntries.size(), 2u);
    EXPECT_TRUE(s->entriesOwned);
    const TexturePageEntry& e = *s->pageEntries[1];
    EXPECT_EQ((std::array<int, 11>{e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY,
                                   e.targetWidth, e.targetHeight, e.boundingWidth, e.boundingHeight,
                                   e.texturePage}),
              (std::array<int, 11>{0, 0, 5, 3, 0, 0, 5, 3, 5, 3, int16_t(uint16_t(uint32_t(first[1]) & 0xFFFF))}))
        << "the page field holds the low 16 bits of the texture id";
    // GetBitmap hands back a new bitmap that the caller deletes.
    TBitmap* copy = s->GetBitmap(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 5);
    delete copy;
    // Frames out of range are not wrapped here; they give null.
    EXPECT_EQ(s->GetBitmap(2), nullptr);
    EXPECT_EQ(s->GetBitmap(-1), nullptr);
    const SpriteRect opaque = s->GetFrameBounds(0);  // through the owned entry
    EXPECT_EQ((std::array{opaque.left, opaque.top, opaque.right, opaque.bottom}), (std::array{0, 0, 5, 3}));
    const int32_t handle = s->GetTexture(1);
    EXPECT_EQ(TexturePage_FromHandle(handle), s->pageEntries[1]);
    // Rebuilding frees the old textures first; clearing frees them and the
    // entries, whose handles then name nothing.
    // The old slots are free again before the new textures take slots, so
    // the new ones land in them.
    s->CreateTextures();
    EXPECT_EQ(s->textures, first);
    // Clear also resets the width to 1 and drops ownership of the entries.
    s->Clear();
    for (int32_t id : first)
        EXPECT_FALSE(Texture_Exists(id)) << id;
    EXPECT_EQ(TexturePage_FromHandle(handle), nullptr);
    EXPECT_EQ(s->width, 1);
    EXPECT_FALSE(s->entriesOwned);
}

TEST_F(SpriteTest, SkeletonRecordsThatDoNotLoadAreReported)
{
    TErrStreamConsole output;
    // The console is put back before any ASSERT, so a failing load does not leave it redirected.
    tagIConsole* saved = OutputConsole;
    OutputConsole = &output;
    // Reports append to this buffer, so it is emptied before the load and again at the end.
    Skeleton_ErrorBuffer[0] = 0;
    datafile::DataFileDesc desc;
    desc.sprites = {Sprite("spr_spine", 16, 16, 1), Sprite("spr_spine2", 16, 16, 1)};
    auto bytes = datafile::DataFile_Build(desc);
    const uint32_t sprt = FindChunk(bytes, "SPRT").payload;
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t record = U32(bytes, sprt + 4 + 4 * i);
        // Record offset 64 holds the sprite kind and offset 76 the skeleton body's version.
        PutU32(bytes, record + 64, SpriteKind_Skeleton);
        PutU32(bytes, record + 76, 2);  // body version 2: no skeleton layer to make it
    }
    const bool loaded = Load(bytes);
    OutputConsole = saved;
    ASSERT_TRUE(loaded) << Wad_LoadError();
    EXPECT_EQ(Sprite_Get(0)->kind, SpriteKind_Skeleton);
    EXPECT_EQ(Sprite_Get(0)->frameCount, SPRITE_SKELETON_FRAMES);
    EXPECT_EQ(Sprite_Get(0)->GetTexture(0), -1);
    // Each failing record prints its message between two pairs of 77-character bars. The second
    // message carries the first's text after its own, because the buffer keeps everything reported
    // so far.
    const std::string bar(77, '!');
    const std::string first = "Spine Error Detected: spr_spine - \n";
    const std::string second = "Spine Error Detected: spr_spine2 - " + first + "\n";
    EXPECT_EQ(output.Text(), bar + "\n" + bar + "\n" + first + bar + "\n" + bar + "\n" + bar + "\n" + bar + "\n" +
                                 second + bar + "\n" + bar + "\n");
    Skeleton_ErrorBuffer[0] = 0;
}

TEST_F(SpriteTest, InstalledServicesAnswerFromTheTable)
{
    datafile::DataFileDesc desc;
    auto a = Sprite("spr_a", 3, 2, 2);
    // The only solid pixel is (0, 0). With the origin at x = 1, that pixel is one column left of
    // where the sprite is placed.
    a.masks = {{"#..", "..."}};
    a.originX = 1;
    a.collisionKind = 2;
    desc.sprites = {a};
    ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
    EXPECT_EQ(Sprite_GetFrameCount(0), 2);
    // An index outside the table gives -1, not a wrapped sprite.
    EXPECT_EQ(Sprite_GetFrameCount(1), -1);
    EXPECT_FALSE(Sprite_IsSkeleton(0));
    CollisionSpriteInfo info;
    ASSERT_TRUE(Sprite_GetCollisionInfo(0, &info));
    EXPECT_EQ((std::array{info.frameCount, info.bboxLeft, info.bboxRight, info.originX}), (std::array{2, 0, 0, 1}));
    EXPECT_TRUE(info.rotatedBox);
    EXPECT_FALSE(Sprite_GetCollisionInfo(5, &info));
    // The only solid pixel sits one column left of the origin.
    const CollisionPlacement at = {0, {9, 10, 11, 11}, 10, 10, 1, 1, 0};
    const int32_t hit[4] = {9, 10, 9, 10};
    const int32_t miss[4] = {10, 10, 11, 11};
    // The rectangle (9, 10) to (9, 10) covers exactly the solid pixel.
    EXPECT_TRUE(Sprite_CollisionShape(0, at, COLLISION_SHAPE_POINT, hit));
    EXPECT_TRUE(Sprite_CollisionShape(0, at, COLLISION_SHAPE_RECTANGLE, hit));
    // This rectangle starts one column right of the solid pixel, so it misses.
    EXPECT_FALSE(Sprite_CollisionShape(0, at, COLLISION_SHAPE_RECTANGLE, miss));
    EXPECT_TRUE(Sprite_PreciseCollision(0, at, 0, at));
    // Sprite 3 does not exist, so no collision is reported.
    EXPECT_FALSE(Sprite_PreciseCollision(3, at, 0, at));
}

TEST_F(SpriteTest, TheSkeletonErrorTextStaysWithinItsBuffer)
{
    TErrStreamConsole output;
    tagIConsole* saved = OutputConsole;
    OutputConsole = &output;
    Skeleton_ErrorBuffer[0] = 0;
    // Each report repeats the text before it; forty of them would need far
    // more than the buffer holds.
    datafile::DataFileDesc desc;
    // Forty failing records are made, enough to overrun the error buffer if it were not bounded.
    for (int i = 0; i < 40; ++i)
        desc.sprites.push_back(Sprite(("spr_spine_" + std::to_string(i)).c_str(), 16, 16, 1));
    auto bytes = datafile::DataFile_Build(desc);
    const uint32_t sprt = FindChunk(bytes, "SPRT").payload;
    for (uint32_t i = 0; i < 40; ++i) {
        const uint32_t record = U32(bytes, sprt + 4 + 4 * i);
        PutU32(bytes, record + 64, SpriteKind_Skeleton);
        PutU32(bytes, record + 76, 3);  // a body version no skeleton layer reads
    }
    const bool loaded = Load(bytes);
    OutputConsole = saved;
    ASSERT_TRUE(loaded) << Wad_LoadError();
    // The text fills the buffer to its last byte, which is kept for the terminator.
    EXPECT_EQ(strlen(Skeleton_ErrorBuffer), SKELETON_ERROR_SIZE - 1);
    // The newest report, for sprite 39, comes first, with the earlier text after it.
    EXPECT_EQ(std::string(Skeleton_ErrorBuffer).rfind("Spine Error Detected: spr_spine_39 - Spine", 0), 0u);
    Skeleton_ErrorBuffer[0] = 0;
}
