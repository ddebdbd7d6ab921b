// Collision masks: packed masks expanded bit for bit, which mask a frame
// uses, masks built at run time by kind, and the pixel tests against
// sprites, points, rectangles, ellipses and lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runner/data/CollisionMask.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/Bitmap32.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;

namespace {

// Height is the number of rows and width the length of the first row of the first mask, so masks
// and masks[0] must not be empty. The frame count is set on its own, so a sprite can hold fewer
// masks than frames, as spr_shared does with one mask for three frames.
datafile::SpriteDesc Masked(const char* name, std::vector<std::vector<std::string>> masks, uint32_t frames,
                            int32_t originX = 0, int32_t originY = 0)
{
    datafile::SpriteDesc s;
    s.name = name;
    s.height = int32_t(masks[0].size());
    s.width = int32_t(masks[0][0].size());
    s.frameCount = frames;
    s.originX = originX;
    s.originY = originY;
    s.masks = std::move(masks);
    return s;
}

// The mask as rows of '#' and '.'.
std::vector<std::string> Rows(const CSprite& s, const SpriteMask* mask)
{
    // The mask is read row-major as pixels[y * width + x], using the sprite's width and height.
    // at() throws if the mask holds fewer than width * height pixels.
    std::vector<std::string> rows;
    for (int32_t y = 0; y < s.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < s.width; ++x)
            row += mask->pixels.at(size_t(y * s.width + x)) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// A run-time sprite whose frames are drawn from rows: '#' opaque, '+'
// alpha 0x40, '.' transparent.
std::unique_ptr<CSprite> RunTime(const std::vector<std::vector<std::string>>& frames)
{
    // Every frame takes the size of the first frame's rows. Each frame gets a zeroed CBitmap32, so
    // '.' stays 0. The top byte of each colour is the alpha that the collision code reads: 0xFF
    // for '#' and 0x40 for '+'.
    auto s = std::make_unique<CSprite>();
    s->height = int32_t(frames[0].size());
    s->width = int32_t(frames[0][0].size());
    s->frameCount = int32_t(frames.size());
    for (const auto& rows : frames) {
        auto bitmap = std::make_unique<CBitmap32>(s->width, s->height, 0u);
        for (int32_t y = 0; y < s->height; ++y)
            for (int32_t x = 0; x < s->width; ++x) {
                const char c = rows[size_t(y)][size_t(x)];
                bitmap->Pixels()[y * s->width + x] = c == '#' ? 0xFF102030u : c == '+' ? 0x40102030u : 0u;
            }
        s->bitmaps.push_back(std::move(bitmap));
    }
    return s;
}

// The fixture builds a data file that holds only the given sprites, in the given order, and loads
// it.
class CollisionMaskTest : public LoaderTest {
protected:
    // Loads the sprites; sprite i is then Sprite_Get(i).
    void LoadSprites(std::vector<datafile::SpriteDesc> sprites)
    {
        datafile::DataFileDesc desc;
        for (auto& s : sprites)
            desc.sprites.push_back(std::move(s));
        // An ASSERT inside a void helper returns only from the helper. A failed load is reported,
        // but the calling test still goes on.
        ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
    }
};

// The box is wide enough that the bounding-box checks inside the collision calls never decide the
// result, so only the masks are tested.
const SpriteRect kEverywhere = {-1000, -1000, 1000, 1000};

}  // namespace

TEST(CollisionMaskPacking, RowsArePaddedToWholeBytesMostSignificantBitFirst)
{
    // A 10-pixel row needs 10 bits, which rounds up to 2 bytes, so 3 rows take 6 bytes. A width of
    // 0 takes no bytes whatever the height.
    EXPECT_EQ(CollisionMask_PackedSize(10, 3), 6u) << "2 bytes a row";
    EXPECT_EQ(CollisionMask_PackedSize(8, 2), 2u);
    EXPECT_EQ(CollisionMask_PackedSize(0, 5), 0u);
    // Row 0 is 0x80 0x40, which sets bits 0 and 9. Row 2 is 0x01 0x00, which sets only bit 7. The
    // six bits left over in each row's second byte are padding and are not read.
    const uint8_t packed[] = {0x80, 0x40, 0xFF, 0xC0, 0x01, 0x00};
    uint8_t out[30];
    CollisionMask_Unpack(packed, 10, 3, out);
    const uint8_t expected[30] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1,  // 1000 0000 01..
                                  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 1111 1111 11..
                                  0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(memcmp(out, expected, sizeof out), 0);
}

TEST_F(CollisionMaskTest, PackedMasksExpandBitForBitAndFramesPickTheirMask)
{
    // spr_wide has 10-pixel rows, so each row has padding bits and each mask is 6 bytes. This
    // checks that the second mask is found after the padded size and not after 30 bits.
    LoadSprites({Masked("spr_pair", {{"#.#", ".##"}, {".#.", "###"}}, 2),
                 Masked("spr_wide", {{"#........#", "..........", ".........#"},
                                     {"..........", "##########", "#........."}},
                        2),
                 Masked("spr_shared", {{"##", ".#"}}, 3)});
    CSprite* pair = Sprite_Get(0);
    CSprite* wide = Sprite_Get(1);
    CSprite* shared = Sprite_Get(2);
    // Masks from a data file are expanded only on request, so they are expanded before any mask is
    // read.
    for (CSprite* s : {pair, wide, shared})
        s->ExpandMasks();
    EXPECT_EQ(Rows(*pair, pair->MaskForFrame(0)), (std::vector<std::string>{"#.#", ".##"}));
    EXPECT_EQ(Rows(*pair, pair->MaskForFrame(1)), (std::vector<std::string>{".#.", "###"}));
    // With two frames, frame -1 gives the same mask as frame 1 and frame 4 the same as frame 0,
    // which agrees with the index wrapping modulo the frame count.
    EXPECT_EQ(pair->MaskForFrame(-1), pair->MaskForFrame(1));
    EXPECT_EQ(pair->MaskForFrame(4), pair->MaskForFrame(0));
    // The second 10 x 3 mask starts 6 bytes after the first.
    EXPECT_EQ(Rows(*wide, wide->MaskForFrame(1)), (std::vector<std::string>{"..........", "##########", "#........."}));
    EXPECT_TRUE(pair->separateMasks);
    EXPECT_FALSE(shared->separateMasks) << "one mask for three frames";
    for (int32_t frame = 0; frame < 3; ++frame)
        EXPECT_EQ(shared->MaskForFrame(frame), &shared->masks[0]);

    // Dropping the expanded masks of a data-file sprite only makes the next
    // test expand them again.
    pair->SetCollisionMask(true, 1, 0, 0, 0, 0, 1, 0);
    EXPECT_FALSE(pair->masksBuilt);
    // Frame 1's mask is ".#." over "###", so pixel (0, 0) is empty. A false result shows that the
    // packed frame-1 mask was expanded again and not replaced.
    EXPECT_FALSE(pair->CollisionPoint(1, kEverywhere, 0, 0, 1, 1, 0, 0, 0));
    EXPECT_TRUE(pair->masksBuilt);
}

TEST_F(CollisionMaskTest, SpritesCollideOnlyWhereBothMasksAreSolid)
{
    // A: column 0 solid, column 1 solid in row 0, column 2 empty. B: one
    // solid column. The boxes meet in B's column.
    LoadSprites({Masked("spr_a", {{"##.", "#.."}}, 1), Masked("spr_b", {{"#", "#"}}, 1),
                 Masked("spr_bar", {{"###"}}, 1), Masked("spr_dot", {{"#"}}, 1)});
    CSprite* a = Sprite_Get(0);
    CSprite* b = Sprite_Get(1);
    const struct {
        const char* what;
        int32_t ax;
        float axscale;
        int32_t bx;
        bool expected;
    } cases[] = {
        {"column 0", 10, 1, 10, true},
        {"column 1, row 0", 10, 1, 11, true},
        {"empty column 2", 10, 1, 12, false},
        {"outside", 10, 1, 13, false},
        // Mirrored about the left edge of column 13: 12 reads column 0,
        // 11 column 1, 10 the empty column 2.
        {"mirrored column 0", 13, -1, 12, true},
        {"mirrored column 1", 13, -1, 11, true},
        {"mirrored column 2", 13, -1, 10, false},
        {"mirrored past the origin", 13, -1, 13, false},
        {"doubled: column 0 twice", 10, 2, 11, true},
        {"doubled: column 1 twice", 10, 2, 13, true},
        {"doubled: column 2", 10, 2, 14, false},
    };
    for (const auto& c : cases) {
        // Box A runs from ax to ax + 3 * xscale, ordered so that left <= right. For ax 13 and
        // xscale -1 this gives columns 10 to 13. B covers the single column bx.
        const SpriteRect boxA = {std::min(c.ax, c.ax + int32_t(3 * c.axscale)), 10,
                                 std::max(c.ax, c.ax + int32_t(3 * c.axscale)), 11};
        const SpriteRect boxB = {c.bx, 10, c.bx, 11};
        EXPECT_EQ(a->PreciseCollision(0, boxA, c.ax, 10, c.axscale, 1, 0, b, 0, boxB, c.bx, 10, 1, 1, 0), c.expected)
            << c.what;
    }
    // Flipped upside down about the top edge of row 12: row 11 reads row 0
    // (solid in column 1), row 10 reads row 1 (empty in column 1).
    const SpriteRect flipped = {10, 10, 12, 11};
    // A lies at y 12 with yscale -1. B at (11, 11) reads row 0, column 1 of A, which is solid. B
    // at (11, 10) reads row 1, column 1, which is empty.
    EXPECT_TRUE(a->PreciseCollision(0, flipped, 10, 12, 1, -1, 0, b, 0, {11, 11, 11, 11}, 11, 10, 1, 1, 0));
    EXPECT_FALSE(a->PreciseCollision(0, flipped, 10, 12, 1, -1, 0, b, 0, {11, 10, 11, 10}, 11, 10, 1, 1, 0));
    EXPECT_FALSE(a->PreciseCollision(0, kEverywhere, 10, 10, 0, 1, 0, b, 0, kEverywhere, 10, 10, 1, 1, 0))
        << "a zero scale collides with nothing";
    // A null second sprite gives no collision, even though both boxes cover everything.
    EXPECT_FALSE(a->PreciseCollision(0, kEverywhere, 10, 10, 1, 1, 0, nullptr, 0, kEverywhere, 10, 10, 1, 1, 0));

    // A bar of three turned a quarter counter-clockwise stands upwards from
    // its origin at (10, 10): rows 10, 9 and 8 of column 10.
    CSprite* bar = Sprite_Get(2);
    CSprite* dot = Sprite_Get(3);
    const struct {
        int32_t dx, dy;
        bool expected;
    } turned[] = {{10, 9, true}, {10, 8, true}, {10, 10, true}, {11, 9, false}, {10, 11, false}, {10, 7, false}};
    for (const auto& t : turned) {
        const SpriteRect dotBox = {t.dx, t.dy, t.dx, t.dy};
        EXPECT_EQ(bar->PreciseCollision(0, kEverywhere, 10, 10, 1, 1, 90, dot, 0, dotBox, t.dx, t.dy, 1, 1, 0),
                  t.expected)
            << t.dx << ", " << t.dy;
    }
}

TEST_F(CollisionMaskTest, ShapeTestsReadTheMaskWhereTheirRulesPlaceEachPixel)
{
    // spr_a1 has the same mask as spr_a but its origin is at (2, 0). The instance's position
    // therefore reads column 2 of the mask.
    LoadSprites({Masked("spr_a", {{"##.", "#.."}}, 1), Masked("spr_a1", {{"##.", "#.."}}, 1, 2, 0),
                 Masked("spr_right", {{".#", ".#", ".#"}}, 1)});
    CSprite* a = Sprite_Get(0);
    CSprite* shifted = Sprite_Get(1);
    CSprite* right = Sprite_Get(2);
    const SpriteRect box = {9, 9, 13, 12};
    // The instance's own position reads the mask at its origin.
    EXPECT_TRUE(a->CollisionPoint(0, box, 10, 10, 1, 1, 0, 10.0f, 10.0f));
    EXPECT_FALSE(shifted->CollisionPoint(0, box, 10, 10, 1, 1, 0, 10.0f, 10.0f)) << "origin column 2 is empty";
    // 11.4 is one column right of the origin, so it reads row 0, column 1, which is solid.
    EXPECT_TRUE(a->CollisionPoint(0, box, 10, 10, 1, 1, 0, 11.4f, 10.0f));
    // (11, 11) reads row 1, column 1, which is empty.
    EXPECT_FALSE(a->CollisionPoint(0, box, 10, 10, 1, 1, 0, 11.0f, 11.0f));
    EXPECT_FALSE(a->CollisionPoint(0, box, 10, 10, 1, 1, 0, 9.4f, 10.0f)) << "left of the frame";

    const struct {
        const char* what;
        SpriteRect rectangle;
        bool expected;
    } rectangles[] = {
        {"column 9 reads column 0 (-0.5 truncates to 0)", {9, 10, 9, 10}, true},
        {"column 1, row 0", {11, 10, 11, 10}, true},
        {"column 2", {12, 10, 12, 11}, false},
        {"row 1 right of column 0", {11, 11, 12, 11}, false},
        {"outside the box", {20, 10, 30, 11}, false},
    };
    // Each rectangle is tested against spr_a at (10, 10). Its columns 10 to 12 read mask columns 0
    // to 2, and its rows 10 and 11 read mask rows 0 and 1.
    for (const auto& r : rectangles)
        EXPECT_EQ(a->CollisionRectangle(0, box, 10, 10, 1, 1, 0, r.rectangle), r.expected) << r.what;

    // Lines along a row or a column are one-pixel rectangles.
    EXPECT_TRUE(a->CollisionLine(0, box, 10, 10, 1, 1, 0, 9, 11, 12, 11));
    EXPECT_FALSE(a->CollisionLine(0, box, 10, 10, 1, 1, 0, 11, 11, 12, 11));
    EXPECT_TRUE(a->CollisionLine(0, box, 10, 10, 1, 1, 0, 10, 9, 12, 11)) << "diagonal through (11, 10)";
    EXPECT_FALSE(a->CollisionLine(0, box, 10, 10, 1, 1, 0, 11, 11, 13, 12)) << "diagonal past the solid pixels";

    // An ellipse two columns wide has radius 0 across: its centre column is
    // tested (0 / 0 is not a number), the other is skipped (an infinite
    // term).
    const SpriteRect thin = {10, 10, 11, 12};
    // The ellipse and the rectangle cover the same box. The rectangle sees the solid column 1 of
    // spr_right, but the ellipse does not, because of the radius-0 rule in the comment above.
    EXPECT_FALSE(right->CollisionEllipse(0, box, 10, 10, 1, 1, 0, thin));
    EXPECT_TRUE(right->CollisionRectangle(0, box, 10, 10, 1, 1, 0, thin));
    EXPECT_TRUE(a->CollisionEllipse(0, box, 10, 10, 1, 1, 0, {9, 9, 11, 11})) << "centre (10, 10)";
    EXPECT_FALSE(a->CollisionEllipse(0, box, 10, 10, 1, 1, 0, {11, 10, 13, 12}))
        << "only (12, 11) and its neighbours in the ellipse, all empty";
}

TEST_F(CollisionMaskTest, SpritesWithoutMasksLeaveTheDecisionToTheBoxes)
{
    auto s = Masked("spr_plain", {{"..", ".."}}, 1);
    s.writeMasks = false;
    LoadSprites({s});
    CSprite* plain = Sprite_Get(0);
    const SpriteRect nothing = {100, 100, 101, 101};
    // With no masks, every shape test returns true, even though each shape lies far from the
    // sprite's box.
    EXPECT_TRUE(plain->CollisionPoint(0, nothing, 0, 0, 1, 1, 0, 50, 50));
    EXPECT_TRUE(plain->CollisionRectangle(0, nothing, 0, 0, 1, 1, 0, nothing));
    EXPECT_TRUE(plain->CollisionEllipse(0, nothing, 0, 0, 1, 1, 0, nothing));
    EXPECT_TRUE(plain->CollisionLine(0, nothing, 0, 0, 1, 1, 0, 0, 0, 5, 7));
    // Against a sprite, every pixel inside its frame counts.
    const SpriteRect box = {0, 0, 1, 1};
    // Without masks, two frames collide exactly when they overlap. Frames placed at (0, 0) and (1,
    // 1) overlap; a frame at (5, 5) does not reach the 2 x 2 frame at (0, 0).
    EXPECT_TRUE(plain->PreciseCollision(0, box, 0, 0, 1, 1, 0, plain, 0, box, 1, 1, 1, 1, 0));
    EXPECT_FALSE(plain->PreciseCollision(0, box, 0, 0, 1, 1, 0, plain, 0, {5, 5, 6, 6}, 5, 5, 1, 1, 0));
}

TEST(CollisionMaskRunTime, MasksFromAlphaFollowPreciseAndTransparent)
{
    // Both '#' and '+' are set in the mask built from alpha, and '.' is not, so any alpha above
    // zero counts here.
    auto s = RunTime({{"#+.", "..#"}});
    s->BuildMasks();
    ASSERT_TRUE(s->masksBuilt);
    EXPECT_EQ(Rows(*s, s->MaskForFrame(0)), (std::vector<std::string>{"##.", "..#"}));
    s->transparent = false;
    s->BuildMasks();
    EXPECT_FALSE(s->masksBuilt) << "a sprite that is not transparent has no masks";
    // Without masks, the point test accepts a point that lies outside the frame.
    EXPECT_TRUE(s->CollisionPoint(0, kEverywhere, 0, 0, 1, 1, 0, 99, 99));
    s->transparent = true;
    s->SetPrecise(false);
    EXPECT_FALSE(s->masksBuilt);
    // Turning precise back on rebuilds the masks at once, without a further BuildMasks call.
    s->SetPrecise(true);
    EXPECT_TRUE(s->masksBuilt);
}

TEST(CollisionMaskRunTime, MaskKindsFillTheBoxTheModeChooses)
{
    // Every case starts from a fully opaque 5 x 5 frame, so each mask shows only the shape that
    // the kind draws inside the box.
    const std::vector<std::string> opaque(5, "#####");
    const struct {
        const char* what;
        int32_t mode;
        SpriteRect rectangle;
        int32_t kind;
        std::vector<std::string> expected;
        SpriteRect box;
    } cases[] = {
        {"ellipse", 1, {}, 2, {".###.", "#####", "#####", "#####", ".###."}, {0, 0, 4, 4}},
        {"diamond", 1, {}, 3, {"..#..", ".###.", "#####", ".###.", "..#.."}, {0, 0, 4, 4}},
        {"clamped rectangle", 2, {-3, 1, 99, 2}, 1, {".....", "#####", "#####", ".....", "....."}, {0, 1, 4, 2}},
        {"unknown kind", 1, {}, 9, std::vector<std::string>(5, "....."), {0, 0, 4, 4}},
    };
    // Mode 1 uses the whole frame, {0, 0, 4, 4}. Mode 2 uses the given rectangle clamped to the
    // frame: left -3 becomes 0 and right 99 becomes 4. Kind 9 leaves the mask empty but still sets
    // the box.
    for (const auto& c : cases) {
        auto s = RunTime({opaque});
        s->SetCollisionMask(true, c.mode, c.rectangle.left, c.rectangle.top, c.rectangle.right, c.rectangle.bottom,
                            c.kind, 0);
        EXPECT_EQ(Rows(*s, s->MaskForFrame(0)), c.expected) << c.what;
        EXPECT_EQ((std::array{s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom}),
                  (std::array{c.box.left, c.box.top, c.box.right, c.box.bottom}))
            << c.what;
    }

    // An unknown mode keeps the sprite's box, which may reach past the
    // frame: only its part inside the frame is filled.
    auto s = RunTime({opaque});
    // Mode 5 keeps this box. Inside the 5 x 5 frame it covers columns 0 to 4 and rows 3 to 4, so
    // only the last two rows are filled.
    s->bboxLeft = -40;
    s->bboxTop = 3;
    s->bboxRight = 90;
    s->bboxBottom = 70;
    s->SetCollisionMask(true, 5, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(Rows(*s, s->MaskForFrame(0)), (std::vector<std::string>{".....", ".....", ".....", "#####", "#####"}));
}

TEST(CollisionMaskRunTime, AutomaticModeUsesTheToleranceAndSharedMasksAddFrameZero)
{
    // Frame 0 is opaque at (0, 0) and frame 2 at (4, 1). Frame 1 holds only the '+' pixel, with
    // alpha 0x40.
    auto s = RunTime({{"#....", "....."}, {".....", ".+..."}, {".....", "....#"}});
    s->CreatePageEntries();
    // Tolerance 0x40: the '+' pixel (alpha 0x40) is not above it.
    s->SetCollisionMask(false, 0, 0, 0, 0, 0, 0, 0x40000000u);
    // Only pixels above the tolerance count toward the box. (0, 0) and (4, 1) give {0, 0, 4, 1},
    // and frame 1's '+' pixel adds nothing.
    EXPECT_EQ((std::array{s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom}), (std::array{0, 0, 4, 1}));
    EXPECT_EQ(Rows(*s, s->MaskForFrame(1)), (std::vector<std::string>{"#....", "....."}));
    EXPECT_EQ(Rows(*s, s->MaskForFrame(2)), (std::vector<std::string>{"#....", "....#"}))
        << "frame 2: its own pixels and frame 0's, not frame 1's";
    // The owned entries are trimmed to each frame's visible pixels.
    const TexturePageEntry& e = *s->pageEntries[1];
    EXPECT_EQ((std::array<int, 8>{e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY,
                                  e.targetWidth, e.targetHeight}),
              (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));

    // A frame with no visible pixels gives a zero box.
    auto empty = RunTime({{"...", "..."}});
    empty->CreatePageEntries();
    empty->SetCollisionMask(true, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ((std::array{empty->bboxLeft, empty->bboxTop, empty->bboxRight, empty->bboxBottom}),
              (std::array{0, 0, 0, 0}));
    // The target of a fully transparent frame is set to 1 x 1 at (0, 0).
    const TexturePageEntry& blank = *empty->pageEntries[0];
    EXPECT_EQ((std::array<int, 4>{blank.targetX, blank.targetY, blank.targetWidth, blank.targetHeight}),
              (std::array<int, 4>{0, 0, 1, 1}));
    EXPECT_EQ(blank.sourceWidth, 3) << "its source is left as it was";
}
