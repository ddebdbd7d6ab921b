// CFontKW: the font's state, its sources other than font files, glyph
// lookup and measuring. Drawing is in FontDraw.cpp, font files in
// FontFile.cpp.
#include "runner/data/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/data/WadImage.h"
#include "runner/core/Utf8.h"
#include "runner/graphics/Batcher.h"
#include "runner/data/GlyphCache.h"
#include "runner/graphics/TextureTable.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace font_class {
namespace {

// The character a sprite font gets an extra glyph for when its character map lacks one.
constexpr uint32_t kSpace = 32;
// Record fields of a FONT record.
constexpr size_t kGlyphCountAt = 44;
// Records older than kScaledSizeVersion have no ascender word at 40, so their glyph count sits
// there and the glyph slots follow at 44.
constexpr size_t kOldGlyphCountAt = 40;
// From this bytecode version on, offset 40 holds the ascender offset, and a negative size word
// holds a point size stored as a negated float.
constexpr int32_t kScaledSizeVersion = 17;

// Truncated toward zero, limited to the int32 range (NaN gives 0): scales
// come from the data file.
int32_t TruncToInt(double value)
{
    // NaN is the only value that compares unequal to itself.
    if (!(value == value))
        return 0;
    // For example, -3.7 gives -3, and 3e9 gives 2147483647.
    return int32_t(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// Copying the four bytes reads a float that may sit at an unaligned place in the record.
float F32At(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

}  // namespace
}  // namespace font_class

using namespace font_class;

int32_t CodePointText_Length(const uint32_t* text)
{
    int32_t n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return n;
}

CFontKW::CFontKW() = default;

CFontKW::~CFontKW() { Clear(); }

void CFontKW::Clear()
{
    m_faceName.clear();
    // The face reads the file bytes until it is done.
    if (m_face != nullptr)
        FT_Done_Face(m_face);
    m_face = nullptr;
    // shrink_to_fit hands back the memory of a whole font file rather than keeping its capacity.
    m_fileBytes.clear();
    m_fileBytes.shrink_to_fit();
    m_cache.reset();
    m_cells.clear();
    m_glyphs.clear();
    m_ownedGlyphs.clear();
    FreeTexture();
    m_alpha.clear();
    // Only the table and builtin fonts allocate their own entry; a data font's entry comes from
    // the texture-page table and is only forgotten here.
    if (m_ownsEntry)
        delete m_entry;
    m_entry = nullptr;
    m_ownsEntry = false;
    m_size = 12.0f;
    m_ascenderOffset = 0;
    m_bold = m_italic = false;
    m_charset = 0;
    m_antialias = 0;
    m_first = 32;
    m_last = 128;
    m_xscale = m_yscale = 1.0f;
    m_texelInset = 0.0f;
    m_sprite = -1;
    m_textureWidth = m_textureHeight = 0;
    m_lineHeight = 0;
}

// An id of -1 means no texture, so resetting it keeps a second call from freeing the same texture
// again.
void CFontKW::FreeTexture()
{
    if (m_textureId >= 0)
        Texture_Free(m_textureId);
    m_textureId = -1;
}

bool CFontKW::LoadFromData(const uint8_t* record, int32_t bytecodeVersion)
{
    Clear();
    // Word 28 indexes the texture-page entry; when there is no entry, the texture size stays 0
    // from Clear.
    m_entry = TexturePage_EntryAt(Wad_U32At(record + 28));
    if (m_entry != nullptr) {
        m_textureWidth = m_entry->sourceWidth;
        m_textureHeight = m_entry->sourceHeight;
    }
    const bool newer = bytecodeVersion >= kScaledSizeVersion;
    const int32_t sizeWord = Wad_S32At(record + 8);
    // A negative size word has its sign bit set, so read as a float it is negative, and negating
    // it gives the point size.
    if (newer && sizeWord < 0)
        m_size = -F32At(record + 8);
    else
        m_size = float(sizeWord);
    m_ascenderOffset = newer ? Wad_S32At(record + 40) : 0;
    m_bold = Wad_U32At(record + 12) != 0;
    m_italic = Wad_U32At(record + 16) != 0;
    // The packed word holds the first character in bits 0-15, the charset in 16-23 and the
    // antialias level plus one in 24-31; for example, 0x03000020 gives first 32, charset 0 and
    // antialias 2, and a zero byte keeps Clear's 0.
    const uint32_t packed = Wad_U32At(record + 20);
    if (((packed >> 16) & 0xFF) != 0)
        m_charset = int32_t((packed >> 16) & 0xFF);
    if ((packed >> 24) != 0)
        m_antialias = int32_t(packed >> 24) - 1;
    m_first = int32_t(packed & 0xFFFF);
    m_last = Wad_S32At(record + 24);
    m_xscale = F32At(record + 32);
    m_yscale = F32At(record + 36);
    const size_t countAt = newer ? kGlyphCountAt : kOldGlyphCountAt;
    const uint32_t count = Wad_U32At(record + countAt);
    m_glyphs.reserve(count);
    // A slot without a glyph is left out: lookup is a binary search.
    for (uint32_t i = 0; i < count; ++i) {
        // Slot i is a u32 offset into the data image; in a newer record it sits at 48 + 4i.
        const uint32_t offset = Wad_U32At(record + countAt + 4 + 4 * size_t{i});
        if (offset != 0)
            m_glyphs.push_back(reinterpret_cast<const FontGlyph*>(Wad_Image + offset));
    }
    const char* face = Wad_String(Wad_U32At(record + 4));
    m_faceName = face != nullptr ? face : "";
    // The records are used in place and not sorted, so FindGlyph's binary search relies on the
    // record listing them in character order.
    for (const FontGlyph* glyph : m_glyphs)
        m_lineHeight = std::max<int32_t>(m_lineHeight, glyph->height);
    return true;
}

void CFontKW::SortGlyphs()
{
    // After the sort, m_glyphs[i] is &m_ownedGlyphs[i]. m_ownedGlyphs must not grow afterwards, or
    // these pointers dangle. With duplicate characters, the search may find any one of them.
    m_glyphs.clear();
    std::stable_sort(m_ownedGlyphs.begin(), m_ownedGlyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    for (const FontGlyph& glyph : m_ownedGlyphs)
        m_glyphs.push_back(&glyph);
}

void CFontKW::InitFromSprite(int32_t sprite, const char* characterMap, bool proportional, int32_t separation)
{
    Clear();
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr || s->frameCount <= 0)
        return;
    m_sprite = sprite;
    std::vector<uint32_t> characters;
    bool hasSpace = false;
    // The map is read as UTF-8, one code point per glyph, in frame order.
    for (const char* at = characterMap != nullptr ? characterMap : ""; *at != '\0';) {
        const uint32_t c = UTF8_ReadChar(&at);
        hasSpace = hasSpace || c == kSpace;
        characters.push_back(c);
    }
    // Characters beyond the frame count are dropped, and frames beyond the map are left unused.
    const size_t count = std::min(characters.size(), size_t(s->frameCount));
    const bool appendSpace = !hasSpace;
    // Frames with texture-page entries (vector sprites excepted) take their proportional bounds
    // from where the entry is placed inside the frame.
    const bool pageFrames = s->HasPageEntries() && s->kind != SpriteKind_Vector;
    int32_t widest = -999;
    for (size_t j = 0; j < count + (appendSpace ? 1 : 0); ++j) {
        // Glyphs that are not proportional span the full sprite width.
        int32_t left = 0, right = s->width;
        if (j < size_t(s->frameCount) && proportional) {
            if (pageFrames) {
                const TexturePageEntry* e = j < s->pageEntries.size() ? s->pageEntries[j] : nullptr;
                left = e != nullptr ? e->targetX : 0;
                right = e != nullptr ? e->targetX + e->targetWidth : 0;
            } else {
                const SpriteRect bounds = s->GetFrameBounds(int32_t(j));
                left = bounds.left;
                right = bounds.right;
            }
        }
        FontGlyph glyph{};
        glyph.character = uint16_t(j < count ? characters[j] : kSpace);
        // For a sprite font, width holds the frame index, which drawing passes on as the
        // sub-image.
        glyph.width = int16_t(j);
        glyph.height = int16_t(s->height);
        // With separation 2, left 3 and right 13, the shift is 12 and the offset is -3, so the
        // frame is drawn 3 pixels left of the pen and its visible part starts at the pen.
        glyph.shift = int16_t(separation + right - left);
        glyph.offset = int16_t(-left);
        if (glyph.character != kSpace)
            widest = std::max<int32_t>(widest, glyph.shift);
        m_ownedGlyphs.push_back(glyph);
    }
    if (appendSpace)
        m_ownedGlyphs.back().shift = int16_t(widest);
    m_lineHeight = s->height;
    SortGlyphs();
    m_first = m_glyphs.empty() ? 0 : m_glyphs.front()->character;
    // m_last is the first character plus the glyph count: glyphs for 65, 66 and 67 give first 65
    // and last 68.
    m_last = m_first + int32_t(m_glyphs.size());
}

void CFontKW::InitFromGlyphTable(const uint8_t* table, int32_t first, int32_t last, int32_t textureId)
{
    Clear();
    m_faceName = "debug";
    m_size = 10.0f;
    m_antialias = 3;
    m_first = first;
    m_last = last;
    // The table holds last - first + 1 cells of 4 bytes, and a null table leaves the font without
    // glyphs; with first 32, character 65 reads bytes 132 to 135.
    for (int32_t c = first; c <= last && table != nullptr; ++c) {
        const uint8_t* cell = table + 4 * size_t(c - first);
        FontGlyph glyph{};
        glyph.character = uint16_t(c);
        glyph.x = cell[0];
        glyph.y = cell[1];
        glyph.width = cell[2];
        glyph.height = cell[3];
        // The advance equals the glyph width, with no spacing between glyphs.
        glyph.shift = cell[2];
        m_ownedGlyphs.push_back(glyph);
        m_lineHeight = std::max<int32_t>(m_lineHeight, cell[3]);
    }
    SortGlyphs();
    // The half-texel inset grows each quad and its texture rectangle by half a pixel on every side
    // when drawing.
    m_texelInset = 0.5f;
    m_textureWidth = 256;
    m_textureHeight = 128;
    // The entry spans the whole given texture and is owned by the font, so Clear deletes it.
    m_entry = new TexturePageEntry{0, 0, 256, 128, 0, 0, 256, 128, 256, 128, int16_t(textureId)};
    m_ownsEntry = true;
}

void CFontKW::CreateAlphaTexture()
{
    m_textureId = Texture_CreateFromAlpha(m_textureWidth, m_textureHeight, m_alpha.empty() ? nullptr : m_alpha.data());
}

const FontGlyph* CFontKW::FindGlyph(uint32_t character) const
{
    int32_t lo = 0, hi = int32_t(m_glyphs.size()) - 1;
    while (lo <= hi) {
        // Taking the midpoint as lo + (hi - lo) / 2 cannot overflow.
        const int32_t mid = lo + (hi - lo) / 2;
        const FontGlyph* glyph = m_glyphs[size_t(mid)];
        if (glyph->character == character)
            return glyph;
        if (glyph->character < character)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

const FontGlyph* CFontKW::GetGlyph(uint32_t character)
{
    const FontGlyph* glyph = FindGlyph(character);
    if (glyph == nullptr && character != Font_MissingGlyphCharacter)
        glyph = FindGlyph(Font_MissingGlyphCharacter);
    // Only fonts read from font files have a glyph cache.
    if (glyph == nullptr || m_cache == nullptr)
        return glyph;
    // Glyphs of a font file are the font's own records, in table order.
    const size_t index = size_t(glyph - m_ownedGlyphs.data());
    FontGlyph& owned = m_ownedGlyphs[index];
    // Both coordinates at -1 mean the glyph has no cell yet, so it is rendered into the cache now,
    // and Fetch is handed the record itself.
    if (owned.x == -1 && owned.y == -1)
        m_cells[index] = m_cache->Fetch(&owned, g_VertexBatch.frameNumber, m_antialias != 0);
    if (m_cells[index] != nullptr)
        m_cells[index]->lastFrame = g_VertexBatch.frameNumber;
    return glyph;
}

int32_t CFontKW::GetCharShift(uint32_t character)
{
    const FontGlyph* glyph = GetGlyph(character);
    return glyph != nullptr ? glyph->shift : 0;
}

int32_t CFontKW::GetTextWidth(const uint32_t* text)
{
    int32_t width = 0;
    for (const uint32_t* c = text; c != nullptr && *c != 0; ++c) {
        // FindGlyph is used rather than GetGlyph, so measuring never renders a glyph into the
        // cache; the font's own x scale applies, not any scale given to drawing.
        const FontGlyph* glyph = FindGlyph(*c);
        if (glyph == nullptr && *c != Font_MissingGlyphCharacter)
            glyph = FindGlyph(Font_MissingGlyphCharacter);
        if (glyph != nullptr)
            width = TruncToInt(float(width) + float(glyph->shift) * m_xscale);
    }
    return width;
}

int32_t CFontKW::GetTextHeight(const uint32_t*) const
{
    // The text is ignored, since the height is one line; a line height of 12 with y scale 1.5
    // gives 18.
    return TruncToInt(float(m_lineHeight) * m_yscale);
}
