#pragma once
// Texture references as scripts see them. A texture id of the texture
// table is below `TEXTURE_HANDLE_BASE`; a texture-page entry is handed out
// as `TEXTURE_HANDLE_BASE` + its index in the handle table, so that no
// pointer ever reaches a script value or a file. An entry keeps its handle
// for as long as it lives; a released handle is never given to another
// entry, so a stale reference resolves to nothing instead of to a stranger.

#include <cstdint>

struct TexturePageEntry;

inline constexpr int32_t TEXTURE_HANDLE_BASE = 0x40000000;

// The handle of an entry, made on first request; -1 for null.
int32_t TexturePage_GetHandle(TexturePageEntry* entry);

// The entry a handle names, or null for anything that is not a live handle
// (texture ids, -1, released or never issued handles).
TexturePageEntry* TexturePage_FromHandle(int64_t reference);

// Owners call this before they free an entry they made.
void TexturePage_ReleaseHandle(const TexturePageEntry* entry);

// Forgets every handle (a new data file, tests).
void TexturePage_ResetHandles();
