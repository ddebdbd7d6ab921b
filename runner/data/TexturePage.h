#pragma once
// Texture pages (the TXTR chunk) and texture-page entries (the TPAG chunk).
//
// Every packed picture of the data file (sprite frames, backgrounds, glyph
// sheets) has one `TexturePageEntry` in the data image saying where on
// which page it lies and how it sits in its frame. Entries are never
// copied: asset records point at them inside the image, and `Texture_Load`
// rewrites each entry's page index into the texture id of that page, in
// place, once the pages have become textures. Main thread only.

#include <cstdint>

#include "runner/graphics/TexturePageEntry.h"

struct WadChunk;

// The entry at a file offset of the current image, or null when the offset
// is 0, odd (entries are read in place as 16-bit fields) or the 22 bytes
// do not lie inside the image.
TexturePageEntry* TexturePage_EntryAt(uint32_t offset);

// The first pass's look at TXTR: starts decoding the PNG pages on workers
// while the window and the device are made, for `Texture_Load` to adopt.
// Reports nothing: a damaged chunk is the load's to report.
void Texture_PrefetchPages(const WadChunk& chunk);

// The TPAG reader: keeps the payload (its entry offsets), for `Texture_Load`
// to bind; false, with the load error set, when the offsets do not fit the
// chunk. The reset forgets it.
bool Texture_LoadPageEntries(const WadChunk& chunk);
void Texture_ResetPageEntries();
extern const uint8_t* Wad_TexturePageEntries;
extern uint32_t Wad_TexturePageSize;

// The TXTR reader: makes one texture per page record through the graphics
// layer, keeps their ids in the page table, then binds every TPAG entry to
// its page's texture id. False, with the load error set, when a count,
// record, page image or entry offset does not lie inside the file.
bool Texture_Load(const WadChunk& chunk);

// Forgets the page table and every texture handle (before a load, and in
// tests). The textures themselves belong to the graphics layer.
void Texture_Reset();

// The number of TXTR pages and the texture id made for page `page`; -1
// for a page outside the table or one that yielded no texture.
int32_t Texture_PageCount();
int32_t Texture_PageTextureId(int32_t page);
