// Texture rectangles on the headless GL device: grabs clipped at the edges
// (zeros where the rectangle leaves the texture), writes of whole and
// partial blocks read back byte for byte, pixel reads of the surface being
// drawn into, and the pixel helpers.
#include "TextureTestSupport.h"

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Readback.h"
#include "runner/graphics/TextureObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Writes a known gradient into a 16 x 16 surface texture, then grabs rectangles back to check
// round trips, clipping with zero fill, partial writes, pixel reads and the byte helpers. Grabbed
// blocks come from MemoryManager and are held in Block, so BlockFree returns them through
// MemoryManager_Free. WordAt reads one 4-byte pixel from a block of the given width whose rows are
// packed with no padding.
struct BlockFree {
    void operator()(uint8_t* p) const { MemoryManager_Free(p); }
};
using Block = std::unique_ptr<uint8_t, BlockFree>;

uint32_t WordAt(const uint8_t* block, int width, int x, int y)
{
    uint32_t word = 0;
    std::memcpy(&word, block + (size_t(y) * size_t(width) + size_t(x)) * 4, 4);
    return word;
}

class ReadbackTest : public TextureDeviceTest {
protected:
    void TearDown() override
    {
        // Draws into the frame until the target stack is empty, then frees the surfaces, before
        // the device is torn down.
        while (Surface_StackDepth() > 0)
            Surface_ResetTarget();
        Surface_FreeAll();
        TextureDeviceTest::TearDown();
    }
    // A 16 x 16 surface filled with the gradient; its texture.
    GraphicsTexture* GradientSurface(int32_t* id)
    {
        *id = Surface_Create(16, 16, -1);
        // Surface_Create returns an id; the texture object is looked up through the surface's
        // texture handle.
        GraphicsTexture* texture = Texture_GetObject(Surface_GetTexture(*id));
        const std::vector<uint32_t> gradient = GradientPixels(16, 16);
        EXPECT_TRUE(Graphics_PutTextureRect(reinterpret_cast<const uint8_t*>(gradient.data()), texture, 0, 0, 16, 16));
        return texture;
    }
};

TEST_F(ReadbackTest, AWholeBlockWrittenReadsBackTheSameBytes)
{
    int32_t id = -1;
    GraphicsTexture* texture = GradientSurface(&id);
    ASSERT_NE(texture, nullptr);
    const std::vector<uint32_t> gradient = GradientPixels(16, 16);
    Block grabbed(Graphics_GrabTextureRect(texture, 0, 0, 16, 16));
    ASSERT_NE(grabbed, nullptr);
    // A full-size write followed by a full-size grab must match byte for byte.
    EXPECT_EQ(std::memcmp(grabbed.get(), gradient.data(), gradient.size() * 4), 0);
}

TEST_F(ReadbackTest, GrabsAreClippedToTheTextureAndZeroOutsideIt)
{
    int32_t id = -1;
    GraphicsTexture* texture = GradientSurface(&id);
    const std::vector<uint32_t> gradient = GradientPixels(16, 16);
    // Only the lower-right 10 x 10 of this 20 x 20 rectangle overlaps the texture, holding texture
    // pixels (0..9, 0..9); everything else is 0.
    Block block(Graphics_GrabTextureRect(texture, -10, -10, 20, 20));
    ASSERT_NE(block, nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint32_t expected = x < 10 || y < 10 ? 0u : gradient[size_t(y - 10) * 16 + size_t(x - 10)];
            ASSERT_EQ(WordAt(block.get(), 20, x, y), expected) << x << "," << y;
        }
    // Past the right and bottom edges the rest is 0 too.
    Block corner(Graphics_GrabTextureRect(texture, 14, 15, 4, 2));
    ASSERT_NE(corner, nullptr);
    // Block column 1 is texture (15, 15); column 2 is x = 16 and row 1 is y = 16, both off the
    // texture.
    EXPECT_EQ(WordAt(corner.get(), 4, 1, 0), gradient[15 * 16 + 15]);
    EXPECT_EQ(WordAt(corner.get(), 4, 2, 0), 0u);
    EXPECT_EQ(WordAt(corner.get(), 4, 0, 1), 0u);

    const struct {
        int x, y, width, height;
    } nothing[] = {{16, 0, 4, 4}, {0, 16, 4, 4}, {-4, 0, 4, 4}, {0, 0, 0, 4}, {0, 0, 4, -1}, {0, 0, 0x7FFFFFFF, 4}};
    for (const auto& r : nothing)
        EXPECT_EQ(Graphics_GrabTextureRect(texture, r.x, r.y, r.width, r.height), nullptr)
            << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

TEST_F(ReadbackTest, APartialWriteGoesRowByRowAndSkipsWhatLiesOutside)
{
    int32_t id = -1;
    GraphicsTexture* texture = GradientSurface(&id);
    const std::vector<uint32_t> gradient = GradientPixels(16, 16);
    // A 4 x 4 block numbered 1..16, written at (-1, 13): its first column
    // and its last row fall off the texture.
    std::vector<uint32_t> block(16);
    for (uint32_t i = 0; i < 16; ++i)
        block[i] = 0xFF000000u | (i + 1);
    // Block column c lands at texture x = c - 1, so texture x reads block column x + 1; block rows
    // 0..2 land on texture rows 13..15.
    ASSERT_TRUE(Graphics_PutTextureRect(reinterpret_cast<const uint8_t*>(block.data()), texture, -1, 13, 4, 4));
    Block back(Graphics_GrabTextureRect(texture, 0, 0, 16, 16));
    ASSERT_NE(back, nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool written = x < 3 && y >= 13;
            const uint32_t expected =
                written ? block[size_t(y - 13) * 4 + size_t(x + 1)] : gradient[size_t(y) * 16 + size_t(x)];
            ASSERT_EQ(WordAt(back.get(), 16, x, y), expected) << x << "," << y;
        }
    // A write lying wholly off the texture returns false.
    EXPECT_FALSE(Graphics_PutTextureRect(reinterpret_cast<const uint8_t*>(block.data()), texture, 16, 0, 4, 4));
}

TEST_F(ReadbackTest, APixelIsReadFromTheSurfaceBeingDrawnIntoElseFromTheFrame)
{
    int32_t id = -1;
    GradientSurface(&id);
    const std::vector<uint32_t> gradient = GradientPixels(16, 16);
    ASSERT_TRUE(Surface_SetTarget(id));
    // While the surface is the draw target, pixels come from it, and 0 comes back beyond its edge.
    EXPECT_EQ(Graphics_GetPixel(3, 5), gradient[5 * 16 + 3]);
    EXPECT_EQ(Graphics_GetPixel(16, 0), 0u);  // off the surface
    ASSERT_TRUE(Surface_ResetTarget());
    Graphics_Clear(0xFF336699u, 1.0f, 0, Clear_Colour);
    EXPECT_EQ(Graphics_GetPixel(kWidth - 1, kHeight - 1), 0xFF336699u);
    // Only the first two of the four columns lie in the frame; the rest read 0.
    Block frame(Graphics_GrabFrameRect(kWidth - 2, 0, 4, 1));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(WordAt(frame.get(), 4, 1, 0), 0xFF336699u);
    EXPECT_EQ(WordAt(frame.get(), 4, 2, 0), 0u);
}

TEST(PixelHelpers, OpaqueAndRedBlueSwap)
{
    uint8_t pixels[8] = {1, 2, 3, 0, 5, 6, 7, 8};
    // Over 2 x 1 pixels, SetOpaque sets byte 3 of each to 255 and SwapRedBlue swaps bytes 0 and 2.
    Pixels_SetOpaque(pixels, 2, 1);
    Pixels_SwapRedBlue(pixels, 2, 1);
    const uint8_t expected[8] = {3, 2, 1, 255, 7, 6, 5, 255};
    EXPECT_EQ(std::memcmp(pixels, expected, 8), 0);
}

}  // namespace
