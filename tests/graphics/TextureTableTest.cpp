// The texture table: lowest free ids, texture pages from a writer-made file
// becoming table entries that draw their frames pixel-exact, pages decoded
// ahead on workers giving the pixels of a decode at first use, texture
// groups and embedded images read back from the chunks the writer makes,
// and damaged chunks and pages refused with their reason.
#include "TextureTestSupport.h"

#include "runner/core/Console.h"
#include "runner/run/ChunkTable.h"
#include "runner/data/GameHeader.h"
#include "runner/data/TexturePage.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/PageDecode.h"
#include "runner/data/TextureDataLink.h"
#include "runner/graphics/TextureDevice.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/gl/GLTexture.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using ::testing::HasSubstr;

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = uint8_t(v >> (8 * i));
}

uint32_t ChunkPayload(const std::vector<uint8_t>& b, const char* tag)
{
    for (size_t at = 8; at + 8 <= b.size(); at += 8 + U32(b, at + 4))
        if (std::memcmp(b.data() + at, tag, 4) == 0)
            return uint32_t(at + 8);
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

// Two sprites of three and two frames, two groups and two embedded images.
datafile::DataFileDesc TexturedDesc()
{
    datafile::DataFileDesc desc;
    datafile::SpriteDesc red;
    red.name = "spr_red";
    red.width = 12;
    red.height = 10;
    red.frameCount = 3;
    red.colour = 0x0000FF;
    desc.sprites.push_back(red);
    datafile::SpriteDesc green = red;
    green.name = "spr_green";
    green.frameCount = 2;
    green.colour = 0x00FF00;
    green.shape = "ellipse";
    desc.sprites.push_back(green);
    desc.texturePageSize = 25;  // four 12 x 10 frames a page, a pixel apart: two pages
    desc.textureGroups = {{"Default", {0, 1, 7}, {0}, {}, {}, {}}, {"Second", {1}, {1}, {}, {3}, {}}};
    desc.embeddedImages = {{"pt_shape_disk", 4}, {"pt_shape_pixel", 1}};
    return desc;
}

// The texture chunks of a writer-made file read through the reader table,
// in file order, as the loader does.
class TextureChunkTest : public TextureDeviceTest {
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        ChunkTable_Restore();
    }
    void TearDown() override
    {
        ChunkTable_ResetAll();
        ChunkTable_Restore();
        Wad_Image = nullptr;
        Wad_Length = 0;
        Wad_ClearLoadError();
        TextureDeviceTest::TearDown();
    }

    bool Load(std::vector<uint8_t> bytes)
    {
        m_image = std::move(bytes);
        Wad_ClearLoadError();
        ChunkTable_ResetAll();
        GameHeader.newObjectModel = true;
        Wad_Image = m_image.data();
        Wad_Length = uint32_t(m_image.size());
        return Wad_ForEachChunk(
            m_image.data(), Wad_Length,
            [](const WadChunk& chunk, void*) {
                static const char* const kRead[] = {"TPAG", "TGIN", "EMBI", "TXTR"};
                for (const char* tag : kRead)
                    if (std::strcmp(chunk.tag, tag) == 0)
                        return ChunkTable_Find(tag)->reader(chunk);
                return true;
            },
            nullptr);
    }

    std::vector<uint8_t> m_image;
};

TEST(TextureTableIds, FreedIdsAreReusedLowestFirst)
{
    const uint32_t white = 0xFFFFFFFFu;
    int32_t ids[5];
    for (int32_t& id : ids)
        id = Texture_CreateFromData(1, 1, reinterpret_cast<const uint8_t*>(&white), 4);
    EXPECT_EQ(ids[4], 4);
    Texture_Free(3);
    Texture_Free(2);
    EXPECT_FALSE(Texture_Exists(2));
    EXPECT_EQ(Texture_CreateFromData(1, 1, reinterpret_cast<const uint8_t*>(&white), 4), 2);
    EXPECT_EQ(Texture_CreateFromData(1, 1, reinterpret_cast<const uint8_t*>(&white), 4), 3);
    EXPECT_EQ(Texture_Count(), 5) << "the table grows only when no id is free";
    EXPECT_EQ(Texture_GetUExtent(99), 1.0f);
    Texture_FreeAll();
    EXPECT_EQ(Texture_Count(), 0);
}

TEST_F(TextureChunkTest, PagesBecomeTableEntriesThatDrawTheirFrames)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(TexturedDesc()))) << Wad_LoadError();
    ASSERT_EQ(Texture_PageCount(), 2);
    for (int32_t page = 0; page < 2; ++page) {
        const int32_t id = Texture_PageTextureId(page);
        ASSERT_TRUE(Texture_Exists(id)) << "page " << page;
        EXPECT_EQ(Texture_GetObject(id)->tableId, id);
    }
    // The embedded image of frame 1 (a red frame) draws red at its centre
    // and leaves its surroundings alone.
    TexturePageEntry* entry = EmbeddedImage_Find("pixel", true);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(Texture_Exists(entry->texturePage)) << "the entry is bound to its page's texture";
    ASSERT_TRUE(PageEntry_DrawSimple(entry, 10, 10));
    EXPECT_EQ(Read(10 + 6, 10 + 5)[0], Read(10 + 5, 10 + 4)[0]);
    const TexturePixel centre = Read(16, 15);
    EXPECT_GT(centre[0], 0x80);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(Read(40, 15), TexturePixelOf(0xFF000000u));
}

TEST_F(TextureChunkTest, GroupsAndEmbeddedImagesRoundTrip)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(TexturedDesc()))) << Wad_LoadError();
    ASSERT_EQ(TextureGroup_Count(), 2);
    const TextureGroup* def = TextureGroup_Find("Default");
    ASSERT_NE(def, nullptr);
    // Pages become their texture ids; a number past the pages stays as it is.
    EXPECT_EQ(def->textures, (std::vector<int32_t>{Texture_PageTextureId(0), Texture_PageTextureId(1), 7}));
    EXPECT_EQ(def->sprites, std::vector<int32_t>{0});
    const TextureGroup* second = TextureGroup_Find("Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->fonts, std::vector<int32_t>{3});
    EXPECT_EQ(TextureGroup_FindByTexture(Texture_PageTextureId(1)), def) << "the first group holding it";
    EXPECT_EQ(TextureGroup_Find("default"), nullptr) << "names compare exactly";

    ASSERT_EQ(EmbeddedImage_Count(), 2);
    EXPECT_STREQ(EmbeddedImage_At(0)->name, "pt_shape_disk");
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_disk", false), EmbeddedImage_At(0)->entry);
    EXPECT_EQ(EmbeddedImage_Find("shape_disk", false), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("shape", true), EmbeddedImage_At(0)->entry) << "the first containing the text";
    EXPECT_EQ(EmbeddedImage_At(0)->entry->boundingWidth, 12);
}

// Six pages, more than there are decode workers, so that some decodes wait
// in the queue while others run.
datafile::DataFileDesc ManyPagesDesc()
{
    datafile::DataFileDesc desc;
    const char* shapes[] = {"rectangle", "ellipse"};
    for (int i = 0; i < 6; ++i) {
        datafile::SpriteDesc sprite;
        sprite.name = "spr_" + std::to_string(i);
        sprite.width = 30 + i;
        sprite.height = 20 + 2 * i;
        sprite.frameCount = 2;
        sprite.colour = 0x203040u * uint32_t(i + 1);
        sprite.shape = shapes[i % 2];
        desc.sprites.push_back(sprite);
    }
    desc.texturePageSize = 64;
    return desc;
}

// The level-0 texels of a texture's GPU copy, made now.
std::vector<uint8_t> GpuTexels(int32_t id)
{
    GraphicsTexture* t = Texture_GetObject(id);
    Graphics_PrepareTexture(t, false, 0);
    if (t->gpu == nullptr)
        return {};
    std::vector<uint8_t> texels(size_t(t->gpu->width) * size_t(t->gpu->height) * 4);
    if (!TextureDevice_ReadRect(t, 0, 0, t->gpu->width, t->gpu->height, texels.data()))
        return {};
    return texels;
}

TEST_F(TextureChunkTest, PagesDecodedAheadGiveThePixelsOfADecodeAtFirstUse)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(ManyPagesDesc()))) << Wad_LoadError();
    ASSERT_GE(Texture_PageCount(), 5);
    for (int32_t page = 0; page < Texture_PageCount(); ++page)
        EXPECT_TRUE(PageDecode_Pending(Texture_GetObject(Texture_PageTextureId(page)))) << "page " << page;
    for (int32_t page = 0; page < Texture_PageCount(); ++page) {
        const int32_t id = Texture_PageTextureId(page);
        GraphicsTexture* t = Texture_GetObject(id);
        const std::vector<uint8_t> ahead = GpuTexels(id);
        EXPECT_FALSE(PageDecode_Pending(t)) << "the decode is handed over once";
        // The same page decoded again at first use, after its copy is dropped.
        Graphics_FlushTexture(t);
        const std::vector<uint8_t> again = GpuTexels(id);
        int32_t width = 0, height = 0;
        const uint8_t* decoded = Image_DecodePNG(t->source, t->sourceSize, &width, &height, false);
        ASSERT_NE(decoded, nullptr);
        ASSERT_EQ(ahead.size(), size_t(width) * size_t(height) * 4) << "page " << page;
        EXPECT_TRUE(std::equal(ahead.begin(), ahead.end(), decoded)) << "page " << page;
        EXPECT_EQ(ahead, again) << "page " << page;
        Image_FreeDecoded();
    }
}

TEST_F(TextureChunkTest, PagesPrefetchedByTheFirstPassAreAdoptedByTheLoad)
{
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(ManyPagesDesc());
    m_image = bytes;
    Wad_Image = m_image.data();
    Wad_Length = uint32_t(m_image.size());
    GameHeader.newObjectModel = true;
    auto prefetch = [](const WadChunk& chunk, void*) {
        if (std::strcmp(chunk.tag, "TXTR") == 0)
            Texture_PrefetchPages(chunk);
        return true;
    };
    Wad_ForEachChunk(m_image.data(), Wad_Length, prefetch, nullptr);
    const int32_t prefetched = PageDecode_PrefetchedCount();
    EXPECT_GE(prefetched, 5);
    // A second first pass (a reload) replaces the decodes of the first.
    Wad_ForEachChunk(m_image.data(), Wad_Length, prefetch, nullptr);
    EXPECT_EQ(PageDecode_PrefetchedCount(), prefetched);

    // The load reads the same image in place: every page takes its decode.
    const auto load = [](const WadChunk& chunk, void*) {
        static const char* const kRead[] = {"TPAG", "TGIN", "EMBI", "TXTR"};
        for (const char* tag : kRead)
            if (std::strcmp(chunk.tag, tag) == 0)
                return ChunkTable_Find(tag)->reader(chunk);
        return true;
    };
    ChunkTable_ResetAll();
    ASSERT_TRUE(Wad_ForEachChunk(m_image.data(), Wad_Length, load, nullptr)) << Wad_LoadError();
    EXPECT_EQ(PageDecode_PrefetchedCount(), 0);
    ASSERT_EQ(Texture_PageCount(), prefetched);
    GraphicsTexture* t = Texture_GetObject(Texture_PageTextureId(prefetched - 1));
    EXPECT_TRUE(PageDecode_Pending(t));
    const std::vector<uint8_t> texels = GpuTexels(Texture_PageTextureId(prefetched - 1));
    int32_t width = 0, height = 0;
    const uint8_t* decoded = Image_DecodePNG(t->source, t->sourceSize, &width, &height, false);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(texels.size(), size_t(width) * size_t(height) * 4);
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), decoded));
    Image_FreeDecoded();

    // Whatever a load of another image does not adopt is dropped by it.
    Wad_ForEachChunk(m_image.data(), Wad_Length, prefetch, nullptr);
    ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
    EXPECT_EQ(PageDecode_PrefetchedCount(), 0);
    EXPECT_FALSE(GpuTexels(Texture_PageTextureId(0)).empty());
}

TEST_F(TextureChunkTest, ADecodeAheadAtAnotherScaleIsMadeAgain)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(ManyPagesDesc()))) << Wad_LoadError();
    GraphicsTexture* t = Texture_GetObject(Texture_PageTextureId(0));
    ASSERT_TRUE(PageDecode_Pending(t));
    // Pages the writer marks as scalable; the others keep their size.
    t->flags &= ~TextureFlag_NoDownscale;
    Texture_GlobalScale = 2;
    const std::vector<uint8_t> texels = GpuTexels(Texture_PageTextureId(0));
    Texture_GlobalScale = 1;
    ASSERT_NE(t->gpu, nullptr);
    EXPECT_EQ(t->gpu->width, t->width / 2) << "decoded at the scale of its first use";
    EXPECT_EQ(texels.size(), size_t(t->width / 2) * size_t(t->height / 2) * 4);
    EXPECT_FALSE(PageDecode_Pending(t));
}

// Finds the first IDAT chunk's data in a page's PNG bytes.
size_t IdatData(const uint8_t* png, size_t size)
{
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
                                png[at + 3];
        if (std::memcmp(png + at + 4, "IDAT", 4) == 0)
            return at + 8;
        at += 12 + length;
    }
    return 0;
}

TEST_F(TextureChunkTest, ADamagedPageDecodedAheadIsReportedAndMakesNoCopy)
{
    std::vector<uint8_t> bytes = datafile::DataFile_Build(ManyPagesDesc());
    // Damage the compressed pixels of page 1; its framing stays whole, so
    // the damage is found by the decode, on a worker.
    const uint32_t txtr = ChunkPayload(bytes, "TXTR");
    const uint32_t image = U32(bytes, U32(bytes, txtr + 8) + 8);
    const size_t idat = IdatData(bytes.data() + image, bytes.size() - image);
    ASSERT_NE(idat, 0u);
    for (size_t i = 0; i < 8; ++i)
        bytes[image + idat + 2 + i] ^= 0x5A;
    ASSERT_TRUE(Load(bytes)) << "pages are decoded on their first use, not refused by the load";
    ASSERT_TRUE(PageDecode_Pending(Texture_GetObject(Texture_PageTextureId(1))));

    TErrStreamConsole log;
    tagIConsole* saved = MainConsole;
    MainConsole = &log;
    const std::vector<uint8_t> damaged = GpuTexels(Texture_PageTextureId(1));
    const std::vector<uint8_t> whole = GpuTexels(Texture_PageTextureId(2));
    MainConsole = saved;
    EXPECT_TRUE(damaged.empty());
    EXPECT_EQ(Texture_GetObject(Texture_PageTextureId(1))->gpu, nullptr);
    EXPECT_THAT(std::string(log.Text()), HasSubstr("ReadPNG :: a PNG error occured"));
    EXPECT_THAT(std::string(Image_LastError()), HasSubstr("PNG: "));
    EXPECT_FALSE(whole.empty()) << "the other pages are unharmed";
}

TEST_F(TextureChunkTest, PagesFreedOrReloadedWhileDecodingAreSafe)
{
    // Under the sanitizers: the image a decode was queued from is replaced
    // and the objects are freed while the workers may still decode them.
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(ManyPagesDesc());
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(Load(bytes)) << Wad_LoadError();
        if (round % 2 == 0)
            Texture_FreeAll();
    }
    EXPECT_FALSE(GpuTexels(Texture_PageTextureId(0)).empty());
}

struct Damage {
    const char* what;
    const char* tag;
    uint32_t at;  // byte offset in the payload
    uint32_t value;
    const char* message;
};

TEST_F(TextureChunkTest, DamagedChunksAreRefusedWithTheirReason)
{
    const Damage cases[] = {
        {"EMBI version", "EMBI", 0, 2, "version 2 is not 1"},
        {"EMBI count", "EMBI", 4, 0x10000000, "images do not fit"},
        {"EMBI name", "EMBI", 8, 0xFFFFFFF0, "image 0: its name"},
        {"EMBI entry past the end", "EMBI", 12, 0xFFFFFFF0, "image 0: its page entry"},
        {"EMBI odd entry", "EMBI", 12, 3, "image 0: its page entry"},
        {"TGIN version", "TGIN", 0, 2, "version 2 is newer than 1"},
        {"TGIN count", "TGIN", 4, 0x40000000, "group offsets do not fit"},
        {"TGIN record", "TGIN", 8, 0xFFFFFFFF, "group 0: its record"},
    };
    const std::vector<uint8_t> good = datafile::DataFile_Build(TexturedDesc());
    for (const Damage& c : cases) {
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, ChunkPayload(bytes, c.tag) + c.at, c.value);
        EXPECT_FALSE(Load(bytes)) << c.what;
        EXPECT_THAT(std::string(Wad_LoadError()), HasSubstr(c.message)) << c.what;
    }
    // A list whose count runs past the end of the file.
    std::vector<uint8_t> bytes = good;
    const uint32_t record = U32(bytes, ChunkPayload(bytes, "TGIN") + 8);
    PutU32(bytes, U32(bytes, record + 4), 0x7FFFFFFF);
    EXPECT_FALSE(Load(bytes));
    EXPECT_THAT(std::string(Wad_LoadError()), HasSubstr("group 0: list 0"));
}

}  // namespace
