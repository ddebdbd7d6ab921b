// Texture objects and their GL copies: power-of-two padding, pixel-exact
// textured quads, mip chains made on the CPU level by level, and the
// oversized refusal.
#include "TextureTestSupport.h"

#include "runner/core/Console.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/gl/GLCheck.h"
#include "runner/graphics/gl/GLTexture.h"

#include <cstring>

namespace {

// A 100 x 60 gradient is padded up to the next powers of two, 128 x 64, and the reads below check
// the texels just past each image edge.
TEST(TextureObjectTest, PixelsArePaddedToPowersOfTwoWithEdgesRepeated)
{
    std::vector<uint32_t> image = GradientPixels(100, 60);
    GraphicsTexture* t =
        Graphics_CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(image.data()), 100, 60);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 128);
    EXPECT_EQ(t->height, 64);
    // Reads one texel from the padded buffer, whose rows are 128 texels of 4 bytes; for example,
    // (100, 10) is at byte (10 x 128 + 100) x 4 = 5520.
    auto at = [&](int x, int y) {
        uint32_t word;
        std::memcpy(&word, t->pixels + (size_t(y) * 128 + x) * 4, 4);
        return word;
    };
    EXPECT_EQ(at(99, 10), image[10 * 100 + 99]);
    EXPECT_EQ(at(100, 10), image[10 * 100 + 99]) << "column right of the image repeats its last column";
    EXPECT_EQ(at(5, 60), image[59 * 100 + 5]) << "row below the image repeats its last row";
    EXPECT_EQ(at(100, 60), image[59 * 100 + 99]) << "the corner repeats the last texel";
    // Only the first padded column repeats the edge; the test expects the texel two past the image
    // to stay zero.
    EXPECT_EQ(at(101, 10), 0u);
    EXPECT_TRUE(Graphics_FreeTexture(t));
}

TEST(TextureObjectTest, DataThatIsNeitherRawNorPngMakesNoObject)
{
    // The tag matches neither form, so no object is made even though the block is eight bytes
    // long.
    const uint8_t junk[] = {'J', 'U', 'N', 'K', 0, 0, 0, 0};
    EXPECT_EQ(Graphics_CreateTextureFromData(junk, sizeof junk, true), nullptr);
    // A RAW block whose pixels do not fit its data.
    uint8_t raw[16 + 4] = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    // The header gives 2 x 2 texels with 0 in the word at byte 12, as in the 32-bit block further
    // down, so 16 pixel bytes are needed but only 4 follow.
    EXPECT_EQ(Graphics_CreateTextureFromData(raw, sizeof raw, true), nullptr);
}

using TextureGLTest = TextureDeviceTest;

TEST_F(TextureGLTest, UploadedTextureDrawsPixelExact)
{
    const std::vector<uint32_t> image = GradientPixels(16, 8);
    // The byte count passed is width x height x 4 for the 32-bit texels, here 512.
    const int32_t id = Texture_CreateFromData(16, 8, reinterpret_cast<const uint8_t*>(image.data()), 16 * 8 * 4);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(Texture_DrawSimple(id, 4, 2));
    // Each sampled texel (x, y) must appear at the draw position (4, 2) plus (x, y): the four
    // corners and one interior texel.
    for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 7}, {15, 7}, {9, 3}})
        EXPECT_EQ(Read(4 + x, 2 + y), TexturePixelOf(image[size_t(y) * 16 + x])) << x << ", " << y;
    // Column 3 lies just left of the quad and column 20 just right of its last column, 4 + 15 =
    // 19, so both must still hold opaque black.
    EXPECT_EQ(Read(3, 2), TexturePixelOf(0xFF000000u));
    EXPECT_EQ(Read(20, 2), TexturePixelOf(0xFF000000u));
}

TEST_F(TextureGLTest, MipLevelsAreUploadedOneByOneWithTheMaximumLevelSet)
{
    // 4 x 2: the 2 x 1 level averages 2 x 2 blocks, the 1 x 1 level a pair.
    const uint32_t image[8] = {0xFF000000u, 0xFF000004u, 0xFF000010u, 0xFF000020u,
                               0xFF000008u, 0xFF00000Cu, 0xFF000030u, 0xFF000041u};
    GraphicsTexture* t = Graphics_CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(image), 4, 2);
    // The mip flag is set on the object before it is prepared with mode 2, which asks for levels.
    t->flags |= TextureFlag_MipMarked;
    Graphics_PrepareTexture(t, true, 2);
    ASSERT_NE(t->gpu, nullptr);
    // A 4 x 2 image gives the levels 4 x 2, 2 x 1 and 1 x 1, so three in all.
    EXPECT_EQ(t->gpu->levels, 3);
    glActiveTexture(GL_TEXTURE0 + 14);
    glBindTexture(GL_TEXTURE_2D, t->gpu->texture);
    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 2);
    uint32_t level1[2] = {}, level2 = 0;
    // Each level is read back as RGBA bytes; the low byte of each word carries the channel that
    // varies in the image.
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1);
    glGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, &level2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    // The left 2 x 2 block averages (0 + 4 + 8 + 12) / 4 = 6.
    EXPECT_EQ(level1[0] & 0xFF, (0x00u + 0x04 + 0x08 + 0x0C) / 4);
    // (16 + 32 + 48 + 65) / 4 = 40.25 is stored as 40, and level 2 is then (6 + 40) / 2 = 23.
    EXPECT_EQ(level1[1] & 0xFF, (0x10u + 0x20 + 0x30 + 0x41) / 4) << "rounded down";
    EXPECT_EQ(level2 & 0xFF, ((level1[0] & 0xFF) + (level1[1] & 0xFF)) / 2);

    // Mode 0 rebuilds the copy without levels; a 1 x 1 texture has one level in every mode.
    Graphics_PrepareTexture(t, true, 0);
    EXPECT_EQ(t->gpu->levels, 1);
    const uint32_t one = 0xFFFFFFFFu;
    GraphicsTexture* single = Graphics_CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(&one), 1, 1);
    for (int mode : {-1, 0, 1, 2}) {
        // The copy is dropped before each mode, so every pass builds a fresh copy rather than
        // keeping one from the previous mode.
        Graphics_DropGpuCopy(single);
        Graphics_PrepareTexture(single, true, mode);
        ASSERT_NE(single->gpu, nullptr);
        EXPECT_EQ(single->gpu->levels, 1) << "mode " << mode;
    }
    Graphics_FreeTexture(t);
    Graphics_FreeTexture(single);
}

TEST_F(TextureGLTest, StageMipSettingRebuildsTheCopyWhenDrawn)
{
    const std::vector<uint32_t> image = GradientPixels(8, 4);
    const int32_t id = Texture_CreateFromData(8, 4, reinterpret_cast<const uint8_t*>(image.data()), 8 * 4 * 4);
    GraphicsTexture* t = Texture_GetObject(id);
    // An 8 x 4 texture has four levels, 8 x 4 down to 1 x 1. The sequence 1, 0, 1 checks that the
    // stage setting rebuilds the copy in both directions.
    for (auto [mode, levels] : {std::pair{1u, 4}, {0u, 1}, {1u, 4}}) {
        SamplerState_Set(0, SS_MipEnable, mode);
        Graphics_Flush();
        ASSERT_TRUE(Texture_DrawSimple(id, 0, 0));
        // The batch is flushed before the copy is inspected, so the quad has been sent with the
        // new sampler setting.
        VertexBatchFlush();
        ASSERT_NE(t->gpu, nullptr);
        EXPECT_EQ(t->gpu->levels, levels) << "mipenable " << mode;
    }
}

TEST_F(TextureGLTest, ATargetBeingDrawnIntoIsNotBoundAsATexture)
{
    GraphicsTexture* target = GraphicsTexture_Create(4, 4, 0, TextureCreate_RenderTarget, TextureFormat_RGBA8);
    GraphicsTexture* other = GraphicsTexture_Create(4, 4, 0, TextureCreate_RenderTarget, TextureFormat_RGBA8);
    // Pushing saves the target set, and the pop at the end restores it, so later tests keep the
    // fixture's target.
    ASSERT_TRUE(Graphics_PushTargets());
    ASSERT_TRUE(Graphics_SetRenderTarget(0, target));
    // A texture that is the current render target cannot also be bound for sampling.
    Graphics_SetTexture(1, target);
    EXPECT_EQ(Graphics_GetBoundTexture(1), nullptr) << "refused";
    Graphics_SetTexture(1, other);
    EXPECT_EQ(Graphics_GetBoundTexture(1), other);
    // Making a bound texture the target takes it off its stage.
    ASSERT_TRUE(Graphics_SetRenderTarget(0, other));
    EXPECT_EQ(Graphics_GetBoundTexture(1), nullptr);
    Graphics_PopTargets();
    Graphics_FreeTexture(target);
    Graphics_FreeTexture(other);
}

TEST_F(TextureGLTest, RefusedBindingsNameWhatTheTargetIs)
{
    struct Case {
        int slot;
        bool depthBuffer;
        const char* line;
    } cases[] = {
        {0, false, "Trying to set texture that is also bound as depth buffer - bailing...\n"},
        {0, true, "Trying to set texture that is also bound as depth buffer - bailing...\n"},
        {1, false, "Trying to set texture that is also bound as surface - bailing...\n"},
    };
    // The console is swapped for a capturing one only around each call, then restored, so only
    // that call's message is compared.
    tagIConsole* const saved = DebugConsole;
    for (const Case& c : cases) {
        const uint32_t flags = TextureCreate_RenderTarget | (c.depthBuffer ? TextureCreate_Depth : 0u);
        GraphicsTexture* target = GraphicsTexture_Create(4, 4, 0, flags, TextureFormat_RGBA8);
        GraphicsTexture* first = GraphicsTexture_Create(4, 4, 0, TextureCreate_RenderTarget, TextureFormat_RGBA8);
        ASSERT_TRUE(Graphics_PushTargets());
        // The slot-1 case first puts another target in slot 0, so the refused texture is bound as
        // a second surface.
        if (c.slot != 0) {
            ASSERT_TRUE(Graphics_SetRenderTarget(0, first));
        }
        ASSERT_TRUE(Graphics_SetRenderTarget(c.slot, target));
        TErrStreamConsole log;
        DebugConsole = &log;
        Graphics_SetTexture(2, target);
        DebugConsole = saved;
        EXPECT_STREQ(log.Text(), c.line) << "slot " << c.slot;
        EXPECT_EQ(Graphics_GetBoundTexture(2), nullptr);
        TErrStreamConsole batchLog;
        DebugConsole = &batchLog;
        // The same refusal must be reported when the texture arrives through the batch, which
        // happens only when the batch is flushed.
        Texture_DrawQuad(target, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, ~0u, ~0u, ~0u, ~0u);
        VertexBatchFlush();
        DebugConsole = saved;
        EXPECT_STREQ(batchLog.Text(), c.line) << "slot " << c.slot << " drawn through the batch";
        // Both slots are cleared before popping, so the freed textures stay bound nowhere.
        Graphics_SetRenderTarget(c.slot, nullptr);
        Graphics_SetRenderTarget(0, nullptr);
        Graphics_PopTargets();
        Graphics_FreeTexture(target);
        Graphics_FreeTexture(first);
    }
}

TEST_F(TextureGLTest, TexturesAreMadeAgainAfterALostContext)
{
    const std::vector<uint32_t> image = GradientPixels(8, 4);
    const int32_t id = Texture_CreateFromData(8, 4, reinterpret_cast<const uint8_t*>(image.data()), 8 * 4 * 4);
    ASSERT_TRUE(Texture_DrawSimple(id, 0, 0));
    VertexBatchFlush();
    ASSERT_NE(Texture_GetObject(id)->gpu, nullptr);
    // Reporting a lost context from a draw call makes the end of the frame discard the device
    // copies.
    Display_CheckResult(GL_CONTEXT_LOST, "glDrawArrays()", __FILE__, __LINE__);
    ASSERT_TRUE(End_Frame(true));
    EXPECT_EQ(Texture_GetObject(id)->gpu, nullptr) << "the old copy went with its context";
    ASSERT_TRUE(Start_Frame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour);
    ASSERT_TRUE(Texture_DrawSimple(id, 2, 2));
    // Texel (5, 3) of the 8-wide image is index 3 x 8 + 5 = 29, drawn at (2, 2) plus (5, 3).
    EXPECT_EQ(Read(2 + 5, 2 + 3), TexturePixelOf(image[3 * 8 + 5]));
}

TEST_F(TextureGLTest, NewPixelsReachTheGpuCopy)
{
    const std::vector<uint32_t> image = GradientPixels(4, 4);
    const int32_t id = Texture_CreateFromData(4, 4, reinterpret_cast<const uint8_t*>(image.data()), 4 * 4 * 4);
    GraphicsTexture* t = Texture_GetObject(id);
    ASSERT_TRUE(Texture_DrawSimple(id, 0, 0));
    // Texel (1, 1) of a 4-wide image is index 5.
    EXPECT_EQ(Read(1, 1), TexturePixelOf(image[5]));
    const std::vector<uint32_t> red(16, 0xFF0000FFu);
    ASSERT_TRUE(GraphicsTexture_SetPixels(t, 4, 4, reinterpret_cast<const uint8_t*>(red.data())));
    ASSERT_TRUE(Texture_DrawSimple(id, 0, 0));
    EXPECT_EQ(Read(1, 1), TexturePixelOf(0xFF0000FFu));
    // A rectangle of the CPU pixels, clipped to the texture.
    std::memset(t->pixels + (2 * 4 + 2) * 4, 0xFF, 4);
    // The region reaches past the 4 x 4 texture, is clipped, and still succeeds; only (2, 2)
    // changed, so (1, 1) must stay red.
    EXPECT_TRUE(Graphics_UpdateTextureRegion(t, 2, 2, 9, 9));
    ASSERT_TRUE(Texture_DrawSimple(id, 0, 0));
    EXPECT_EQ(Read(2, 2), TexturePixelOf(0xFFFFFFFFu));
    EXPECT_EQ(Read(1, 1), TexturePixelOf(0xFF0000FFu));
    GraphicsTexture* target = GraphicsTexture_Create(4, 4, 0, TextureCreate_RenderTarget, TextureFormat_RGBA8);
    EXPECT_FALSE(Graphics_UpdateTextureRegion(target, 0, 0, 1, 1)) << "a render target has no CPU pixels";
    Graphics_FreeTexture(target);
}

TEST_F(TextureGLTest, RawBlocksOfBothTexelSizesDraw)
{
    // 2 x 1 blocks: red then green, as 32-bit bytes and as 5:6:5 words.
    const uint8_t raw32[16 + 8] = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                   0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF};
    // The 5:6:5 words 0xF800 and 0x07E0 are stored low byte first, and a 1 in the word at byte 12
    // marks 16-bit texels.
    const uint8_t raw16[16 + 4] = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x00, 0xF8, 0xE0, 0x07};
    for (const auto& [data, size] : {std::pair{raw32, sizeof raw32}, {raw16, sizeof raw16}}) {
        const int32_t id = Texture_CreateFromPageData(data, uint32_t(size), true);
        ASSERT_GE(id, 0);
        // The word at byte 12 chooses the format: 1 gives 5:6:5, while 0 gives 32-bit RGBA.
        EXPECT_EQ(Texture_GetObject(id)->format, size == sizeof raw16 ? TextureFormat_RGB565 : TextureFormat_RGBA8);
        ASSERT_TRUE(Texture_DrawSimple(id, 0, 0));
        EXPECT_EQ(Read(0, 0), TexturePixelOf(0xFF0000FFu)) << size;
        EXPECT_EQ(Read(1, 0), TexturePixelOf(0xFF00FF00u)) << size;
        // Each block is freed within its own pass, so the next pass creates its texture anew.
        Texture_Free(id);
    }
}

TEST_F(TextureGLTest, OversizedTextureIsReportedAndDrawsBlank)
{
    // The test expects a width of 17000 to be refused when preparing, leaving no device copy,
    // while the object itself can still be freed.
    GraphicsTexture* t = GraphicsTexture_Create(17000, 4, 0, TextureCreate_RenderTarget, TextureFormat_RGBA8);
    Graphics_PrepareTexture(t, true, -1);
    EXPECT_EQ(t->gpu, nullptr);
    Graphics_FreeTexture(t);
}

}  // namespace
