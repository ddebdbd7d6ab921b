// The font table and the FONT chunk reader.
#include "runner/data/FontTable.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/NoDestructor.h"
#include "runner/data/Font.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/data/WadImage.h"
#include "runner/core/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

int32_t Font_TexturePageSize = 1024;
bool Font_AddAntialias = true;

namespace font_table {
namespace {

// A slot owns its font, which is null for an empty slot, and holds the name Font_FindByName and
// Font_GetName use; slots left empty by a load or a delete have an empty name.
struct FontSlot {
    std::unique_ptr<CFontKW> font;
    std::string name;
};

// Emptied by Font_FreeAll in the shut-down, never at exit: a font frees its
// texture into the texture table.
NoDestructor<std::vector<FontSlot>> g_fontStorage;
// The table is used through this reference everywhere, so the storage object itself is touched
// only here.
std::vector<FontSlot>& g_fonts = *g_fontStorage;
FT_Library g_library = nullptr;
// Set before the first start attempt, so a failed FreeType start is logged once and not retried
// until Font_FreeAll resets it.
bool g_libraryTried = false;

// A record: name, face name, size, bold, italic, packed first word, last,
// page entry, scales, (ascender offset from version 17), glyph count, then
// the glyph offsets.
constexpr uint32_t kNewHeader = 48;
// Records from before version 17 lack the ascender offset word, so their header is four bytes
// shorter; in both layouts the glyph count is the last header word.
constexpr uint32_t kOldHeader = 44;
constexpr int32_t kAscenderVersion = 17;
// kGlyphSize is the fixed part of a glyph checked before its kerning pairs; each pair takes
// kKerningPairSize bytes.
constexpr uint32_t kGlyphSize = 16;
constexpr uint32_t kKerningPairSize = 4;

// For example, index 7 gives "__newfont7"; 32 bytes hold the prefix and any int32 value.
std::string NewName(int32_t index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "__newfont%d", int(index));
    return name;
}

// Every glyph of a record inside the image, 2-byte aligned (they are read
// in place), with its kerning pairs, and in ascending character order.
bool CheckGlyphs(const WadChunk& chunk, const char* name, const uint8_t* offsets, uint32_t count)
{
    // Starting at 0, equal characters one after another still pass; only a drop below the previous
    // glyph's character fails.
    uint32_t previous = 0;
    for (uint32_t g = 0; g < count; ++g) {
        const uint32_t offset = Wad_U32At(offsets + 4 * size_t{g});
        // Offset 0 marks an absent glyph, which is neither checked nor counted in the order check.
        if (offset == 0)
            continue;
        if (offset % 2 != 0 || !Wad_RangeInside(offset, kGlyphSize))
            return Wad_Fail(chunk.tag, "font \"%s\": glyph %u lies outside the file", name, g);
        const auto* glyph = reinterpret_cast<const FontGlyph*>(Wad_Image + offset);
        // The sum is 64-bit so it cannot wrap; for example, 3 pairs need 12 bytes right after the
        // 16-byte glyph.
        if (!Wad_RangeInside(uint64_t(offset) + kGlyphSize, uint64_t(glyph->kerningCount) * kKerningPairSize))
            return Wad_Fail(chunk.tag, "font \"%s\": the kerning pairs of glyph %u run past the file", name, g);
        if (glyph->character < previous)
            return Wad_Fail(chunk.tag, "font \"%s\": its glyphs are not in ascending character order", name);
        previous = glyph->character;
    }
    return true;
}

// Checks every offset a record holds before building the font; tableEnd is the image offset just
// past the offset table, so a record cannot overlap the count or the offsets.
bool LoadRecord(const WadChunk& chunk, uint32_t index, uint32_t offset, uint32_t tableEnd)
{
    const bool newer = GameHeader.bytecodeVersion >= kAscenderVersion;
    const uint32_t header = newer ? kNewHeader : kOldHeader;
    const uint64_t chunkEnd = uint64_t(chunk.offset) + chunk.size;
    if (offset < tableEnd || uint64_t(offset) + header > chunkEnd)
        return Wad_Fail(chunk.tag, "font %u: its record offset %u lies outside the chunk", index, offset);
    // The payload starts at image offset chunk.offset, so subtracting it turns an image offset
    // into a payload position.
    const uint8_t* record = chunk.payload + (offset - chunk.offset);
    const uint32_t nameOffset = Wad_U32At(record);
    // A zero name offset gives an empty name rather than a failure.
    const char* name = nameOffset != 0 ? Wad_String(nameOffset) : "";
    if (name == nullptr)
        return Wad_Fail(chunk.tag, "font %u: its name lies outside the file", index);
    const uint32_t faceOffset = Wad_U32At(record + 4);
    if (faceOffset != 0 && Wad_String(faceOffset) == nullptr)
        return Wad_Fail(chunk.tag, "font \"%s\": its face name lies outside the file", name);
    const uint32_t entryOffset = Wad_U32At(record + 28);
    if (entryOffset != 0 && TexturePage_EntryAt(entryOffset) == nullptr)
        return Wad_Fail(chunk.tag, "font \"%s\": its texture-page entry lies outside the file", name);
    // The count sits at +44 in the newer layout and at +40 in the older one.
    const uint32_t count = Wad_U32At(record + header - 4);
    // For example, a record at 1000 with a 48-byte header and 95 glyphs needs its offset list to
    // end by 1000 + 48 + 380 = 1428.
    if (uint64_t(offset) + header + uint64_t(count) * 4 > chunkEnd)
        return Wad_Fail(chunk.tag, "font \"%s\": its %u glyph offsets run past the chunk", name, count);
    if (!CheckGlyphs(chunk, name, record + header, count))
        return false;
    // The font is built only once all checks pass, and it reads the same record they checked.
    auto font = std::make_unique<CFontKW>();
    font->LoadFromData(record, GameHeader.bytecodeVersion);
    // The slot index is the record's position in the chunk's offset table.
    g_fonts[index] = FontSlot{std::move(font), name};
    return true;
}

int32_t Append(std::unique_ptr<CFontKW> font)
{
    // The new index is the size before the push, so appended fonts never take an existing slot.
    const int32_t index = int32_t(g_fonts.size());
    // Room for five more at a time, as the table has always grown.
    if (g_fonts.size() == g_fonts.capacity())
        g_fonts.reserve(g_fonts.size() + 5);
    g_fonts.push_back(FontSlot{std::move(font), NewName(index)});
    return index;
}

// first + frame for every frame of the sprite, UTF-8.
std::string FrameCharacters(int32_t sprite, int32_t first)
{
    // For example, first 32 with three frames gives the characters 32, 33 and 34; a sprite with no
    // frames gives an empty map.
    std::string map;
    const int32_t frames = Sprite_GetFrameCount(sprite);
    for (int32_t f = 0; f < frames; ++f) {
        // Four bytes hold any single UTF-8 character, and `at` ends just past the bytes written.
        char bytes[4];
        char* at = bytes;
        UTF8_WriteChar(&at, uint32_t(first) + uint32_t(f));
        map.append(bytes, at);
    }
    return map;
}

std::unique_ptr<CFontKW> SpriteFont(int32_t sprite, const char* map, bool proportional, int32_t separation)
{
    auto font = std::make_unique<CFontKW>();
    font->InitFromSprite(sprite, map, proportional, separation);
    return font;
}

}  // namespace
}  // namespace font_table

using font_table::g_fonts;

void Font_Init()
{
    g_fonts.clear();
    // The capacity is released as well, so Append's growth starts from nothing again.
    g_fonts.shrink_to_fit();
}

// FreeType starts when the first font file is read, so that a run without
// one never starts it.
FT_LibraryRec_* Font_FreeTypeLibrary()
{
    if (!font_table::g_libraryTried) {
        font_table::g_libraryTried = true;
        const FT_Error error = FT_Init_FreeType(&font_table::g_library);
        if (error != 0) {
            font_table::g_library = nullptr;
            DebugConsole->Output("Error while initialising FreeType %d\n", int(error));
        }
    }
    return font_table::g_library;
}

bool Font_Load(const WadChunk& chunk)
{
    // Any earlier table is emptied before the chunk is read.
    Font_Init();
    // Comparing with (size - 4) / 4 avoids overflow in 4 * count; for example, a 20-byte chunk
    // allows at most 4 offsets.
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its font offsets do not fit its %u bytes", chunk.size);
    const uint32_t count = Wad_U32At(chunk.payload);
    const uint32_t tableEnd = chunk.offset + 4 + 4 * count;
    // Slots start empty, so zero offsets simply leave theirs empty.
    g_fonts.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = Wad_U32At(chunk.payload + 4 + 4 * size_t{i});
        if (offset != 0 && !font_table::LoadRecord(chunk, i, offset, tableEnd)) {
            // On any bad record every slot is dropped, so no partial table survives a failed load.
            g_fonts.clear();
            return false;
        }
    }
    return true;
}

void Font_FreeAll()
{
    // Textures are handed back before the fonts are destroyed by the clear below.
    for (font_table::FontSlot& slot : g_fonts)
        if (slot.font != nullptr)
            slot.font->FreeTexture();
    g_fonts.clear();
    g_fonts.shrink_to_fit();
    // Every face is done with; the library goes last.
    if (font_table::g_library != nullptr)
        FT_Done_FreeType(font_table::g_library);
    // With both reset, a later Font_FreeTypeLibrary call can start FreeType again.
    font_table::g_library = nullptr;
    font_table::g_libraryTried = false;
}

CFontKW* Font_Get(int32_t index)
{
    // Null both for an index outside the table and for an empty slot.
    return index >= 0 && index < Font_Count() ? g_fonts[size_t(index)].font.get() : nullptr;
}

bool Font_Exists(int32_t index) { return Font_Get(index) != nullptr; }

int32_t Font_FindByName(const char* name)
{
    if (name == nullptr)
        return -1;
    // A linear scan from index 0 that skips empty slots, so an empty slot's name never matches.
    for (size_t i = 0; i < g_fonts.size(); ++i)
        if (g_fonts[i].font != nullptr && g_fonts[i].name == name)
            return int32_t(i);
    return -1;
}

const char* Font_GetName(int32_t index)
{
    return Font_Exists(index) ? g_fonts[size_t(index)].name.c_str() : "<undefined>";
}

int32_t Font_Count() { return int32_t(g_fonts.size()); }

int32_t Font_CountUsed()
{
    int32_t used = 0;
    // An empty slot counts toward Font_Count but not here.
    for (int32_t i = 0; i < Font_Count(); ++i)
        used += Font_Exists(i) ? 1 : 0;
    return used;
}

int32_t Font_Add(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last)
{
    auto font = std::make_unique<CFontKW>();
    // InitFromFile answers nothing, so the slot is appended whatever it made of the file.
    font->InitFromFile(fileName, size, bold, italic, first, last);
    return font_table::Append(std::move(font));
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    // The map lives only for the call; the Ext function gets it as a C string.
    const std::string map = font_table::FrameCharacters(sprite, first);
    return Font_AddSpriteExt(sprite, map.c_str(), proportional, separation);
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* characterMap, bool proportional, int32_t separation)
{
    return font_table::Append(font_table::SpriteFont(sprite, characterMap, proportional, separation));
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    const std::string map = font_table::FrameCharacters(sprite, first);
    return Font_ReplaceSpriteExt(index, sprite, map.c_str(), proportional, separation);
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characterMap, bool proportional,
                           int32_t separation)
{
    if (index < 0 || index >= Font_Count())
        return false;
    font_table::FontSlot& slot = g_fonts[size_t(index)];
    // A slot emptied by a delete has lost its name: it is named as a new font.
    if (slot.font == nullptr && slot.name.empty())
        slot.name = font_table::NewName(index);
    // Whatever font was in the slot is destroyed as the new one takes its place.
    slot.font = font_table::SpriteFont(sprite, characterMap, proportional, separation);
    return true;
}

bool Font_Delete(int32_t index)
{
    if (!Font_Exists(index))
        return false;
    // The whole slot is reset, name included, so later indexes keep their positions and the name
    // no longer finds it.
    g_fonts[size_t(index)] = font_table::FontSlot{};
    return true;
}
