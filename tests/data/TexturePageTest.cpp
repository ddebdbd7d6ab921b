// Texture pages and page entries: pages handed to the graphics layer,
// entries bound to their pages' textures in place, handles for scripts,
// frames read back from pages, and damaged chunks refused.
#include <gmock/gmock.h>

#include <SDL.h>

#include <cstring>

#include "runner/core/MemoryManager.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;
using ::testing::HasSubstr;

namespace {

// The texture object behind a page's texture id; fails the test when the
// page has none.
const GraphicsTexture* PageTexture(int32_t page)
{
    const GraphicsTexture* t = Texture_GetObject(Texture_PageTextureId(page));
    EXPECT_NE(t, nullptr) << "page " << page;
    return t;
}

// Takes `count` texture slots, so that the textures the load makes get ids
// that differ from their page numbers.
void TakeTextureSlots(int32_t count)
{
    const uint8_t pixel[4] = {0, 0, 0, 0xFF};
    for (int32_t i = 0; i < count; ++i)
        Texture_CreateFromData(1, 1, pixel, 4);
}

class TexturePageTest : public LoaderTest {
protected:
    void TearDown() override
    {
        LoaderTest::TearDown();
        Texture_FreeAll();
    }

    // Two sprites whose four frames fill two 9-pixel pages: the 6 x 6 ring
    // crops to 4 x 4, so its three frames share page 0, a pixel apart.
    static datafile::DataFileDesc TwoPages()
    {
        datafile::DataFileDesc desc;
        desc.texturePageSize = 9;
        datafile::SpriteDesc ring;
        ring.name = "spr_ring";
        ring.width = ring.height = 6;
        ring.frameCount = 3;
        ring.colour = 0x3040C0;
        ring.masks = {{"......", "..##..", ".####.", ".####.", "..##..", "......"}};
        datafile::SpriteDesc block;
        block.name = "spr_block";
        block.width = block.height = 8;
        desc.sprites = {ring, block};
        return desc;
    }

    // The file offset of TPAG entry i in `image_` (or in `bytes`).
    static uint32_t EntryOffset(const std::vector<uint8_t>& bytes, uint32_t i)
    {
        return U32(bytes, FindChunk(bytes, "TPAG").payload + 4 + 4 * i);
    }

    static int16_t PageField(const std::vector<uint8_t>& bytes, uint32_t entry)
    {
        return int16_t(bytes.at(entry + 20) | bytes.at(entry + 21) << 8);
    }

    static void SetPageField(std::vector<uint8_t>& bytes, uint32_t entry, int16_t page)
    {
        bytes.at(entry + 20) = uint8_t(page);
        bytes.at(entry + 21) = uint8_t(uint16_t(page) >> 8);
    }
};

TEST_F(TexturePageTest, PagesBecomeTexturesAndEntriesHoldTheirPagesIds)
{
    TakeTextureSlots(40);
    const auto bytes = datafile::DataFile_Build(TwoPages());
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    ASSERT_EQ(Texture_PageCount(), 2);
    EXPECT_EQ(Texture_PageTextureId(0), 40);
    EXPECT_EQ(Texture_PageTextureId(1), 41);
    EXPECT_EQ(Texture_PageTextureId(2), -1);
    for (int32_t page = 0; page < 2; ++page) {
        const GraphicsTexture* t = PageTexture(page);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->source[0], 0x89);
        EXPECT_NE(t->flags & TextureFlag_NoDownscale, 0u) << "no page asks to be kept";
        EXPECT_LE(t->sourceSize, uint32_t(image_.data() + image_.size() - t->source));
        EXPECT_EQ(t->width, page == 0 ? 9 : 8) << "pages decode to their packed size";
    }
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t entry = EntryOffset(bytes, i);
        EXPECT_EQ(PageField(image_, entry), 40 + PageField(bytes, entry)) << "entry " << i;
    }
    // The ring's three crops share page 0; the block fills page 1.
    EXPECT_EQ(PageField(bytes, EntryOffset(bytes, 2)), 0);
    EXPECT_EQ(PageField(bytes, EntryOffset(bytes, 3)), 1);
    for (int32_t page = 0; page < 2; ++page)
        EXPECT_EQ(PageTexture(page)->flags & TextureFlag_MipMarked, 0u) << "no extra words in the writer's pages";
}

TEST_F(TexturePageTest, EntriesNamingNoPageAreReportedAndLeftAsTheyAre)
{
    TakeTextureSlots(1);
    auto bytes = datafile::DataFile_Build(TwoPages());
    SetPageField(bytes, EntryOffset(bytes, 1), -1);
    SetPageField(bytes, EntryOffset(bytes, 2), 2);  // the page count
    // Two slots naming one entry bind it once: page 0 becomes id 1, which
    // a second binding would take for page 1 and turn into id 2.
    const uint32_t tpag = FindChunk(bytes, "TPAG").payload;
    PutU32(bytes, tpag + 4 + 4 * 3, EntryOffset(bytes, 0));
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    EXPECT_EQ(PageField(image_, EntryOffset(bytes, 0)), 1);
    EXPECT_EQ(PageField(image_, EntryOffset(bytes, 1)), -1);
    EXPECT_EQ(PageField(image_, EntryOffset(bytes, 2)), 2);
    EXPECT_EQ(MainText().find("what!!!!\n"), MainText().rfind("what!!!!\n") - 9) << MainText();
}

TEST_F(TexturePageTest, RecordFlagsAndExtraWordsReachTheGraphicsLayer)
{
    for (int32_t model : {2, 1}) {
        Fresh();
        Texture_FreeAll();
        TakeTextureSlots(5);
        auto desc = TwoPages();
        desc.header.objectModel = model;
        auto bytes = datafile::DataFile_Build(desc);
        const uint32_t txtr = FindChunk(bytes, "TXTR").payload;
        const uint32_t record = U32(bytes, txtr + 4);
        PutU32(bytes, record, 1);  // keep
        if (model == 2)
            PutU32(bytes, record + 4, 0x55);
        ASSERT_TRUE(Load(bytes)) << Wad_LoadError() << " model " << model;
        ASSERT_EQ(Texture_PageCount(), 2);
        const GraphicsTexture* first = PageTexture(0);
        const GraphicsTexture* second = PageTexture(1);
        ASSERT_TRUE(first != nullptr && second != nullptr);
        EXPECT_EQ(first->tableId, 5);
        EXPECT_EQ(first->flags & TextureFlag_NoDownscale, 0u) << "kept";
        EXPECT_NE(second->flags & TextureFlag_NoDownscale, 0u);
        // The older record reads its image offset at +4.
        EXPECT_EQ(first->source - image_.data(), U32(bytes, record + (model == 2 ? 8 : 4)));
        EXPECT_EQ(first->width, 9) << "model " << model;
        EXPECT_EQ((first->flags & TextureFlag_MipMarked) != 0, model == 2);
        EXPECT_EQ(first->pageExtra, model == 2 ? 0x55u : 0u);
        EXPECT_EQ(second->flags & TextureFlag_MipMarked, 0u);
    }
}

TEST_F(TexturePageTest, DamagedPagesAndEntriesAreRefused)
{
    const auto good = datafile::DataFile_Build(TwoPages());
    const uint32_t txtr = FindChunk(good, "TXTR").payload;
    const uint32_t record = U32(good, txtr + 4);
    const uint32_t length = uint32_t(good.size());
    const struct {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"page count", txtr, 1000000, "page offsets do not fit"},
        {"page record", txtr + 4, length - 4, "page 0: its record"},
        {"image offset", record + 8, length, "page 0: its image offset"},
        {"image offset 0", record + 8, 0, "page 0: its image offset"},
        {"odd entry", FindChunk(good, "TPAG").payload + 4, EntryOffset(good, 0) + 1, "entry 0 at offset"},
        {"entry past the end", FindChunk(good, "TPAG").payload + 8, length - 10, "entry 1 at offset"},
    };
    for (const auto& c : cases) {
        Fresh();
        auto bytes = good;
        PutU32(bytes, c.at, c.value);
        EXPECT_FALSE(Load(bytes)) << c.what;
        EXPECT_THAT(Wad_LoadError(), HasSubstr(c.message)) << c.what;
    }

    // A RAW page whose pixels run past the end of the file.
    Fresh();
    auto bytes = good;
    const uint32_t image = U32(bytes, record + 8);
    memcpy(&bytes[image], "RAW ", 4);
    PutU32(bytes, image + 4, 4096);
    PutU32(bytes, image + 8, 4096);
    PutU32(bytes, image + 12, 0);
    EXPECT_FALSE(Load(bytes));
    EXPECT_THAT(Wad_LoadError(), HasSubstr("RAW pixels do not fit"));
}

TEST(TexturePageHandles, HandlesNameEntriesUntilReleasedAndAreNeverReused)
{
    TexturePage_ResetHandles();
    TexturePageEntry a{}, b{}, c{};
    const int32_t ha = TexturePage_GetHandle(&a);
    const int32_t hb = TexturePage_GetHandle(&b);
    EXPECT_EQ(ha, TEXTURE_HANDLE_BASE);
    EXPECT_EQ(hb, TEXTURE_HANDLE_BASE + 1);
    EXPECT_EQ(TexturePage_GetHandle(&a), ha);
    EXPECT_EQ(TexturePage_GetHandle(nullptr), -1);
    const struct {
        int64_t reference;
        TexturePageEntry* entry;
    } cases[] = {{ha, &a}, {hb, &b}, {-1, nullptr}, {0, nullptr}, {TEXTURE_HANDLE_BASE - 1, nullptr},
                 {TEXTURE_HANDLE_BASE + 2, nullptr}, {int64_t(1) << 40, nullptr}};
    for (const auto& k : cases)
        EXPECT_EQ(TexturePage_FromHandle(k.reference), k.entry) << k.reference;
    TexturePage_ReleaseHandle(&a);
    EXPECT_EQ(TexturePage_FromHandle(ha), nullptr);
    EXPECT_EQ(TexturePage_GetHandle(&c), TEXTURE_HANDLE_BASE + 2);
    EXPECT_EQ(TexturePage_FromHandle(hb), &b);
    TexturePage_ResetHandles();
    EXPECT_EQ(TexturePage_FromHandle(hb), nullptr);
}

// Reading a frame back needs the pages on the GPU: this one runs with a
// device, headless.
TEST_F(TexturePageTest, AutomaticBoxReadsFramesBackFromTheirPages)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("pages", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(Graphics_Init(window, 16, 16, 0));
    auto desc = TwoPages();
    desc.sprites[0]->bboxMode = 2;
    desc.sprites[0]->bbox = {0, 0, 5, 5};
    ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
    CSprite* ring = Sprite_Get(0);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->bboxRight, 5);
    ring->SetBoundingBoxMode(SpriteBBox_Automatic);
    ASSERT_EQ(ring->bitmaps.size(), 3u);
    EXPECT_EQ((std::array{ring->bboxLeft, ring->bboxTop, ring->bboxRight, ring->bboxBottom}),
              (std::array{1, 1, 4, 4}));
    // Frame 2 lies on the second page; its pixels are back at their place
    // in the whole frame, transparent around the crop.
    const CBitmap32& frame = *ring->bitmaps[2];
    ASSERT_EQ(frame.GetWidth(), 6);
    EXPECT_EQ(frame.Pixels()[0], 0u);
    EXPECT_EQ(frame.Pixels()[1 * 6 + 2] >> 24, 0xFFu);
    EXPECT_EQ(frame.Pixels()[2 * 6 + 0], 0u);
    // The last frame is darkened to half of the colour 0x3040C0.
    EXPECT_EQ(frame.Pixels()[2 * 6 + 1] & 0xFFFFFF, uint32_t(0x60 << 16 | 0x20 << 8 | 0x18));

    // A page that cannot be read leaves the box as it was.
    ring->SetBoundingBoxMode(SpriteBBox_Manual);
    ring->SetBoundingBox(0, 0, 2, 2);
    Texture_Free(Texture_PageTextureId(0));
    Texture_Free(Texture_PageTextureId(1));
    ring->bitmaps.clear();
    ring->SetBoundingBoxMode(SpriteBBox_Automatic);
    EXPECT_EQ(ring->bboxRight, 2);

    Texture_FreeAll();
    Graphics_Shutdown();
    SDL_DestroyWindow(window);
}

}  // namespace
