// Bitmap files read from memory, the 32-bit bitmap and its operations.
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Bitmap32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, uint32_t value, int bytes)
{
    // Low byte first: 0x01020304 with 4 bytes appends 04 03 02 01.
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A whole bitmap file: 14-byte file header, 40-byte information header,
// palette, then `pixels` (rows as stored, padding included).
Bytes BmpFile(int32_t width, int32_t height, int bits, const std::vector<uint32_t>& palette, const Bytes& pixels,
              uint32_t compression = 0)
{
    Bytes b = {'B', 'M'};
    // Pixels start after both headers and the palette: a two-entry palette gives 14 + 40 + 8 = 62.
    uint32_t offset = 14 + 40 + 4 * uint32_t(palette.size());
    Put(b, offset + uint32_t(pixels.size()), 4);
    Put(b, 0, 4);
    Put(b, offset, 4);
    Put(b, 40, 4);
    Put(b, uint32_t(width), 4);
    Put(b, uint32_t(height), 4);
    Put(b, 1, 2);
    Put(b, bits, 2);
    // Compression 3 makes the three palette words act as channel masks after the header; the tests
    // use it only with 32 bits.
    Put(b, compression, 4);
    Put(b, uint32_t(pixels.size()), 4);
    Put(b, 2835, 4);
    Put(b, 2835, 4);
    Put(b, uint32_t(palette.size()), 4);
    Put(b, 0, 4);
    // Each entry is written as 0x00RRGGBB low byte first, so the file holds blue, green, red, 0.
    for (uint32_t bgr : palette)
        Put(b, bgr, 4);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Rows of the loaded bitmap as 0xAARRGGBB words, top row first.
std::vector<uint32_t> Words(TBitmap& bitmap)
{
    int32_t pitch = 0;
    // Reads every pixel as 4 bytes at y × pitch + x × 4, so it is only meaningful for 32-bit
    // bitmaps.
    uint8_t* pixels = bitmap.Lock(0, nullptr, &pitch);
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x) {
            uint32_t word;
            std::memcpy(&word, pixels + y * pitch + x * 4, 4);
            out.push_back(word);
        }
    return out;
}

// 3 pixels × 3 bytes = 9 per row, padded to 12, the next multiple of 4.
Bytes Rgb24File()
{
    // 3 x 2, bottom row first, rows padded from 9 to 12 bytes.
    Bytes rows = {0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0, 0, 0,   // bottom
                  0x31, 0x32, 0x33, 0x41, 0x42, 0x43, 0x51, 0x52, 0x53, 0, 0, 0};  // top
    return BmpFile(3, 2, 24, {}, rows);
}

TEST(TBitmap, ReadsBitmapFilesAsTopDown32Bit)
{
    // Stored bytes run blue, green, red, so 0x01 0x02 0x03 becomes 0xFF030201, and the file's last
    // (top) row comes first. In the 8-bit case index 5 has no palette entry and reads black. In
    // the 1-bit case 0xA0 and 0x40 give bits 1,0,1,0,0,0,0,0 then 0,1, high bit first. In the
    // 4-bit case 0x12 yields indexes 1 then 2, high nibble first. A height of -1 stores rows
    // top-down, and only 32-bit input keeps its alpha byte.
    struct Case {
        const char* name;
        Bytes file;
        int32_t width, height;
        std::vector<uint32_t> words;
    } cases[] = {
        {"24-bit", Rgb24File(), 3, 2,
         {0xFF333231, 0xFF434241, 0xFF535251, 0xFF030201, 0xFF131211, 0xFF232221}},
        {"8-bit palette, index past the palette is black",
         BmpFile(2, 2, 8, {0x0000FF, 0x00FF00}, {1, 0, 0, 0, 0, 5, 0, 0}), 2, 2,
         {0xFF000000 | 0x0000FF, 0xFF000000, 0xFF000000 | 0x00FF00, 0xFF000000 | 0x0000FF}},
        {"1-bit", BmpFile(10, 1, 1, {0x000000, 0xFFFFFF}, {0xA0, 0x40, 0, 0}), 10, 1,
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
          0xFF000000, 0xFFFFFFFF}},
        {"4-bit", BmpFile(3, 1, 4, {0x000000, 0x123456, 0xABCDEF}, {0x12, 0x00, 0, 0}), 3, 1,
         {0xFF123456, 0xFFABCDEF, 0xFF000000}},
        {"32-bit top-down keeps alpha", BmpFile(2, -1, 32, {}, {1, 2, 3, 4, 5, 6, 7, 8}), 2, 1,
         {0x04030201, 0x08070605}},
        {"32-bit with the standard channel masks",
         BmpFile(1, 1, 32, {0x00FF0000, 0x0000FF00, 0x000000FF}, {1, 2, 3, 4}, 3), 1, 1, {0x04030201}},
    };
    for (Case& c : cases) {
        TBitmap bitmap;
        // Every depth loads into the same 32-bit layout.
        ASSERT_TRUE(bitmap.LoadFromStream(c.file.data(), uint32_t(c.file.size()))) << c.name;
        EXPECT_EQ(bitmap.GetFormat(), BitmapFormat_32Bit) << c.name;
        EXPECT_EQ(bitmap.GetWidth(), c.width) << c.name;
        EXPECT_EQ(bitmap.GetHeight(), c.height) << c.name;
        EXPECT_EQ(Words(bitmap), c.words) << c.name;
    }
}

TEST(TBitmap, DamagedFilesAreRefused)
{
    Bytes good = Rgb24File();
    TBitmap bitmap;
    // Every truncation of a good file, from 0 bytes up to one byte short, must fail.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(bitmap.LoadFromStream(good.data(), uint32_t(length))) << length;

    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"not BM", {'P', 'K', 0, 0}},
        {"16 bits", BmpFile(1, 1, 16, {}, {0, 0, 0, 0})},
        {"run-length compressed", BmpFile(1, 1, 8, {0}, {0, 0, 0, 0}, 1)},
        {"other channel masks", BmpFile(1, 1, 32, {0x000000FF, 0x0000FF00, 0x00FF0000}, {1, 2, 3, 4}, 3)},
        {"absurd width", BmpFile(0x7FFFFFFF, 1, 24, {}, {0, 0, 0, 0})},
        {"zero width", BmpFile(0, 1, 24, {}, {})},
        {"most negative height", BmpFile(1, INT32_MIN, 24, {}, {0, 0, 0, 0})},
    };
    // Refused: a wrong signature, 16 bits, run-length compression, masks in another order, widths
    // of 0x7FFFFFFF or 0, and INT32_MIN, whose negation does not fit in an int32.
    for (Case& c : cases)
        EXPECT_FALSE(bitmap.LoadFromStream(c.file.data(), uint32_t(c.file.size()))) << c.name;
    Bytes pastEnd = good;
    // Byte 10 is the low byte of the pixel-offset field, after 'BM', 4 bytes of size and 4
    // reserved bytes.
    pastEnd[10] = 0xF0;  // pixel offset beyond the data
    EXPECT_FALSE(bitmap.LoadFromStream(pastEnd.data(), uint32_t(pastEnd.size())));
    // A failed load leaves the reused bitmap with no pixels, so Lock gives null.
    EXPECT_EQ(bitmap.Lock(0, nullptr, nullptr), nullptr);  // left empty (0 x 0)
}

TEST(TBitmap, FormatsFromBitsAndTheirRowPitch)
{
    struct Case {
        int32_t bits, format, pitchFor16;
    } cases[] = {
        {1, BitmapFormat_1Bit, 2},   {4, BitmapFormat_4Bit, 8},    {8, BitmapFormat_8Bit, 16},
        {15, BitmapFormat_15Bit, 32}, {16, BitmapFormat_16Bit, 32}, {24, BitmapFormat_24Bit, 48},
        {32, BitmapFormat_32Bit, 64}, {12, BitmapFormat_32Bit, 64},
    };
    // For width 16: 1 bit packs to 2 bytes, 4 bits to 8, and 15 and 16 bits both take 2 bytes per
    // pixel (32). An unknown depth such as 12 becomes 32-bit.
    for (const Case& c : cases) {
        EXPECT_EQ(TBitmap_FormatFromBits(c.bits), c.format) << c.bits;
        TBitmap bitmap;
        bitmap.SetFormat(c.format);
        bitmap.SetWidth(16);
        EXPECT_EQ(bitmap.Pitch(), c.pitchFor16) << c.bits;
    }
}

TEST(TBitmap, LockAllocatesForTheLayoutAndResizingDropsPixels)
{
    TBitmap bitmap;
    // A new bitmap starts at -1, before any change is counted.
    EXPECT_EQ(bitmap.ChangeCount(), -1);
    bitmap.SetFormat(BitmapFormat_24Bit);
    bitmap.SetWidth(5);
    bitmap.SetHeight(2);
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    uint8_t* pixels = bitmap.Lock(1, &row, &pitch);
    ASSERT_NE(pixels, nullptr);
    // 5 pixels × 3 bytes = 15 with no padding to 4, and the row 1 pointer is base + 1 × 15.
    EXPECT_EQ(pitch, 15);
    EXPECT_EQ(row, pixels + 15);
    // 30 bytes fill both rows, so byte 29 is the last byte of the copy below.
    std::memset(pixels, 0xAB, 30);
    bitmap.Lock(2, &row, nullptr);
    EXPECT_EQ(row, nullptr);  // no row 2

    TBitmap copy;
    copy.CopyFrom(bitmap);
    EXPECT_EQ(copy.GetFormat(), BitmapFormat_24Bit);
    EXPECT_EQ(copy.Lock(0, nullptr, &pitch)[29], 0xAB);

    int32_t changes = bitmap.ChangeCount();
    bitmap.SetWidth(500);  // the old block no longer fits: it is dropped
    EXPECT_GT(bitmap.ChangeCount(), changes);
    pixels = bitmap.Lock(1, &row, &pitch);
    EXPECT_EQ(pitch, 1500);
    // The new block is 2 rows of 1500 bytes, and its last byte, 2999, starts at 0.
    EXPECT_EQ(pixels[2999], 0);
}

TEST(BitmapLoader, HoldsOneCopyOfThePixels)
{
    Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels.data(), 2, 1));
    ASSERT_NE(loader, nullptr);
    // Changed after the loader was created, so the bitmap below must still read 1.
    pixels[0] = 99;
    EXPECT_EQ(loader->GetCount(), 1);
    EXPECT_FALSE(loader->Query());
    std::unique_ptr<TBitmap> bitmap(loader->CreateBitmap(0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Words(*bitmap), (std::vector<uint32_t>{0x04030201, 0x08070605}));
    // There is only one image, so index 1 gives null, and a width of 0 is refused.
    EXPECT_EQ(loader->CreateBitmap(1), nullptr);
    EXPECT_EQ(BitmapLoader_Create(pixels.data(), 0, 1), nullptr);
}

std::vector<uint32_t> Pixels(const CBitmap32& b)
{
    // The width goes to size_t first, so the product is taken in size_t rather than int.
    return std::vector<uint32_t>(b.Pixels(), b.Pixels() + size_t(b.GetWidth()) * b.GetHeight());
}

TEST(CBitmap32, FilledAndGradients)
{
    // Red and blue swap and alpha becomes 0xFF. A 0 × -3 size is raised to 1 × 1. Four columns
    // step by about a quarter of 255 (0x40, 0x80, 0xBF). The mirrored gradient rises to its middle
    // and falls back. In a 3 × 3 rectangle only the centre reaches the end colour.
    struct Case {
        const char* name;
        CBitmap32 bitmap;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"fill swaps red and blue", CBitmap32(2, 1, 0x0000FFu), {0xFFFF0000, 0xFFFF0000}},
        {"at least 1 x 1", CBitmap32(0, -3, 0x123456u), {0xFF563412}},
        {"horizontal", CBitmap32(4, 1, 0x000000u, 0xFFFFFFu, Gradient_Horizontal),
         {0xFF000000, 0xFF404040, 0xFF808080, 0xFFBFBFBF}},
        {"vertical mirrored", CBitmap32(1, 4, 0x000000u, 0x0000FFu, Gradient_VerticalMirrored),
         {0xFF000000, 0xFF800000, 0xFF800000, 0xFF000000}},
        {"rectangle", CBitmap32(3, 3, 0x000000u, 0xFFFFFFu, Gradient_Rectangle),
         {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000,
          0xFF000000}},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(c.bitmap.IsValid()) << c.name;
        EXPECT_EQ(Pixels(c.bitmap), c.pixels) << c.name;
    }
    CBitmap32 ellipse(6, 6, 0x000000u, 0xFFFFFFu, Gradient_Ellipse);
    EXPECT_EQ(Pixels(ellipse)[0], 0xFF000000u);             // corner: outside every ring
    // Three rings give steps of 255 / 3: 0x55, then 0xAA.
    EXPECT_EQ(Pixels(ellipse)[3 * 6 + 1], 0xFF555555u);     // ring 1 of 3
    EXPECT_EQ(Pixels(ellipse)[2 * 6 + 2], 0xFFAAAAAAu);     // ring 2 of 3
    // 100000 × 100000 pixels can't be made, and the constructor reports it through IsValid
    // instead.
    EXPECT_FALSE(CBitmap32(100000, 100000, 0u).IsValid());  // too large to make
}

// A 32-bit TBitmap of the given words, rows top to bottom.
std::unique_ptr<TBitmap> Make32(int32_t width, int32_t height, const std::vector<uint32_t>& words)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    // Copies 4 bytes per word without calling SetFormat, so it relies on a new TBitmap being
    // 32-bit.
    std::memcpy(bitmap->Lock(0, nullptr, nullptr), words.data(), words.size() * 4);
    return bitmap;
}

TEST(CBitmap32, RemoveBackgroundMakesTheKeyTransparentWithNeighbourColours)
{
    constexpr uint32_t M = 0x00FF00FF, B = 0x000000FF;
    auto source = Make32(3, 3, {M, M, M, M, B, M, M, M, M});
    CBitmap32 bitmap(*source, true, false);  // TBitmap form: alpha made 0xFF first
    // The M pixels lose alpha; edge pixels next to B take B's colour, while corners have no
    // non-key edge neighbour and keep M. The centre becomes 0xFF0000FF because the TBitmap form
    // forces alpha to 0xFF.
    EXPECT_EQ(Pixels(bitmap), (std::vector<uint32_t>{M, B, M, B, 0xFF000000 | B, B, M, B, M}));
}

TEST(CBitmap32, SmoothEdgesFadesPerTransparentNeighbour)
{
    constexpr uint32_t K = 0xFF00FF00, A = 0xFF123456;
    auto source = Make32(4, 1, {K, A, K, A});
    CBitmap32 bitmap(static_cast<IBitmap&>(*source), true, true);
    std::vector<uint32_t> p = Pixels(bitmap);
    // Each transparent neighbour takes 0x20 off 0xFF: two give 0xBF, and pixel 3 has only pixel 2
    // (none past the right edge), giving 0xDF. The colour bits stay.
    EXPECT_EQ(p[1] >> 24, 0xBFu);  // two transparent neighbours
    EXPECT_EQ(p[3] >> 24, 0xDFu);  // one
    EXPECT_EQ(p[1] & 0xFFFFFF, 0x123456u);
}

TEST(CBitmap32, IBitmapFormKeepsAlphaAndTBitmapFormMakesItOpaque)
{
    auto source = Make32(2, 1, {0x11223344, 0x00000000});
    CBitmap32 kept(static_cast<IBitmap&>(*source), false, false);
    EXPECT_EQ(Pixels(kept), (std::vector<uint32_t>{0x11223344, 0x00000000}));
    CBitmap32 opaque(*source, false, false);
    EXPECT_EQ(Pixels(opaque), (std::vector<uint32_t>{0xFF223344, 0xFF000000}));
    TBitmap eightBit;
    eightBit.SetFormat(BitmapFormat_8Bit);
    eightBit.SetWidth(2);
    eightBit.SetHeight(2);
    // An 8-bit source can't be read as 32-bit words, so the result is invalid.
    EXPECT_FALSE(CBitmap32(eightBit, false, false).IsValid());
}

TEST(CBitmap32, SubRectanglesCopiesAndTBitmapRoundTrip)
{
    std::vector<uint32_t> words(12);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0xFF000000u | uint32_t(i);
    auto source = Make32(4, 3, words);
    CBitmap32 whole(static_cast<IBitmap&>(*source), false, false);
    CBitmap32 part(whole, 1, 1, 2, 2);
    // Word i sits at index y × 4 + x, so the 2 × 2 block at (1, 1) holds indexes 5, 6, 9 and 10.
    EXPECT_EQ(Pixels(part), (std::vector<uint32_t>{0xFF000005, 0xFF000006, 0xFF000009, 0xFF00000A}));
    // x 3 + width 2 passes the source width of 4; a negative x and a zero width are refused too.
    EXPECT_FALSE(CBitmap32(whole, 3, 0, 2, 1).IsValid());
    EXPECT_FALSE(CBitmap32(whole, -1, 0, 1, 1).IsValid());
    EXPECT_FALSE(CBitmap32(whole, 0, 0, 0, 1).IsValid());

    CBitmap32 copy(part);
    copy = whole;
    EXPECT_EQ(Pixels(copy), words);
    std::unique_ptr<TBitmap> back(copy.ToTBitmap());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFormat(), BitmapFormat_32Bit);
    EXPECT_EQ(Words(*back), words);
}

TEST(CBitmap32, OpaqueBoundsAlphaFromAndResize)
{
    auto source = Make32(4, 3, {0, 0, 0, 0, 0, 0xFF000000, 0x01000000, 0, 0, 0, 0, 0});
    CBitmap32 bitmap(static_cast<IBitmap&>(*source), false, false);
    // Any nonzero alpha counts, even 0x01; the bounds cover (1, 1) to (2, 1), with right and
    // bottom inclusive.
    BitmapRect bounds = bitmap.OpaqueBounds();
    EXPECT_EQ(bounds.left, 1);
    EXPECT_EQ(bounds.top, 1);
    EXPECT_EQ(bounds.right, 2);
    EXPECT_EQ(bounds.bottom, 1);
    auto clear = Make32(2, 2, {0, 0, 0, 0});
    bounds = CBitmap32(static_cast<IBitmap&>(*clear), false, false).OpaqueBounds();
    // With no opaque pixel, left comes out past right, so the bounds hold nothing.
    EXPECT_EQ(bounds.left, 1);
    EXPECT_EQ(bounds.right, 0);

    CBitmap32 target(3, 1, 0xFFFFFFu);
    auto mask = Make32(2, 1, {0x00303030, 0x00FFFFFF});
    target.SetAlphaFrom(CBitmap32(static_cast<IBitmap&>(*mask), false, false));
    // Alpha is taken from the mask's colour bytes, not its alpha (0x30 and 0xFF); the third pixel
    // lies beyond the 2-wide mask and keeps 0xFF.
    EXPECT_EQ(Pixels(target), (std::vector<uint32_t>{0x30FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));

    auto small = Make32(2, 2, {1, 2, 3, 4});
    CBitmap32 resized(static_cast<IBitmap&>(*small), false, false);
    resized.Resize(4, 3);
    // Nearest pixel: each column is doubled, and the 3 rows take source rows 0, 0 and 1.
    EXPECT_EQ(Pixels(resized), (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4}));
    // A zero width is refused, so the bitmap keeps 4 × 3.
    resized.Resize(0, 5);  // refused: unchanged
    EXPECT_EQ(resized.GetWidth(), 4);
}

}  // namespace
