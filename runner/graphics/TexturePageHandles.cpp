/*
 * Hands out integer handles for texture-page entries, with a slot vector for handle-to-entry
 * lookups and a map for entry-to-handle lookups; each change updates both together.
 */
#include "runner/graphics/TexturePageHandles.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace {

// Slot i holds the entry of handle TEXTURE_HANDLE_BASE + i, null once
// released. Slots are never reused.
std::vector<TexturePageEntry*> g_entries;
// Reverse index, so asking again for an entry's handle returns the same one.
std::unordered_map<const TexturePageEntry*, int32_t> g_handles;

// Keeps every issued handle at or below INT32_MAX; once that many slots exist, requests for new
// entries return -1.
constexpr size_t kMaxHandles = size_t(INT32_MAX) - TEXTURE_HANDLE_BASE;

}  // namespace

int32_t TexturePage_GetHandle(TexturePageEntry* entry)
{
    if (entry == nullptr)
        return -1;
    auto found = g_handles.find(entry);
    if (found != g_handles.end())
        return found->second;
    if (g_entries.size() >= kMaxHandles)
        return -1;
    int32_t handle = TEXTURE_HANDLE_BASE + int32_t(g_entries.size());
    g_entries.push_back(entry);
    g_handles.emplace(entry, handle);
    return handle;
}

TexturePageEntry* TexturePage_FromHandle(int64_t reference)
{
    if (reference < TEXTURE_HANDLE_BASE)
        return nullptr;
    // The subtraction is done in 64 bits; references past the last slot, or to a released slot,
    // give null.
    uint64_t index = uint64_t(reference - TEXTURE_HANDLE_BASE);
    return index < g_entries.size() ? g_entries[size_t(index)] : nullptr;
}

void TexturePage_ReleaseHandle(const TexturePageEntry* entry)
{
    auto found = g_handles.find(entry);
    if (found == g_handles.end())
        return;
    g_entries[size_t(found->second - TEXTURE_HANDLE_BASE)] = nullptr;
    // Asking later for this entry makes a new handle, since the map no longer knows it.
    g_handles.erase(found);
}

void TexturePage_ResetHandles()
{
    // Numbering starts again at TEXTURE_HANDLE_BASE after this.
    g_entries.clear();
    g_handles.clear();
}
