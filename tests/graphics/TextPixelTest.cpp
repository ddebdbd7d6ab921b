// Text on the headless GL device, read back from the frame: the glyphs of
// the builtin font and of a DejaVu font file cover exactly the pixels
// FreeType's own rendering puts at the pen (and string_width adds up
// FreeType's advances), and the glyph boxes of a data-file font land where
// wrapping, both alignments and a turn put them.
#include "tests/room/RoomTestSupport.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/data/FontTable.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawState.h"
#include "runner/data/Text.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/gl/GLDevice.h"
#include "tests/graphics/TextFixtures.h"
#include "tests/support/SandboxFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace text_pixel_test {
namespace {

// The window and frame size; every glyph position below is checked within these 64x32 pixels.
constexpr int kWidth = 64, kHeight = 32;
const char kMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A character as FreeType renders it at 96 dpi: its coverage, and where
// it lies from the pen's top-left corner (below the ascender line).
struct Rendered {
    // left, top, width and rows come from the glyph image; advance is the pen step rounded up to
    // whole pixels.
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

Rendered RenderWithFreeType(const char* file, int points, char c)
{
    Rendered out;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, file, 0, &face), 0) << file;
    // The size is given in 26.6 fixed point, hence points * 64, at 96 dpi both ways.
    EXPECT_EQ(FT_Set_Char_Size(face, 0, points * 64, 96, 96), 0);
    EXPECT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT | FT_LOAD_RENDER), 0);
    const FT_GlyphSlot slot = face->glyph;
    out.left = slot->bitmap_left;
    // The ascender and bearing are in 26.6 units; adding 63 and shifting by 6 rounds up to whole
    // pixels the distance from the ascender line to the glyph's top.
    out.top = int((face->size->metrics.ascender - slot->metrics.horiBearingY + 63) >> 6);
    out.advance = int((slot->metrics.horiAdvance + 63) >> 6);
    out.width = int(slot->bitmap.width);
    out.rows = int(slot->bitmap.rows);
    // Copies row by row through the pitch, so any padding at the row ends is dropped and coverage
    // is packed at width bytes per row.
    for (int r = 0; r < out.rows; ++r)
        for (int x = 0; x < out.width; ++x)
            out.coverage.push_back(slot->bitmap.buffer[r * slot->bitmap.pitch + x]);
    // The face and library are freed on every call, so each call loads the font file again.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

struct Box {
    // Starts inverted, so a region with no lit pixel stays equal to Box{}, and the first lit pixel
    // sets all four edges.
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    bool operator==(const Box&) const = default;
};
void PrintTo(const Box& b, std::ostream* os) { *os << "[" << b.left << "," << b.top << " - " << b.right << "," << b.bottom << "]"; }

class TextPixelTest : public room_test::RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        // Static, so video and the GL library are set up once per process and every later test
        // reuses that result.
        static const bool videoUp = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoUp) << SDL_GetError();
        window_ = SDL_CreateWindow("text", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(Graphics_Init(window_, kWidth, kHeight, 0));
        // f_fixed is the only data-file font loaded, so it becomes font 0.
        ASSERT_TRUE(Load(text_fixtures::FixedFontFile())) << Wad_LoadError();
        ASSERT_TRUE(Start_Frame());
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetView(0, 0, kWidth, kHeight, 0);
        Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour | Clear_Depth);
        GameHeader.newObjectModel = true;
        Text_Free();
        // White text gives 255 in the red channel wherever a glyph fully covers a pixel, matching
        // FreeType's coverage scale.
        Draw_SetColour(0xFFFFFF);
        sandbox_.Enter();
    }
    void TearDown() override
    {
        sandbox_.Leave();
        // Draws any batched glyphs before the fonts and the device are freed.
        VertexBatchFlush();
        Text_Free();
        Font_FreeAll();
        RoomFixture::TearDown();
        Graphics_Shutdown();
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
    }

    // The red channel of the frame, top row first.
    std::vector<uint8_t> Frame()
    {
        // Flushes so batched text is drawn before the read.
        VertexBatchFlush();
        GLint previous = 0;
        // The previous read binding is saved and put back, so the read does not change which
        // framebuffer later reads use.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLDevice_Get()->FrameFramebuffer());
        std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
        std::vector<uint8_t> red(size_t(kWidth) * kHeight);
        for (size_t i = 0; i < red.size(); ++i)
            red[i] = rgba[i * 4];
        return red;
    }

    // Every pixel against the FreeType image placed at (x, y) plus its
    // offsets: answers how many differ by more than one step.
    int Mismatches(const std::vector<uint8_t>& frame, const Rendered& glyph, int x, int y)
    {
        // For a glyph drawn at (20, 4) with left 1 and top 3, frame pixel (21, 7) is compared with
        // coverage[0]. Every pixel outside the image must be 0.
        int bad = 0;
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                const int c = px - x - glyph.left, r = py - y - glyph.top;
                const int expected = c >= 0 && c < glyph.width && r >= 0 && r < glyph.rows
                                         ? glyph.coverage[size_t(r) * size_t(glyph.width) + size_t(c)]
                                         : 0;
                const int actual = frame[size_t(py) * kWidth + size_t(px)];
                // A difference of one step is allowed. All mismatches are counted, but only the
                // first five are reported.
                if (std::abs(actual - expected) > 1 && ++bad <= 5)
                    ADD_FAILURE() << "pixel (" << px << ", " << py << "): " << actual << ", FreeType " << expected;
            }
        return bad;
    }

    static Box LitBox(const std::vector<uint8_t>& frame, int firstRow, int lastRow)
    {
        Box box;
        // The rows from firstRow to lastRow are both included; a pixel counts as lit above 128.
        for (int y = firstRow; y <= lastRow; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (frame[size_t(y) * kWidth + size_t(x)] > 128) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    SDL_Window* window_ = nullptr;
    SandboxFolders sandbox_;
};

TEST_F(TextPixelTest, TheBuiltinFontsGlyphsLandWhereFreeTypePutsThem)
{
    // -1 selects the builtin font, which is compared with DejaVu Sans Mono at 11 points.
    Text_SetFont(-1);
    for (char c : {'A', 'g', '@'}) {
        // Cleared for each character, so each comparison sees only that one glyph.
        Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour | Clear_Depth);
        const char text[2] = {c, 0};
        Text_Draw(20, 4, text, -1, -1);
        EXPECT_EQ(Mismatches(Frame(), RenderWithFreeType(kMono, 11, c), 20, 4), 0) << c;
    }
}

TEST_F(TextPixelTest, ADejaVuFontFilesGlyphsAndWidthsAreFreeTypes)
{
    ASSERT_TRUE(std::filesystem::exists(kSans)) << "fonts-dejavu-core is installed by scripts/install-deps.sh";
    // Copied into the sandbox's game folder, where Font_Add looks for "sans.ttf".
    std::filesystem::copy_file(kSans, sandbox_.game + "/sans.ttf");
    const int32_t font = Font_Add("sans.ttf", 12, false, false, 32, 127);
    Text_SetFont(font);
    ASSERT_EQ(Text_GetFont(), font);
    for (char c : {'g', 'W'}) {
        Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour | Clear_Depth);
        const char text[2] = {c, 0};
        Text_Draw(10, 3, text, -1, -1);
        EXPECT_EQ(Mismatches(Frame(), RenderWithFreeType(kSans, 12, c), 10, 3), 0) << c;
    }
    int advances = 0;
    // The string's length excludes the terminator, so the sum covers the seven characters, the
    // space included.
    for (char c : std::string("Wrap me"))
        advances += RenderWithFreeType(kSans, 12, c).advance;
    EXPECT_EQ(Text_GetWidth("Wrap me", -1, -1), advances);
}

TEST_F(TextPixelTest, WrappedCentredAndTurnedTextFillsTheGlyphBoxes)
{
    Text_SetFont(0);
    // Two lines of separation 14: "aaaa" (20 wide) and "bb" (10 wide),
    // each centred on x 32.
    Text_SetHAlign(1);
    // "aaaa bb" needs 4*5 + 5 + 2*5 = 35 pixels, more than 30, so it wraps after the space. "aaaa"
    // is 20 wide and centred on 32, so it runs from x 22 to 41.
    Text_Draw(32, 2, "aaaa bb", 14, 30);
    std::vector<uint8_t> frame = Frame();
    // Rows 2..13: 12 rows of glyph from y 2.
    EXPECT_EQ(LitBox(frame, 0, 15), (Box{22, 2, 41, 13}));
    EXPECT_EQ(LitBox(frame, 14, 15), Box{}) << "nothing between the lines";
    // The second line starts at y 2 + 14 = 16. "bb" is 10 wide centred on 32, so x 27..36 and rows
    // 16..27.
    EXPECT_EQ(LitBox(frame, 16, kHeight - 1), (Box{27, 16, 36, 27}));

    // Turned a quarter: "ab" runs up from (10, 30), each glyph 12 across.
    Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour | Clear_Depth);
    Text_SetHAlign(0);
    Text_DrawTransformed(10, 30, "ab", -1, -1, 1, 1, 90);
    frame = Frame();
    // Turned 90 degrees, the glyphs' 12 rows become x 10..21, and the two 5-pixel shifts run from
    // y 29 up to 20.
    EXPECT_EQ(LitBox(frame, 0, kHeight - 1), (Box{10, 20, 21, 29}));
}

}  // namespace
}  // namespace text_pixel_test
