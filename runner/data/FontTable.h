#pragma once
// The font table: every font by resource index, with its name. Slots never
// move; a deleted font leaves its slot empty, fonts added at run time are
// appended (named "__newfont<index>"), and only the replace operations
// refill a slot. The table also holds the FreeType library and the two
// settings of fonts added from files. Main thread only.

#include <cstdint>

class CFontKW;
struct FT_LibraryRec_;
struct WadChunk;

// The side of a glyph cache texture before it is fitted to its font (also
// the built-in variable `font_texture_page_size`); 1024 at start.
extern int32_t Font_TexturePageSize;
// Whether fonts added from files are antialiased; on at start.
extern bool Font_AddAntialias;

// Empties the table. Before the second pass reads any chunk.
void Font_Init();
// The FONT reader: u32 count, then count u32 record offsets (0: an empty
// slot). False, with the load error set, when a record, its name, its
// texture-page entry or a glyph lies outside the image, a count does not
// fit, or the glyphs are not in ascending character order.
bool Font_Load(const WadChunk& chunk);
// Shut-down: every font's texture, then the fonts, then FreeType.
void Font_FreeAll();
// The FreeType library, started on first use; null when it did not start
// (logged once; fonts from files then fail to open).
FT_LibraryRec_* Font_FreeTypeLibrary();

CFontKW* Font_Get(int32_t index);
bool Font_Exists(int32_t index);
// The lowest index whose name is exactly `name`; -1 when none.
int32_t Font_FindByName(const char* name);
// The name, or "<undefined>" for an index without a font.
const char* Font_GetName(int32_t index);
int32_t Font_Count();
// The number of slots that hold a font.
int32_t Font_CountUsed();

// Each appends a slot and answers its index.
int32_t Font_Add(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
// The map holds first + frame for every frame of the sprite.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* characterMap, bool proportional, int32_t separation);
// A new sprite font in the slot, keeping its name; false for an index
// outside the table.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characterMap, bool proportional,
                           int32_t separation);
// False for an index without a font; the slot stays, empty.
bool Font_Delete(int32_t index);
