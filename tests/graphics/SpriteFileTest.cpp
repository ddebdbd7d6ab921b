// Sprites made by scripts: image files cut into strips, the table's slots
// and names, copies, merges, transparency, saved strips, and the texture
// built-ins' answers. Images come from the codec libraries (fixtures) and
// are read through the save sandbox of a temporary game folder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "graphics/ImageFixtures.h"
#include "graphics/ScriptCall.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureTable.h"
#include "support/SandboxFixture.h"

namespace sprite_file_test {
namespace {

using image_fixtures::Bytes;

// Uses the iterator constructor, so zero bytes in PNG data are kept in the string passed to Write.
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// RGBA pixels: column x of every row gets red x, green y, blue 7, alpha 255;
// the bottom-left pixel's colour is also painted at (1, 0).
Bytes Ramp(int width, int height)
{
    // Red and green are the column and row cut to a byte, so every width used here, up to 100,
    // keeps its ramp exact.
    Bytes pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 7;
            p[3] = 255;
        }
    // Pixel (1, 0) takes the colour of row height-1, column 0; for Ramp(4, 3) that is red 0, green
    // 2, blue 7, which gives the background-removal test a matching pixel in the top row.
    std::memcpy(&pixels[4], &pixels[size_t(height - 1) * width * 4], 4);
    return pixels;
}

Bytes Png(const Bytes& rgba, int width, int height)
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // EXPECT rather than ASSERT, because this function returns a value; the encoder's buffer is
    // copied out and then freed with MemoryManager_Free.
    EXPECT_TRUE(Image_EncodePNG(rgba.data(), width, height, &data, &size));
    Bytes bytes(data, data + size);
    MemoryManager_Free(data);
    return bytes;
}

// A frame pixel as 0xAARRGGBB.
uint32_t Pixel(int32_t sprite, int32_t frame, int x, int y)
{
    const CSprite* s = Sprite_Get(sprite);
    // A missing sprite or frame gives a value no test expects instead of reading past the table.
    if (s == nullptr || size_t(frame) >= s->bitmaps.size())
        return 0xDEADBEEF;
    const CBitmap32& b = *s->bitmaps[size_t(frame)];
    // The row is indexed by the frame's width, not the strip's.
    return b.Pixels()[size_t(y) * b.GetWidth() + x];
}

// An empty array value (written in place through its owner).
void NewArray(RValue& value)
{
    value.flags = 0;
    value.kind = VALUE_ARRAY;
    // The value itself is given as the owner, so the array has to be created in the RValue that
    // will keep it.
    value.pArray = RefArray_Create(&value);
}

RValue Text(const char* text)
{
    RValue v;
    // The kind is set before Value_SetString, so the setter starts from a known value.
    v.kind = VALUE_UNDEFINED;
    Value_SetString(&v, text);
    return v;
}

class SpriteFileTest : public SandboxFixture {
protected:
    void SetUp() override
    {
        // The sandbox comes up first so that file reads resolve; TearDown frees sprites before
        // their textures and takes the sandbox down last.
        SandboxFixture::SetUp();
        Sprite_Init();
        Resource_RegisterSpriteBuiltins();
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        Texture_FreeAll();
        SandboxFixture::TearDown();
    }
    double Number(const char* name, std::vector<RValue> args)
    {
        RValue r = calls.Call(name, std::move(args));
        // -999 marks a result that is not a number, and the result is released in every case.
        const double value = Value_Kind(&r) == VALUE_NUMBER ? r.val : -999;
        Value_Release(&r);
        return value;
    }
    double Add(const std::string& name, double frames, double removeBack = 0)
    {
        // The last two arguments are the origin, which the strip test reads back as xOrigin 3 and
        // yOrigin 4.
        return Number("sprite_add", {Text(name.c_str()), Real(frames), Real(removeBack), Real(0), Real(3), Real(4)});
    }
    ScriptCalls calls;
};

TEST_F(SpriteFileTest, StripsAreCutIntoWholeFramesAndBadImagesGiveMinusOne)
{
    Write(game + "/strip.png", AsText(Png(Ramp(100, 5), 100, 5)));
    Write(game + "/bad.png", "\x89PNG\r\n\x1a\n this is not the rest of a PNG");
    Write(game + "/text.png", "plain text");
    Write(save + "/strip.png", AsText(Png(Ramp(10, 2), 10, 2)));  // the save area wins
    Write(game + "/wide.png", AsText(Png(Ramp(100, 5), 100, 5)));

    // Failed adds give the slot back: the next good one takes it.
    EXPECT_EQ(Add("missing.png", 1), -1);
    EXPECT_EQ(Add("bad.png", 1), -1);
    EXPECT_EQ(Add("text.png", 1), -1);
    EXPECT_EQ(Add("HTTP://127.0.0.1/x.png", 1), -1) << "a capital scheme is a file name";
    EXPECT_EQ(Add("wide.png", 101), -1) << "more frames than columns";
    EXPECT_EQ(Sprite_Count(), 0);

    // 100 columns in 3 frames gives a width of 33 each, starting at columns 0, 33 and 66, so
    // column 99 is left out.
    ASSERT_EQ(Add("wide.png", 3), 0);
    const CSprite* s = Sprite_Get(0);
    EXPECT_EQ(s->frameCount, 3);
    EXPECT_EQ(s->width, 33) << "100 / 3; the last column is not used";
    EXPECT_EQ(s->height, 5);
    EXPECT_EQ(s->xOrigin, 3);
    EXPECT_EQ(s->yOrigin, 4);
    EXPECT_TRUE(s->preload) << "loaded images are always preloaded";
    EXPECT_EQ(Pixel(0, 2, 0, 2), 0xFF000000u | 66u << 16 | 2u << 8 | 7u) << "frame 2 starts at column 66";
    for (int32_t texture : s->textures)
        EXPECT_TRUE(Texture_Exists(texture));

    // Zero frames is taken as a single frame as wide as the whole image.
    ASSERT_EQ(Add("wide.png", 0), 1);
    EXPECT_EQ(Sprite_Get(1)->frameCount, 1);
    EXPECT_EQ(Sprite_Get(1)->width, 100);

    // strip.png exists in both folders; the 10 x 2 copy in the save area is the one loaded.
    ASSERT_EQ(Add("strip.png", 1), 2);
    EXPECT_EQ(Sprite_Get(2)->width, 10) << "the save area's file comes first";
}

TEST_F(SpriteFileTest, JpegGifAndPngDecodeByTheirFirstBytes)
{
    const Bytes grey = {0, 60, 120, 180, 240, 255};
    image_fixtures::GifPicture gif{4, 2, 0, 0, 4, 2, false, {0xFF0000, 0x00FF00}, -1, {0, 1, 1, 1, 1, 1, 1, 0}};
    Write(game + "/a.jpg", AsText(image_fixtures::EncodeJPEG(3, 2, 1, grey)));
    Write(game + "/b.gif", AsText(image_fixtures::EncodeGIF(gif)));
    // The file is decoded by its bytes, so a PNG named .bin still loads.
    Write(game + "/c.bin", AsText(Png(Ramp(4, 4), 4, 4)));  // the name does not matter

    ASSERT_EQ(Add("a.jpg", 1), 0);
    EXPECT_EQ(Sprite_Get(0)->width, 3);
    // Quality 100 grey survives to within a step.
    EXPECT_NEAR(double(Pixel(0, 0, 2, 0) & 0xFF), 120, 2);
    ASSERT_EQ(Add("b.gif", 2), 1);
    EXPECT_EQ(Sprite_Get(1)->frameCount, 2);
    EXPECT_EQ(Pixel(1, 0, 0, 0), 0xFFFF0000u);
    // Four columns in two frames puts frame 1's column 0 at column 2 of the GIF.
    EXPECT_EQ(Pixel(1, 1, 0, 1), 0xFF00FF00u) << "column 2 of the screen";
    ASSERT_EQ(Add("c.bin", 1), 2);
    // Pixel (3, 3) of Ramp(4, 4) has red 3, green 3 and blue 7.
    EXPECT_EQ(Pixel(2, 0, 3, 3), 0xFF000000u | 3u << 16 | 3u << 8 | 7u);
}

TEST_F(SpriteFileTest, RemovingTheBackgroundClearsTheBottomLeftColour)
{
    Write(game + "/r.png", AsText(Png(Ramp(4, 3), 4, 3)));
    // The third argument asks for the background to be removed; pixel (1, 0) was painted with the
    // bottom-left colour, so its alpha should drop to 0.
    ASSERT_EQ(Add("r.png", 1, 1), 0);
    EXPECT_EQ(Pixel(0, 0, 1, 0) >> 24, 0u) << "same colour as the bottom-left pixel";
    EXPECT_EQ(Pixel(0, 0, 2, 0) >> 24, 255u);
    EXPECT_TRUE(Sprite_Get(0)->transparent);
    // Without removal the same pixel stays opaque.
    ASSERT_EQ(Add("r.png", 1, 0), 1);
    EXPECT_EQ(Pixel(1, 0, 1, 0) >> 24, 255u);
}

TEST_F(SpriteFileTest, NamesFollowSlotsAndDeletedSlotsStayEmpty)
{
    Write(game + "/s.png", AsText(Png(Ramp(4, 4), 4, 4)));
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(Add("s.png", 1), i);
    // Added sprites are named "__newsprite" followed by their slot.
    EXPECT_EQ(Sprite_FindByName("__newsprite5"), 5);
    EXPECT_EQ(Number("sprite_delete", {Real(5)}), 1);
    EXPECT_EQ(Sprite_FindByName("__newsprite5"), -1);
    EXPECT_STREQ(Sprite_GetName(5), "<undefined>");
    // The second delete of the same slot returns -1.
    EXPECT_EQ(Number("sprite_delete", {Real(5)}), -1);
    EXPECT_EQ(Sprite_Count(), 6) << "slots never move";
    // Slot 5 stays empty, and the next add takes slot 6.
    EXPECT_EQ(Add("s.png", 1), 6);
    EXPECT_EQ(Sprite_FindByName("__newsprite4"), 4) << "erasing one name keeps the others findable";

    // Replace keeps the slot; only the 7- and 9-argument forms act.
    Write(game + "/wide.png", AsText(Png(Ramp(8, 2), 8, 2)));
    // An 8 x 2 image cut into 2 frames replaces slot 2 in place and keeps its name.
    EXPECT_EQ(Number("sprite_replace", {Real(2), Text("wide.png"), Real(2), Real(0), Real(0), Real(0), Real(0)}), 1);
    EXPECT_EQ(Sprite_Get(2)->frameCount, 2);
    EXPECT_EQ(Sprite_FindByName("__newsprite2"), 2);
    EXPECT_EQ(Number("sprite_replace",
                     {Real(2), Text("s.png"), Real(1), Real(0), Real(0), Real(0), Real(0), Real(0)}),
              -1);
    EXPECT_EQ(Sprite_Get(2)->frameCount, 2) << "the 8-argument form does nothing";
    // A missing file returns 0, unlike the -1 of the 8-argument form.
    EXPECT_EQ(Number("sprite_replace", {Real(2), Text("nope.png"), Real(1), Real(0), Real(0), Real(0), Real(0)}), 0);
}

TEST_F(SpriteFileTest, CopiesMergesAndAlphaWorkOnOwnedFrames)
{
    Write(game + "/a.png", AsText(Png(Ramp(6, 4), 6, 4)));
    Write(game + "/b.png", AsText(Png(Ramp(3, 2), 3, 2)));
    // Sprite 0 is two 3 x 4 frames and sprite 1 is one 3 x 2 frame.
    ASSERT_EQ(Add("a.png", 2), 0);  // two 3 x 4 frames
    ASSERT_EQ(Add("b.png", 1), 1);  // one 3 x 2 frame

    const double copy = Number("sprite_duplicate", {Real(0)});
    ASSERT_EQ(copy, 2);
    EXPECT_EQ(Pixel(2, 1, 2, 3), Pixel(0, 1, 2, 3));
    EXPECT_NE(Sprite_Get(2)->textures[0], Sprite_Get(0)->textures[0]) << "a copy has textures of its own";

    // The merge appends sprite 1's frame to the copy, making three frames, and the new frame is
    // stretched to 3 x 4.
    calls.Call("sprite_merge", {Real(2), Real(1)});
    EXPECT_TRUE(calls.reports.empty());
    const CSprite* merged = Sprite_Get(2);
    ASSERT_EQ(merged->frameCount, 3);
    EXPECT_EQ(merged->bitmaps[2]->GetWidth(), 3);
    EXPECT_EQ(merged->bitmaps[2]->GetHeight(), 4) << "resized to the destination";
    EXPECT_EQ(Pixel(2, 2, 0, 3), Pixel(1, 0, 0, 1)) << "row 3 of 4 comes from row 1 of 2";

    // Alpha from brightness: (r + g + b) / 3 of the source frame.
    calls.Call("sprite_set_alpha_from_sprite", {Real(0), Real(1)});
    // Sprite 1's pixel (2, 1) has red 2, green 1 and blue 7, so (2 + 1 + 7) / 3 = 3 becomes the
    // alpha of sprite 0's pixel (2, 1).
    EXPECT_EQ(Pixel(0, 0, 2, 1) >> 24, (2u + 1u + 7u) / 3u);

    // Assign copies sprite 0's two frames into slot 1, which keeps its own name.
    calls.Call("sprite_assign", {Real(1), Real(0)});
    EXPECT_EQ(Sprite_Get(1)->frameCount, 2);
    EXPECT_STREQ(Sprite_Get(1)->name, "__newsprite1");
    calls.Call("sprite_assign", {Real(1), Real(40)});
    EXPECT_TRUE(calls.OnlyReport("Cannot assign to or from non-existing sprite", false));
    calls.Call("sprite_merge", {Real(40), Real(1)});
    EXPECT_TRUE(calls.OnlyReport("Cannot merge to or from non-existing sprite", false));

    // An empty sprite has no bitmaps to merge into.
    const double empty = Sprite_AddEmpty();
    calls.Call("sprite_merge", {Real(empty), Real(1)});
    EXPECT_TRUE(calls.OnlyReport("sprite_merge() requires the destination sprite to have been duplicated", false));
    calls.Call("sprite_add_from_surface", {Real(empty), Real(0), Real(0), Real(0), Real(4), Real(4), Real(0), Real(0)});
    EXPECT_TRUE(calls.OnlyReport("sprite_add_from_surface() requires the destination sprite to have been duplicated",
                                 false));
}

TEST_F(SpriteFileTest, SavedStripsHoldEveryFrameSideBySide)
{
    Write(game + "/a.png", AsText(Png(Ramp(6, 4), 6, 4)));
    ASSERT_EQ(Add("a.png", 2), 0);
    // The strip is written under the save area in a subfolder, and the read below looks for it
    // there.
    calls.Call("sprite_save_strip", {Real(0), Text("out/strip.png")});
    calls.Call("sprite_save", {Real(0), Real(1), Text("one.png")});
    const std::string strip = Read(save + "/out/strip.png");
    int32_t w = 0, h = 0;
    uint8_t* pixels = Image_DecodePNG(reinterpret_cast<const uint8_t*>(strip.data()), uint32_t(strip.size()), &w,
                                      &h, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    const Bytes ramp = Ramp(6, 4);
    // Two 3 x 4 frames side by side rebuild the 6 x 4 ramp byte for byte, including the repainted
    // pixel (1, 0).
    EXPECT_EQ(0, std::memcmp(pixels, ramp.data(), ramp.size())) << "the frames put back together";
    // Each decoded buffer is released with Image_FreeDecoded before the next decode.
    Image_FreeDecoded();
    const std::string one = Read(save + "/one.png");
    pixels = Image_DecodePNG(reinterpret_cast<const uint8_t*>(one.data()), uint32_t(one.size()), &w, &h, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 3);
    // The first byte is red, which is the column, so frame 1 starts at column 3.
    EXPECT_EQ(pixels[0], 3) << "frame 1 starts at column 3";
    Image_FreeDecoded();

    calls.Call("sprite_save", {Real(Sprite_AddEmpty()), Real(0), Text("none.png")});
    EXPECT_NE(Logged().find("sprite_save() failed - no bitmap data available\n"), std::string::npos);
}

TEST_F(SpriteFileTest, TextureBuiltinsAnswerAndNameWhatTheySkip)
{
    Write(game + "/a.png", AsText(Png(Ramp(4, 4), 4, 4)));
    ASSERT_EQ(Add("a.png", 2), 0);
    EXPECT_EQ(Number("sprite_prefetch", {Real(0)}), 0);
    EXPECT_EQ(Number("sprite_flush", {Real(0)}), 0);
    // A missing id still returns 0; the failure appears only in the log.
    EXPECT_EQ(Number("sprite_flush", {Real(9)}), 0);
    EXPECT_NE(Logged().find("sprite_flush: Sprite id 9 not found\n"), std::string::npos);

    // A two-row array is refused; a string element is skipped by position.
    RValue rows;
    NewArray(rows);
    RValue zero = Real(0);
    Value_ArraySetElement(&rows, &zero, 0);
    // An index of ARRAY_ROW_STRIDE puts the element in a second row, and a two-row array is
    // refused with -1.
    Value_ArraySetElement(&rows, &zero, ARRAY_ROW_STRIDE);
    EXPECT_EQ(Number("sprite_flush_multi", {rows}), -1);
    EXPECT_NE(Logged().find("sprite_flush_multi: array parameter invalid\n"), std::string::npos);

    RValue row;
    NewArray(row);
    RValue word = Text("x");
    Value_ArraySetElement(&row, &zero, 0);
    Value_ArraySetElement(&row, &zero, 1);
    Value_ArraySetElement(&row, &word, 2);
    Value_ArraySetElement(&row, &zero, 3);
    Value_Release(&word);
    // The string at index 2 is skipped and named by its index in the log, and the call still
    // returns 0.
    EXPECT_EQ(Number("sprite_prefetch_multi", {row}), 0);
    EXPECT_NE(Logged().find("sprite_prefetch_multi: array entry 2 has wrong type\n"), std::string::npos);
    // A number in place of an array returns -1.
    EXPECT_EQ(Number("sprite_prefetch_multi", {Real(1)}), -1);
    EXPECT_NE(Logged().find("sprite_prefetch_multi: parameter should be array of sprite indices\n"),
              std::string::npos);
}

}  // namespace
}  // namespace sprite_file_test
