// The program's embedded image table: its layout as the texture reader takes
// it, particle shapes that look like their names, a debug font whose glyphs
// lie where its character table says, two decodable PNG images, and the
// font image reaching GL unchanged.
#include "TextureTestSupport.h"

#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/EmbeddedImageData.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/gl/GLTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kShapeSide = EmbeddedTable_ShapeSide;

// Reads a little-endian 32-bit word, the byte order of every count, size, offset and header field
// in the table.
uint32_t U32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// One entry of the table: data points at the image's first byte, and offset is that same place
// counted from the table start.
struct TableImage {
    const uint8_t* data;
    uint32_t size;
    uint32_t offset;
};

// The table begins with its image count, then one 8-byte size-and-offset record per image, so
// image 2's record lies at bytes 20..27.
TableImage ImageOf(int32_t index)
{
    const uint8_t* table = EmbeddedImages_Table(nullptr);
    const uint32_t size = U32(table + 4 + 8 * size_t(index)), offset = U32(table + 8 + 8 * size_t(index));
    return {table + offset, size, offset};
}

// The texel (R, G, B, A) at (x, y) of a 32-bit "RAW " image.
const uint8_t* Texel(const TableImage& image, int x, int y)
{
    // A RAW image has a 16-byte header whose second word is the width, then 4-byte texels row by
    // row. Texel (1, 2) of a 64-wide image is at 16 + (2 * 64 + 1) * 4 = 532.
    return image.data + 16 + (size_t(y) * U32(image.data + 4) + size_t(x)) * 4;
}

// Alpha is the fourth byte of a texel.
int ShapeAlpha(int shape, int x, int y) { return Texel(ImageOf(EmbeddedTable_FirstShape + shape), x, y)[3]; }

// Mean alpha of the pixels whose distance from the image centre rounds to d.
double MeanAlphaAt(int shape, int d)
{
    // The centre is taken as 31.5, between pixels 31 and 32. Pixels whose distance is within half
    // a pixel of d form a ring one pixel wide, and their alpha is averaged.
    double sum = 0;
    int count = 0;
    for (int y = 0; y < kShapeSide; ++y)
        for (int x = 0; x < kShapeSide; ++x)
            if (std::fabs(std::hypot(x - 31.5, y - 31.5) - d) < 0.5) {
                sum += ShapeAlpha(shape, x, y);
                ++count;
            }
    return sum / count;
}

// Returns true at the first texel in the rectangle with non-zero alpha.
bool FontRectHasInk(int u, int v, int width, int height)
{
    const TableImage font = ImageOf(EmbeddedTable_DebugFont);
    for (int y = v; y < v + height; ++y)
        for (int x = u; x < u + width; ++x)
            if (Texel(font, x, y)[3] != 0)
                return true;
    return false;
}

// Excludes the space, the one code in ' '..'~' whose glyph must be blank.
bool IsPrintable(int code) { return code > ' ' && code <= '~'; }

TEST(EmbeddedImageDataTest, TableHoldsItsEighteenImagesWholeAndApart)
{
    // Entries must be packed in order with no gaps. The first starts right after the 4 + 8 * count
    // header, each later one where the previous ended, and the last ends at the table size.
    uint32_t tableSize = 0;
    const uint8_t* table = EmbeddedImages_Table(&tableSize);
    ASSERT_EQ(U32(table), uint32_t(EmbeddedTable_ImageCount));
    uint64_t end = 4 + 8 * EmbeddedTable_ImageCount;
    for (int32_t i = 0; i < EmbeddedTable_ImageCount; ++i) {
        const TableImage image = ImageOf(i);
        EXPECT_EQ(image.offset, end) << "image " << i << " does not follow what comes before it";
        end = uint64_t(image.offset) + image.size;
        EXPECT_LE(end, tableSize) << i;
        // Images from EmbeddedTable_FirstPng on are checked only by their PNG signature; those
        // before it are RAW.
        if (i >= EmbeddedTable_FirstPng) {
            EXPECT_EQ(std::memcmp(image.data, "\x89PNG", 4), 0) << i;
            continue;
        }
        const uint32_t width = i == EmbeddedTable_DebugFont ? DebugFont_ImageWidth : kShapeSide;
        const uint32_t height = i == EmbeddedTable_DebugFont ? DebugFont_ImageHeight : kShapeSide;
        // RAW images must start on a 4-byte boundary.
        EXPECT_EQ(image.offset % 4, 0u) << i;
        EXPECT_EQ(std::memcmp(image.data, "RAW ", 4), 0) << i;
        EXPECT_EQ(U32(image.data + 4), width) << i;
        EXPECT_EQ(U32(image.data + 8), height) << i;
        // The fourth header word must not be 1, because the size check assumes 4 bytes per texel:
        // a 2 x 3 image would need 16 + 24 = 40 bytes.
        EXPECT_NE(U32(image.data + 12), 1u) << i << ": texels must be 32-bit";
        EXPECT_EQ(image.size, 16 + width * height * 4) << i;
    }
    EXPECT_EQ(end, tableSize);
    EXPECT_EQ(EmbeddedImages_Table(nullptr), table) << "the table is built once";
}

TEST(EmbeddedImageDataTest, ReaderMakesATextureOfEveryImageAndFreesThemWithoutTouchingTheTable)
{
    // Textures are made from the installed table.
    ASSERT_TRUE(EmbeddedImages_Install());
    uint32_t tableSize = 0;
    const uint8_t* table = EmbeddedImages_Table(&tableSize);
    // Contains covers exactly the table's bytes: the last byte is inside it, and one past the end
    // is not.
    EXPECT_TRUE(EmbeddedTextures_Contains(table));
    EXPECT_TRUE(EmbeddedTextures_Contains(table + tableSize - 1));
    EXPECT_FALSE(EmbeddedTextures_Contains(table + tableSize));
    for (int32_t i = 0; i < EmbeddedTable_ImageCount; ++i) {
        GraphicsTexture* texture = Graphics_CreateEmbeddedTexture(i);
        ASSERT_NE(texture, nullptr) << i;
        if (i == EmbeddedTable_DebugFont) {
            EXPECT_EQ(texture->width, DebugFont_ImageWidth);
            EXPECT_EQ(texture->height, DebugFont_ImageHeight);
        } else if (i < EmbeddedTable_FirstPng) {
            EXPECT_EQ(texture->width, kShapeSide) << i;
            EXPECT_EQ(texture->height, kShapeSide) << i;
        } else {
            EXPECT_GT(texture->width, 1) << i;
        }
        EXPECT_TRUE(Graphics_FreeTexture(texture)) << i;
    }
    // An index equal to the image count is out of range and yields no texture.
    EXPECT_EQ(Graphics_CreateEmbeddedTexture(EmbeddedTable_ImageCount), nullptr);
    EXPECT_EQ(std::memcmp(ImageOf(EmbeddedTable_DebugFont).data, "RAW ", 4), 0) << "freeing left the table alone";
}

TEST(EmbeddedImageDataTest, PlainImageIsOpaqueWhite)
{
    const TableImage plain = ImageOf(EmbeddedTable_Plain);
    for (int y = 0; y < kShapeSide; ++y)
        for (int x = 0; x < kShapeSide; ++x)
            ASSERT_EQ(U32(Texel(plain, x, y)), 0xFFFFFFFFu) << x << ", " << y;
}

// The AND of the three colour bytes is 0xFF only when each is 0xFF, so shapes may differ only in
// alpha. Each alpha plane must be non-empty and unlike every earlier one.
TEST(EmbeddedImageDataTest, ShapesAreWhiteAndEachHasAnAlphaOfItsOwn)
{
    std::vector<std::vector<uint8_t>> alphas;
    for (int shape = 0; shape < EmbeddedTable_ShapeCount; ++shape) {
        std::vector<uint8_t> alpha;
        for (int y = 0; y < kShapeSide; ++y)
            for (int x = 0; x < kShapeSide; ++x) {
                const uint8_t* texel = Texel(ImageOf(EmbeddedTable_FirstShape + shape), x, y);
                ASSERT_EQ(texel[0] & texel[1] & texel[2], 0xFF) << "shape " << shape << " at " << x << ", " << y;
                alpha.push_back(texel[3]);
            }
        EXPECT_GT(*std::max_element(alpha.begin(), alpha.end()), 0) << "shape " << shape << " is empty";
        for (size_t other = 0; other < alphas.size(); ++other)
            EXPECT_NE(alpha, alphas[other]) << "shapes " << other << " and " << shape << " are the same";
        alphas.push_back(std::move(alpha));
    }
}

// Each mean may differ from its row by up to 40, so the rows give a profile rather than exact
// values; brightest is an upper bound on the shape's alpha.
TEST(EmbeddedImageDataTest, ShapesFallOffFromTheCentreAsTheirNamesSay)
{
    // Mean alpha at distances 2, 8, 16, 24 and 28 from the centre, and the
    // brightest alpha.
    struct Row {
        int shape;
        double at[5];
        int brightest;
    };
    const Row rows[] = {
        {0, {35, 0, 0, 0, 0}, 255},        {1, {255, 255, 255, 255, 114}, 255},
        {2, {255, 255, 255, 255, 255}, 255}, {3, {255, 95, 39, 26, 3}, 255},
        {4, {175, 173, 62, 9, 0}, 222},     {5, {0, 0, 0, 80, 18}, 255},
        {6, {0, 0, 41, 195, 15}, 235},      {7, {232, 172, 102, 44, 18}, 247},
        {8, {255, 143, 43, 17, 10}, 255},   {9, {249, 95, 21, 2, 0}, 253},
        {10, {173, 197, 173, 124, 70}, 232}, {11, {31, 38, 29, 21, 15}, 92},
        {12, {203, 190, 143, 90, 51}, 214}, {13, {255, 255, 218, 61, 3}, 255},
    };
    const int distances[] = {2, 8, 16, 24, 28};
    // The row's five means line up with distances 2, 8, 16, 24 and 28 in that order.
    for (const Row& row : rows) {
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(MeanAlphaAt(row.shape, distances[i]), row.at[i], 40)
                << "shape " << row.shape << " at distance " << distances[i];
        int brightest = 0;
        for (int y = 0; y < kShapeSide; ++y)
            for (int x = 0; x < kShapeSide; ++x)
                brightest = std::max(brightest, ShapeAlpha(row.shape, x, y));
        EXPECT_LE(brightest, row.brightest) << "shape " << row.shape;
    }
}

TEST(EmbeddedImageDataTest, ShapePixelsAtTheirEdges)
{
    struct Row {
        int shape, x, y, alpha;
    };
    const Row rows[] = {
        {0, 32, 32, 255}, {0, 33, 32, 118}, {0, 31, 31, 45},  {0, 32, 30, 26}, {0, 34, 34, 0},  // pixel
        {1, 32, 32, 255}, {1, 0, 0, 0},     {1, 63, 32, 0},                                    // disk
        {2, 3, 3, 255},   {2, 60, 60, 255}, {2, 2, 30, 0},    {2, 30, 61, 0},                  // square
        {3, 10, 32, 255}, {3, 10, 20, 0},   {3, 3, 32, 0},                                     // line
        {5, 32, 32, 0},   {6, 32, 32, 0},   {13, 32, 32, 255}, {13, 0, 0, 0},                  // circle, ring, snow
    };
    // These alphas must match exactly, unlike the tolerant profile above.
    for (const Row& row : rows)
        EXPECT_EQ(ShapeAlpha(row.shape, row.x, row.y), row.alpha)
            << "shape " << row.shape << " at " << row.x << ", " << row.y;
}

// Codes below ' ' or above '~' must have zero advance and height. The others must fit in the
// image, hold ink unless they are the space, and overlap no earlier glyph.
TEST(EmbeddedImageDataTest, FontGlyphsLieWhereTheCharacterTableSays)
{
    struct Rect {
        int u, v, width, height;
    };
    std::vector<Rect> glyphs;
    for (int code = 0; code < 256; ++code) {
        const DebugFontGlyph glyph = DebugFont_GlyphOf(uint8_t(code));
        if (code < ' ' || code > '~') {
            EXPECT_EQ(glyph.advance | glyph.height, 0) << "code " << code << " has no glyph";
            continue;
        }
        ASSERT_GT(glyph.advance, 0) << code;
        ASSERT_LE(glyph.u + glyph.advance, DebugFont_ImageWidth) << code;
        ASSERT_LE(glyph.v + glyph.height, DebugFont_ImageHeight) << code;
        EXPECT_EQ(FontRectHasInk(glyph.u, glyph.v, glyph.advance, glyph.height), IsPrintable(code))
            << "code " << code;
        for (const Rect& other : glyphs)
            EXPECT_FALSE(glyph.u < other.u + other.width && other.u < glyph.u + glyph.advance &&
                         glyph.v < other.v + other.height && other.v < glyph.v + glyph.height)
                << "code " << code << " overlaps another glyph";
        glyphs.push_back({glyph.u, glyph.v, glyph.advance, glyph.height});
    }
    // No ink outside the glyphs: the table accounts for the whole image.
    const TableImage font = ImageOf(EmbeddedTable_DebugFont);
    for (int y = 0; y < DebugFont_ImageHeight; ++y)
        for (int x = 0; x < DebugFont_ImageWidth; ++x) {
            if (Texel(font, x, y)[3] == 0)
                continue;
            bool inGlyph = false;
            for (const Rect& r : glyphs)
                inGlyph = inGlyph || (x >= r.u && x < r.u + r.width && y >= r.v && y < r.v + r.height);
            ASSERT_TRUE(inGlyph) << "ink at " << x << ", " << y;
        }
}

TEST(EmbeddedImageDataTest, FontGlyphsCanBeToldApart)
{
    // Collects a glyph's alpha row by row; glyphs of different sizes give vectors of different
    // lengths and so differ at once.
    auto pixels = [](char code) {
        const DebugFontGlyph g = DebugFont_GlyphOf(uint8_t(code));
        std::vector<uint8_t> alpha;
        for (int y = g.v; y < g.v + g.height; ++y)
            for (int x = g.u; x < g.u + g.advance; ++x)
                alpha.push_back(Texel(ImageOf(EmbeddedTable_DebugFont), x, y)[3]);
        return alpha;
    };
    // Every pair of the 94 codes from '!' to '~' is compared, 4371 pairs in all.
    for (int a = '!'; a <= '~'; ++a)
        for (int b = a + 1; b <= '~'; ++b)
            EXPECT_NE(pixels(char(a)), pixels(char(b))) << char(a) << " and " << char(b) << " look the same";
}

TEST(EmbeddedImageDataTest, PngImagesDecode)
{
    for (int32_t i = EmbeddedTable_FirstPng; i < EmbeddedTable_ImageCount; ++i) {
        const TableImage image = ImageOf(i);
        int32_t width = 0, height = 0;
        // Each image must decode to a non-null result with positive size, and the decoded pixels
        // are freed before the next image.
        EXPECT_NE(Image_DecodePNG(image.data, image.size, &width, &height, false), nullptr) << i << Image_LastError();
        EXPECT_GT(width, 0) << i;
        EXPECT_GT(height, 0) << i;
        Image_FreeDecoded();
    }
}

using EmbeddedImageGLTest = TextureDeviceTest;

TEST_F(EmbeddedImageGLTest, FontTextureHoldsTheFontImageTexelForTexel)
{
    ASSERT_TRUE(EmbeddedImages_Install());
    GraphicsTexture* font = Graphics_CreateEmbeddedTexture(EmbeddedTable_DebugFont);
    ASSERT_NE(font, nullptr);
    // Preparing must give the texture a GL object, whose texels are then read back.
    Graphics_PrepareTexture(font, false, 0);
    ASSERT_NE(font->gpu, nullptr);
    std::vector<uint8_t> read(size_t(DebugFont_ImageWidth) * DebugFont_ImageHeight * 4);
    // The value BeginRead returns is handed back to EndRead once the read is done.
    const uint32_t previous = GLRenderTarget_BeginRead(font->gpu->texture);
    glReadPixels(0, 0, DebugFont_ImageWidth, DebugFont_ImageHeight, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    GLRenderTarget_EndRead(previous);
    const TableImage image = ImageOf(EmbeddedTable_DebugFont);
    // The GL texels must equal the RAW texels after the 16-byte header, byte for byte and in the
    // same row order.
    EXPECT_EQ(std::memcmp(read.data(), image.data + 16, read.size()), 0);
    EXPECT_TRUE(Graphics_FreeTexture(font));
}

}  // namespace
