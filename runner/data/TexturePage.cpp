#include "runner/data/TexturePage.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/PageDecode.h"
#include "runner/data/TextureDataLink.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/TextureTable.h"

const uint8_t* Wad_TexturePageEntries = nullptr;
uint32_t Wad_TexturePageSize = 0;

namespace {

std::vector<int32_t> g_pageTextures;

constexpr uint32_t kRawHeaderSize = 16;

struct PageRecord {
    uint32_t flags;
    uint32_t extra;
    uint32_t image;  // file offset of the page image
};

// The newer object model adds the extra word between the flags and the
// image offset.
bool ReadPageRecord(uint32_t offset, bool withExtra, PageRecord* record)
{
    if (offset == 0 || !Wad_RangeInside(offset, withExtra ? 12 : 8))
        return false;
    const uint8_t* at = Wad_Image + offset;
    record->flags = Wad_U32At(at);
    record->extra = withExtra ? Wad_U32At(at + 4) : 0;
    record->image = Wad_U32At(at + (withExtra ? 8 : 4));
    return true;
}

// The bytes a page image may use: the chunk size, as the graphics layer
// is told, but never past the end of the image.
uint32_t PageSizeBound(uint32_t imageOffset, uint32_t chunkSize)
{
    uint32_t toEnd = Wad_Length - imageOffset;
    return chunkSize < toEnd ? chunkSize : toEnd;
}

// A "RAW " block must hold all of its pixels within the bound; other
// images are handed to the graphics layer, which makes no texture of what
// it cannot decode.
bool CheckPageImage(uint32_t page, uint32_t offset, uint32_t bound)
{
    const uint8_t* image = Wad_Image + offset;
    if (bound < 4 || memcmp(image, "RAW ", 4) != 0)
        return true;
    if (bound < kRawHeaderSize)
        return Wad_Fail("TXTR", "page %u: its RAW block header runs past the end of the file", page);
    uint64_t width = Wad_U32At(image + 4);
    uint64_t height = Wad_U32At(image + 8);
    uint64_t bytesPerPixel = Wad_U32At(image + 12) == 1 ? 2 : 4;
    if (width * height * bytesPerPixel > bound - kRawHeaderSize)
        return Wad_Fail("TXTR", "page %u: its %llu x %llu RAW pixels do not fit the %u bytes left", page,
                        static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                        bound - kRawHeaderSize);
    return true;
}

// Checks every TPAG entry offset before any entry is touched.
bool CheckEntries(std::vector<TexturePageEntry*>* entries)
{
    if (Wad_TexturePageEntries == nullptr)
        return true;  // no TPAG before this chunk: nothing to bind
    uint32_t count = Wad_U32At(Wad_TexturePageEntries);
    entries->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = Wad_U32At(Wad_TexturePageEntries + 4 + 4 * size_t{i});
        TexturePageEntry* entry = TexturePage_EntryAt(offset);
        if (entry == nullptr)
            return Wad_Fail("TPAG", "entry %u at offset %u is not a whole, aligned entry inside the file", i,
                            offset);
        entries->push_back(entry);
    }
    return true;
}

// Each entry is bound once, even when several slots of the table name the
// same offset: a second rewrite would read the texture id as a page index.
void BindEntries(const std::vector<TexturePageEntry*>& entries)
{
    std::unordered_set<const TexturePageEntry*> bound;
    const int32_t count = int32_t(g_pageTextures.size());
    for (TexturePageEntry* entry : entries) {
        if (!bound.insert(entry).second)
            continue;
        int32_t page = entry->texturePage;
        if (page >= 0 && page < count)
            entry->texturePage = int16_t(uint16_t(uint32_t(g_pageTextures[size_t(page)]) & 0xFFFF));
        else
            MainConsole->Output("what!!!!\n");
    }
}

}  // namespace

TexturePageEntry* TexturePage_EntryAt(uint32_t offset)
{
    if (offset == 0 || offset % 2 != 0 || !Wad_RangeInside(offset, sizeof(TexturePageEntry)))
        return nullptr;
    return reinterpret_cast<TexturePageEntry*>(Wad_Image + offset);
}

void Texture_PrefetchPages(const WadChunk& chunk)
{
    PageDecode_DropPrefetched();
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return;  // the load itself reports it
    const uint32_t count = Wad_U32At(chunk.payload);
    for (uint32_t i = 0; i < count; ++i) {
        PageRecord r;
        if (!ReadPageRecord(Wad_U32At(chunk.payload + 4 + 4 * size_t{i}), GameHeader.newObjectModel, &r) ||
            r.image == 0 || r.image >= Wad_Length)
            return;
        PageDecode_Prefetch(Wad_Image + r.image, PageSizeBound(r.image, chunk.size));
    }
}

bool Texture_Load(const WadChunk& chunk)
{
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its page offsets do not fit its %u bytes", chunk.size);
    const uint32_t count = Wad_U32At(chunk.payload);
    const bool withExtra = GameHeader.newObjectModel;
    std::vector<PageRecord> records(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = Wad_U32At(chunk.payload + 4 + 4 * size_t{i});
        if (!ReadPageRecord(offset, withExtra, &records[i]))
            return Wad_Fail(chunk.tag, "page %u: its record at offset %u runs past the end of the file", i, offset);
        if (records[i].image == 0 || records[i].image >= Wad_Length)
            return Wad_Fail(chunk.tag, "page %u: its image offset %u lies outside the file", i, records[i].image);
        if (!CheckPageImage(i, records[i].image, PageSizeBound(records[i].image, chunk.size)))
            return false;
    }
    std::vector<TexturePageEntry*> entries;
    if (!CheckEntries(&entries))
        return false;

    g_pageTextures.assign(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
        const PageRecord& r = records[i];
        g_pageTextures[i] =
            Texture_CreateFromPageData(Wad_Image + r.image, PageSizeBound(r.image, chunk.size), (r.flags & 1) != 0);
        if (withExtra && r.extra != 0 && g_pageTextures[i] >= 0)
            Texture_SetPageExtra(g_pageTextures[i], r.extra);
        // Decoded on workers while the rest of the file loads.
        if (g_pageTextures[i] >= 0)
            PageDecode_Start(Texture_GetObject(g_pageTextures[i]));
    }
    // Whatever no page adopted was decoded for a different file.
    PageDecode_DropPrefetched();
    BindEntries(entries);
    TextureGroup_MapTextures();
    return true;
}

void Texture_Reset()
{
    // Pages not drawn yet are not worth decoding for a load that is over.
    PageDecode_DropAll();
    g_pageTextures.clear();
    TexturePage_ResetHandles();
}

int32_t Texture_PageCount()
{
    return int32_t(g_pageTextures.size());
}

int32_t Texture_PageTextureId(int32_t page)
{
    return page >= 0 && page < Texture_PageCount() ? g_pageTextures[size_t(page)] : -1;
}

bool Texture_LoadPageEntries(const WadChunk& chunk)
{
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its entry offsets do not fit its %u bytes", chunk.size);
    Wad_TexturePageEntries = chunk.payload;
    Wad_TexturePageSize = chunk.size;
    return true;
}

void Texture_ResetPageEntries()
{
    Wad_TexturePageEntries = nullptr;
    Wad_TexturePageSize = 0;
}
