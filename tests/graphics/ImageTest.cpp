// The decoders and the PNG writer: round trips, the pixel conversions each
// format needs, and damaged, truncated and oversized data, which must fail
// with a message and never crash or end the process.
#include "graphics/ImageFixtures.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using image_fixtures::Bytes;

// Encodes with the runner's PNG writer and copies the result into a vector; the encoder's block
// belongs to the caller and is released with MemoryManager_Free.
Bytes EncodePNG(const Bytes& pixels, int width, int height)
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(Image_EncodePNG(pixels.data(), width, height, &data, &size)) << Image_LastError();
    Bytes out(data, data + size);
    MemoryManager_Free(data);
    return out;
}

// ok records whether the decoder returned pixels; pixels holds a copy, so the decoder's buffer can
// be released at once.
struct Decoded {
    Bytes pixels;
    int32_t width = -1, height = -1;
    bool ok = false;
};

enum class Codec { PNG, JPEG, GIF };

// Decodes with the chosen codec and copies width * height * 4 RGBA bytes. Empty input is passed as
// a null pointer with size 0. PNG pixels stay held by the decoder until Image_FreeDecoded, while
// JPEG and GIF return a block the caller frees, so the release step depends on the codec.
Decoded Decode(Codec codec, const Bytes& data)
{
    Decoded d;
    const uint8_t* bytes = data.empty() ? nullptr : data.data();
    uint32_t size = static_cast<uint32_t>(data.size());
    uint8_t* pixels = nullptr;
    switch (codec) {
    case Codec::PNG: pixels = Image_DecodePNG(bytes, size, &d.width, &d.height, false); break;
    case Codec::JPEG: pixels = Image_DecodeJPEG(bytes, size, &d.width, &d.height); break;
    case Codec::GIF: pixels = Image_DecodeGIF(bytes, size, &d.width, &d.height); break;
    }
    d.ok = pixels != nullptr;
    if (d.ok)
        d.pixels.assign(pixels, pixels + size_t(d.width) * d.height * 4);
    if (codec == Codec::PNG)
        Image_FreeDecoded();
    else
        MemoryManager_Free(pixels);
    return d;
}

// A 5 x 3 pattern image; its IHDR sits at the standard offsets that the size and damage tests
// patch.
Bytes SmallPNG() { return EncodePNG(image_fixtures::PatternPixels(5, 3), 5, 3); }

Bytes SmallJPEG()
{
    // An 8 x 8 grey ramp with samples 0, 4, ..., 252.
    Bytes grey(8 * 8);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<uint8_t>(i * 4);
    return image_fixtures::EncodeJPEG(8, 8, 1, grey);
}

image_fixtures::GifPicture SmallGifPicture()
{
    // A 6 x 5 screen with a 4 x 3 image at (1, 1), four colours and index 2 transparent. The {} is
    // the indices, filled below, and localPaletteRGB keeps its empty default.
    image_fixtures::GifPicture picture = {6, 5, 1, 1, 4, 3, false, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, 2, {}};
    // Each image row reads 0, 1, 2, 3 because the width is 4.
    for (int i = 0; i < picture.width * picture.height; ++i)
        picture.indices.push_back(static_cast<uint8_t>(i % 4));
    return picture;
}

TEST(ImagePNG, EncodeDecodeRoundTrip)
{
    Bytes pixels = image_fixtures::PatternPixels(7, 4);
    Decoded d = Decode(Codec::PNG, EncodePNG(pixels, 7, 4));
    ASSERT_TRUE(d.ok) << Image_LastError();
    EXPECT_EQ(d.width, 7);
    EXPECT_EQ(d.height, 4);
    // Exact equality: the PNG round trip must keep every RGBA byte, alpha included.
    EXPECT_EQ(d.pixels, pixels);
}

TEST(ImagePNG, TransparentPaletteColourBecomesAlphaZero)
{
    Bytes indices = {0, 1, 2, 1, 0, 2};
    // Index 0 is transparent, so magenta pixels come back with alpha 0 but keep their colour; the
    // other entries get alpha 0xFF.
    Bytes png = image_fixtures::PalettePNG(3, 2, indices, {0xFF00FF, 0x102030, 0xA0B0C0}, 0);
    Decoded d = Decode(Codec::PNG, png);
    ASSERT_TRUE(d.ok) << Image_LastError();
    Bytes expected = {0xFF, 0x00, 0xFF, 0x00, 0x10, 0x20, 0x30, 0xFF, 0xA0, 0xB0, 0xC0, 0xFF,
                      0x10, 0x20, 0x30, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xA0, 0xB0, 0xC0, 0xFF};
    EXPECT_EQ(d.pixels, expected);
}

TEST(ImagePNG, SixteenBitGreyBecomesEightBitOpaqueRGBA)
{
    // 0xC8 is stored as 0xC8C8 and must come back as 0xC8 in all three channels with full alpha.
    Decoded d = Decode(Codec::PNG, image_fixtures::Grey16PNG(2, 1, {0x00, 0xC8}));
    ASSERT_TRUE(d.ok) << Image_LastError();
    EXPECT_EQ(d.pixels, (Bytes{0, 0, 0, 0xFF, 0xC8, 0xC8, 0xC8, 0xFF}));
}

TEST(ImagePNG, ReadSizeReadsOnlyTheHeader)
{
    // 33 bytes are the 8-byte signature plus the 25-byte IHDR chunk: length, type, 13 data bytes
    // and CRC.
    Bytes png = SmallPNG();
    int32_t width = 0, height = 0;
    // The header alone is enough; the image data is not needed.
    ASSERT_TRUE(Image_ReadPNGSize(png.data(), 33, &width, &height)) << Image_LastError();
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    // 20 bytes end inside the IHDR data, after the width but before the height, so the read must
    // fail and set width to -1.
    EXPECT_FALSE(Image_ReadPNGSize(png.data(), 20, &width, &height));
    EXPECT_EQ(width, -1);
}

TEST(ImagePNG, NewDecodeReleasesTheHeldOneInsteadOfReturningIt)
{
    Bytes first = SmallPNG();
    Bytes second = EncodePNG(image_fixtures::PatternPixels(2, 2), 2, 2);
    int32_t width = 0, height = 0;
    // The first decode's pixels are not freed here. The second decode must release them itself,
    // and the sizes it reports are the second image's.
    ASSERT_NE(Image_DecodePNG(first.data(), uint32_t(first.size()), &width, &height, false), nullptr);
    ASSERT_NE(Image_DecodePNG(second.data(), uint32_t(second.size()), &width, &height, false), nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    Image_FreeDecoded();
}

TEST(ImagePNG, DownscaleHalvesPerFactorOfTwoByAveraging)
{
    // Texture_GlobalScale is a shared global. A value of 4 divides each side by four, so 512
    // becomes 128; it is set back to 1 at the end for later tests.
    Texture_GlobalScale = 4;
    Bytes page = EncodePNG(image_fixtures::PatternPixels(512, 512), 512, 512);
    int32_t width = 0, height = 0;
    // This result is not freed before the next decode, which releases the held one.
    EXPECT_NE(Image_DecodePNG(page.data(), uint32_t(page.size()), &width, &height, true), nullptr);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 128);

    Texture_GlobalScale = 2;
    // A 2 x 2 RGBA quad. At scale 2 each channel is its four-pixel sum divided by 4: R 7 gives 1,
    // G 101 gives 25, B 510 gives 127 and A 10 gives 2.
    Bytes quad = {0, 10, 255, 1, 1, 20, 255, 2, 2, 30, 0, 3, 4, 41, 0, 4};
    Bytes png = EncodePNG(quad, 2, 2);
    uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &width, &height, true);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(Bytes(pixels, pixels + 4), (Bytes{1, 25, 127, 2}));  // sums / 4, rounded down
    Image_FreeDecoded();
    Texture_GlobalScale = 1;
}

// A block the caller gives is used when the full-size image fits it (a
// downscale then happens inside it), is passed over for one of the
// decoder's own otherwise, and is never freed by the decode: every case
// frees both blocks once, which the sanitizers check.
TEST(ImagePNG, DecodeIntoAGivenBlockOnlyWhenTheImageFits)
{
    const Bytes pixels = image_fixtures::PatternPixels(6, 4);
    const Bytes png = EncodePNG(pixels, 6, 4);
    // The first half of the file, which must fail to decode.
    const Bytes damaged(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
    struct Case {
        const char* name;
        const Bytes* data;
        size_t capacity;
        int32_t scale;
        bool decodes, intoBlock;
    } cases[] = {
        {"exact fit", &png, 6 * 4 * 4, 1, true, true},
        {"room to spare", &png, 6 * 4 * 4 + 100, 1, true, true},
        {"downscaled in the block", &png, 6 * 4 * 4, 2, true, true},
        {"one byte short", &png, 6 * 4 * 4 - 1, 1, true, false},
        {"damaged data", &damaged, 6 * 4 * 4, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The block always has room for 6 x 4 RGBA plus 100 bytes; only capacity tells the decoder
        // how much it may use, so "one byte short" offers 95 of the 96 bytes needed.
        auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(6 * 4 * 4 + 100), __FILE__, __LINE__, false));
        DecodedPNG out;
        EXPECT_EQ(Image_DecodePNGInto(c.data->data(), uint32_t(c.data->size()), c.scale, block, c.capacity, &out),
                  c.decodes);
        // Whether the given block was used is read from the returned pointer.
        EXPECT_EQ(out.pixels == block, c.intoBlock);
        if (c.decodes && c.scale == 1) {
            EXPECT_EQ(Bytes(out.pixels, out.pixels + pixels.size()), pixels);
        }
        // At scale 2, the 3 x 2 result in the block must match an owned decode at the same scale.
        if (c.decodes && c.scale == 2) {
            DecodedPNG own;
            ASSERT_TRUE(Image_DecodePNGOwned(png.data(), uint32_t(png.size()), 2, &own));
            EXPECT_EQ(Bytes(out.pixels, out.pixels + 3 * 2 * 4), Bytes(own.pixels, own.pixels + 3 * 2 * 4));
            MemoryManager_Free(own.pixels);
        }
        if (!c.decodes) {
            EXPECT_EQ(out.pixels, nullptr);
        }
        // A decoder-owned result is freed separately; the test always frees its own block.
        if (out.pixels != block)
            MemoryManager_Free(out.pixels);
        MemoryManager_Free(block);
    }
}

TEST(ImageJPEG, GreyDecodesToOpaqueGrey)
{
    // A flat 0x80 field. JPEG is lossy, so samples may be off by one, but grey input must still
    // give equal R, G and B with full alpha.
    Bytes grey(8 * 8, 0x80);
    Decoded d = Decode(Codec::JPEG, image_fixtures::EncodeJPEG(8, 8, 1, grey));
    ASSERT_TRUE(d.ok) << Image_LastError();
    ASSERT_EQ(d.width, 8);
    for (size_t i = 0; i < d.pixels.size(); i += 4) {
        EXPECT_EQ(d.pixels[i], d.pixels[i + 1]);
        EXPECT_EQ(d.pixels[i], d.pixels[i + 2]);
        EXPECT_NEAR(d.pixels[i], 0x80, 1);
        EXPECT_EQ(d.pixels[i + 3], 0xFF);
    }
}

TEST(ImageJPEG, ColourDecodesToRGBInOrder)
{
    Bytes rgb;
    // A flat 16 x 16 colour. The tolerance allows for the lossy colour conversion, and the check
    // still pins the channel order.
    for (int i = 0; i < 16 * 16; ++i)
        rgb.insert(rgb.end(), {0xE0, 0x20, 0x40});
    Decoded d = Decode(Codec::JPEG, image_fixtures::EncodeJPEG(16, 16, 3, rgb));
    ASSERT_TRUE(d.ok) << Image_LastError();
    EXPECT_NEAR(d.pixels[0], 0xE0, 3);
    EXPECT_NEAR(d.pixels[1], 0x20, 3);
    EXPECT_NEAR(d.pixels[2], 0x40, 3);
    EXPECT_EQ(d.pixels[3], 0xFF);
}

TEST(ImageGIF, FirstImageOnTheScreenWithItsTransparentIndex)
{
    image_fixtures::GifPicture picture = SmallGifPicture();
    // The output covers the full 6 x 5 screen: the image's pixels sit at offset (1, 1), and
    // everything outside it is transparent black.
    Decoded d = Decode(Codec::GIF, image_fixtures::EncodeGIF(picture));
    ASSERT_TRUE(d.ok) << Image_LastError();
    ASSERT_EQ(d.width, 6);
    ASSERT_EQ(d.height, 5);
    auto pixel = [&](int x, int y) { return Bytes(d.pixels.begin() + (y * 6 + x) * 4, d.pixels.begin() + (y * 6 + x) * 4 + 4); };
    EXPECT_EQ(pixel(0, 0), (Bytes{0, 0, 0, 0}));            // outside the image
    EXPECT_EQ(pixel(1, 1), (Bytes{0xFF, 0, 0, 0xFF}));      // index 0
    EXPECT_EQ(pixel(2, 1), (Bytes{0, 0xFF, 0, 0xFF}));      // index 1
    EXPECT_EQ(pixel(3, 1), (Bytes{0, 0, 0xFF, 0}));         // index 2 is transparent
    EXPECT_EQ(pixel(4, 1), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(pixel(5, 4), (Bytes{0, 0, 0, 0}));
}

TEST(ImageGIF, InterlacedRowsLandInPlace)
{
    // 10 rows where palette entry y is grey y, so the first red byte of each row names the row it
    // came from; 10 colours make a 16-entry map.
    image_fixtures::GifPicture picture = {3, 10, 0, 0, 3, 10, true, {0x000000, 0x010101, 0x020202, 0x030303,
                                                                 0x040404, 0x050505, 0x060606, 0x070707,
                                                                 0x080808, 0x090909}, -1, {}};
    for (int y = 0; y < 10; ++y)
        picture.indices.insert(picture.indices.end(), 3, static_cast<uint8_t>(y));
    Decoded d = Decode(Codec::GIF, image_fixtures::EncodeGIF(picture));
    ASSERT_TRUE(d.ok) << Image_LastError();
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(d.pixels[size_t(y) * 3 * 4], y) << "row " << y;
}

TEST(ImageGIF, TheImagesOwnColourMapWinsOverTheGlobalOne)
{
    image_fixtures::GifPicture picture = SmallGifPicture();
    // Two local colours give a two-entry local map; with no transparency, every image pixel is
    // opaque.
    picture.localPaletteRGB = {0x112233, 0x445566};
    picture.transparentIndex = -1;
    Decoded d = Decode(Codec::GIF, image_fixtures::EncodeGIF(picture));
    ASSERT_TRUE(d.ok) << Image_LastError();
    size_t at = (1 * 6 + 1) * 4;  // image pixel (0, 0): index 0
    EXPECT_EQ(Bytes(d.pixels.begin() + at, d.pixels.begin() + at + 4), (Bytes{0x11, 0x22, 0x33, 0xFF}));
    at = (1 * 6 + 2) * 4;  // image pixel (1, 0): index 1
    EXPECT_EQ(Bytes(d.pixels.begin() + at, d.pixels.begin() + at + 4), (Bytes{0x44, 0x55, 0x66, 0xFF}));
}

struct DamageCase {
    Codec codec;
    const char* name;
    Bytes (*make)();
    size_t keepTail;  // trailing bytes whose loss a decoder may ignore
};

Bytes MakeGIF() { return image_fixtures::EncodeGIF(SmallGifPicture()); }

// Only the GIF keeps a trailing byte: cuts that drop just its final trailer byte are not required
// to fail.
const DamageCase kDamageCases[] = {
    {Codec::PNG, "PNG", SmallPNG, 0},
    {Codec::JPEG, "JPEG", SmallJPEG, 0},
    {Codec::GIF, "GIF", MakeGIF, 1},  // the trailer after the image is not needed
};

TEST(ImageDamage, EveryTruncationFailsCleanly)
{
    for (const DamageCase& c : kDamageCases) {
        Bytes whole = c.make();
        ASSERT_TRUE(Decode(c.codec, whole).ok) << c.name << ": " << Image_LastError();
        // Every prefix shorter than the whole file minus keepTail, starting with the empty input,
        // must fail, leave width at -1 and leave an error message.
        for (size_t length = 0; length + c.keepTail < whole.size(); ++length) {
            Decoded d = Decode(c.codec, Bytes(whole.begin(), whole.begin() + length));
            EXPECT_FALSE(d.ok) << c.name << " cut at " << length;
            EXPECT_EQ(d.width, -1);
            EXPECT_STRNE(Image_LastError(), "");
        }
    }
}

TEST(ImageDamage, CorruptedBytesNeverCrash)
{
    for (const DamageCase& c : kDamageCases) {
        Bytes whole = c.make();
        for (size_t i = 0; i < whole.size(); ++i) {
            Bytes damaged = whole;
            // XOR with 0xA5 changes every value, so each damaged byte really differs from the
            // original.
            damaged[i] ^= 0xA5;
            Decoded d = Decode(c.codec, damaged);
            // PNG checks every chunk's CRC, so each damaged byte is caught;
            // the others may decode damaged pixels, but within their size.
            if (c.codec == Codec::PNG) {
                EXPECT_FALSE(d.ok) << "byte " << i;
            } else if (d.ok) {
                // A damaged JPEG or GIF may still decode; when it does, its pixel buffer must
                // match the reported size.
                EXPECT_EQ(d.pixels.size(), size_t(d.width) * d.height * 4);
            }
        }
    }
}

// Writes value as `bytes` big-endian bytes starting at `at`: 100000 in 4 bytes gives 00 01 86 A0.
void PutBigEndian(Bytes& data, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data[at + i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

TEST(ImageDamage, AbsurdSizesAreRefusedBeforeAllocating)
{
    Bytes png = SmallPNG();  // IHDR data at 16..28, its CRC at 29..32
    // The width becomes 100000.
    PutBigEndian(png, 16, 100000, 4);
    // The CRC covers the chunk type and 13 data bytes from offset 12, 17 bytes in all. Recomputing
    // it leaves the size check as the only reason to refuse the file.
    PutBigEndian(png, 29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)), 4);
    EXPECT_FALSE(Decode(Codec::PNG, png).ok);
    int32_t width = 0, height = 0;
    EXPECT_FALSE(Image_ReadPNGSize(png.data(), uint32_t(png.size()), &width, &height));

    Bytes jpeg = SmallJPEG();
    size_t sof = 0;
    // Finds the first SOF0 marker. Searching from 0 is harmless because the file opens with the
    // SOI marker, which lets 0 mean not found.
    for (size_t i = 0; i + 1 < jpeg.size() && sof == 0; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
            sof = i;
    ASSERT_NE(sof, 0u);
    // After the marker come a 2-byte length and the precision byte, then the height at +5 and the
    // width at +7.
    PutBigEndian(jpeg, sof + 5, 60000, 2);
    PutBigEndian(jpeg, sof + 7, 60000, 2);
    EXPECT_FALSE(Decode(Codec::JPEG, jpeg).ok);
    EXPECT_NE(std::string(Image_LastError()).find("too large"), std::string::npos) << Image_LastError();

    Bytes gif = MakeGIF();
    gif[6] = gif[8] = 0x60;  // screen 60000 x 60000, little-endian
    gif[7] = gif[9] = 0xEA;
    EXPECT_FALSE(Decode(Codec::GIF, gif).ok);
}

// A few hundred bytes that declare a grey picture of 2144 x 31750 pixels
// and meet a marker early in the coded data: the rest would be padding, so
// the decode stops there with an error instead of filling 68 million pixels.
TEST(ImageDamage, AMarkerInsideTheCodedDataIsATruncation)
{
    // The fixture is read relative to RUNNER_SOURCE_DIR, or the working directory when it is
    // unset; a missing file reads as empty and fails the size check.
    const char* root = std::getenv("RUNNER_SOURCE_DIR");
    std::ifstream in(std::string(root != nullptr ? root : ".") + "/tests/graphics/fixtures/jpeg_marker_in_scan.jpg",
                     std::ios::binary);
    const Bytes jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(jpeg.size(), 192u);
    const Decoded d = Decode(Codec::JPEG, jpeg);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.width, -1);
    EXPECT_NE(std::string(Image_LastError()).find("premature end"), std::string::npos) << Image_LastError();
}

TEST(ImageDamage, EncodeRefusesBadInput)
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    Bytes pixels(16);
    // Null pixels, a zero width and a height past Image_MaxSide must each be refused, and data
    // must stay unset.
    EXPECT_FALSE(Image_EncodePNG(nullptr, 2, 2, &data, &size));
    EXPECT_FALSE(Image_EncodePNG(pixels.data(), 0, 2, &data, &size));
    EXPECT_FALSE(Image_EncodePNG(pixels.data(), 2, Image_MaxSide + 1, &data, &size));
    EXPECT_EQ(data, nullptr);
}

struct SaveFolder {
    SaveFolder()
    {
        // mkdtemp fills in the XXXXXX and returns the pattern buffer, which is copied into path
        // before the buffer goes out of scope.
        char pattern[] = "/tmp/gfx_png_XXXXXX";
        path = mkdtemp(pattern);
    }
    // Removes the one file the test writes, then the folder, which rmdir removes only once it is
    // empty.
    ~SaveFolder()
    {
        std::remove((path + "/shot.png").c_str());
        rmdir(path.c_str());
    }
    std::string path;
};

TEST(ImagePNGFile, WritesAReadableFile)
{
    SaveFolder folder;
    // Four pixels with alpha 255, 128, 0 and 6, so the file must keep straight RGBA.
    Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6};
    EXPECT_FALSE(write_png_file("shot.png", pixels.data(), 2, 2));  // no save area yet
    ASSERT_TRUE(Image_WritePNGFile((folder.path + "/shot.png").c_str(), pixels.data(), 2, 2)) << Image_LastError();
    std::ifstream file(folder.path + "/shot.png", std::ios::binary);
    Bytes written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(written.size(), 8u);
    EXPECT_EQ(written[25], 6);  // IHDR colour type: RGBA
    EXPECT_EQ(written[24], 8);  // 8 bits per channel
    Decoded d = Decode(Codec::PNG, written);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, pixels);
    // A path through folders that do not exist must fail.
    EXPECT_FALSE(Image_WritePNGFile((folder.path + "/missing/folder/shot.png").c_str(), pixels.data(), 2, 2));
}

}  // namespace
