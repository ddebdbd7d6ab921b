// The background table: the BGND chunk's backgrounds and those scripts add,
// by resource index, with their names.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/NoDestructor.h"
#include "runner/data/Background.h"
#include "runner/data/GameHeader.h"
#include "runner/data/TexturePage.h"
#include "runner/data/WadImage.h"
#include "runner/support/DSMap.h"
#include "runner/support/SaveSandbox.h"

namespace {

// Size of the buffer that a resolved file name is written into.
constexpr uint32_t kBackgroundPathSize = 1024;
// A record holds a name offset, three flag words at 4, 8 and 12, and a page entry offset at 16.
constexpr uint32_t kRecordSize = 20;
// Tile ids start right after these 64 bytes of a record carrying a tile set.
constexpr uint32_t kTileSetRecordSize = 64;

// A slot with a null background is an empty or deleted index. Slots are never removed one by one,
// so later indices keep their meaning.
struct BackgroundSlot {
    std::unique_ptr<CBackground> background;
    std::string name;
};

// Emptied by Background_FreeAll in the shut-down, never at exit: a
// background frees its texture into the texture table.
NoDestructor<std::vector<BackgroundSlot>> g_backgroundStorage;
std::vector<BackgroundSlot>& g_slots = *g_backgroundStorage;

// The save area's file of that name, else the game folder's.
bool ResolveBackgroundName(const char* name, char (&path)[kBackgroundPathSize])
{
    // The save area is checked first, so a file there takes precedence over one of the same name
    // in the game folder.
    if (File_ExistsSavePath(name) && ResolveSavePath(path, kBackgroundPathSize, name))
        return true;
    return File_ExistsReadPath(name) && ResolveReadPath(path, kBackgroundPathSize, name);
}

CBackground* FillSlot(int32_t index)
{
    // There is no bounds check here; every caller checks the index first. An empty slot gets a
    // fresh background.
    BackgroundSlot& slot = g_slots[size_t(index)];
    if (slot.background == nullptr)
        slot.background = std::make_unique<CBackground>();
    return slot.background.get();
}

bool ReadRecord(const WadChunk& chunk, uint32_t i, uint32_t offset, BackgroundSlot* slot)
{
    const uint32_t chunkEnd = chunk.offset + chunk.size;
    // The test is written as a subtraction so that offset plus 20 cannot overflow. The record must
    // start inside the chunk and leave 20 bytes before its end.
    if (offset < chunk.offset || offset > chunkEnd || chunkEnd - offset < kRecordSize)
        return Wad_Fail(chunk.tag, "background %u: its record at %u does not lie inside the chunk", i, offset);
    const uint8_t* record = Wad_Image + offset;
    const char* name = Wad_String(Wad_U32At(record));
    if (name == nullptr)
        return Wad_Fail(chunk.tag, "background %u: its name offset does not name a text in the file", i);
    const uint32_t entryOffset = Wad_U32At(record + 16);
    // An offset of 0 means no page entry; any other value must resolve to one, or the load fails.
    TexturePageEntry* entry = entryOffset != 0 ? TexturePage_EntryAt(entryOffset) : nullptr;
    if (entryOffset != 0 && entry == nullptr)
        return Wad_Fail(chunk.tag, "background %u: its page entry offset %u does not lie inside the file", i,
                        entryOffset);
    BackgroundTileSet tiles;
    // A tile set is read only for the newer object model, when the record has a word at 20 and
    // that word is at least 2.
    if (Game_NewObjectModel() && chunkEnd - offset >= kRecordSize + 4 && Wad_U32At(record + 20) >= 2) {
        if (chunkEnd - offset < kTileSetRecordSize)
            return Wad_Fail(chunk.tag, "background %u: its tile set does not fit the chunk", i);
        const auto field = [record](uint32_t at) { return int32_t(Wad_U32At(record + at)); };
        tiles.tileWidth = field(24);
        tiles.tileHeight = field(28);
        tiles.borderX = field(32);
        tiles.borderY = field(36);
        tiles.columns = field(40);
        tiles.framesPerTile = field(44);
        tiles.tileCount = field(48);
        // The frame time is 64 bits: its low word is at 56 and its high word at 60.
        tiles.frameTime = int64_t(uint64_t(Wad_U32At(record + 56)) | uint64_t(Wad_U32At(record + 60)) << 32);
        // The id count is computed in 64 bits so that large counts cannot overflow. Each id takes
        // 4 bytes after the 64-byte header; for example, 10 tiles of 2 frames need 80 bytes.
        const int64_t ids = int64_t(tiles.tileCount) * tiles.framesPerTile;
        if (tiles.tileWidth < 0 || tiles.tileHeight < 0 || tiles.borderX < 0 || tiles.borderY < 0 ||
            tiles.columns < 0 || tiles.framesPerTile < 0 || tiles.tileCount < 0 ||
            ids * 4 > int64_t(chunkEnd - offset - kTileSetRecordSize))
            return Wad_Fail(chunk.tag, "background %u: its tile set's sizes or tile ids do not fit the chunk", i);
        // The ids are not copied: tileIds points into the file image.
        tiles.tileIds = record + kTileSetRecordSize;
    }
    slot->background = std::make_unique<CBackground>();
    slot->background->LoadFromData(entry, Wad_U32At(record + 4) != 0, Wad_U32At(record + 8) != 0,
                                   Wad_U32At(record + 12) != 0, tiles);
    slot->name = name;
    return true;
}

}  // namespace

void Background_Init()
{
    g_slots.clear();
}

bool Background_Load(const WadChunk& chunk)
{
    Background_Init();
    // The count must leave room for its offsets. For example, a 12-byte chunk allows at most
    // (12-4)/4 = 2.
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its background offsets do not fit its %u bytes", chunk.size);
    const uint32_t count = Wad_U32At(chunk.payload);
    // Slots are filled in a local vector and moved in only on success. After a failure, the table
    // stays as Background_Init left it, which is empty.
    std::vector<BackgroundSlot> slots(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = Wad_U32At(chunk.payload + 4 + 4 * size_t{i});
        // An offset of 0 leaves that index as an empty slot.
        if (offset != 0 && !ReadRecord(chunk, i, offset, &slots[i]))
            return false;
    }
    g_slots = std::move(slots);
    return true;
}

CBackground* Background_Get(int32_t index)
{
    return index >= 0 && size_t(index) < g_slots.size() ? g_slots[size_t(index)].background.get() : nullptr;
}

bool Background_Exists(int32_t index)
{
    return Background_Get(index) != nullptr;
}

int32_t Background_FindByName(const char* name)
{
    if (name == nullptr)
        return -1;
    // The first exact, case-sensitive match wins, and empty slots are skipped.
    for (size_t i = 0; i < g_slots.size(); ++i)
        if (g_slots[i].background != nullptr && g_slots[i].name == name)
            return int32_t(i);
    return -1;
}

const char* Background_GetName(int32_t index)
{
    // A missing or deleted index yields "<undefined>".
    return Background_Exists(index) ? g_slots[size_t(index)].name.c_str() : "<undefined>";
}

int32_t Background_Count()
{
    // The count includes empty and deleted slots.
    return int32_t(g_slots.size());
}

int32_t Background_Create()
{
    const int32_t index = int32_t(g_slots.size());
    char name[64];
    // The name comes from the new index; index 7 gives "__newbackground7".
    std::snprintf(name, sizeof name, "__newbackground%d", index);
    BackgroundSlot slot;
    slot.background = std::make_unique<CBackground>();
    slot.name = name;
    g_slots.push_back(std::move(slot));
    return index;
}

int32_t Background_AddFromFile(const char* name, bool removeBackground, bool smooth, bool preload)
{
    char path[kBackgroundPathSize];
    if (name == nullptr || !ResolveBackgroundName(name, path))
        return -1;
    // A slot is added only after the name resolves. A file that then fails to decode still yields
    // the new index.
    const int32_t index = Background_Create();
    // Alpha is kept only when the background colour is not removed.
    Background_Get(index)->LoadFromFile(path, removeBackground, smooth, preload, !removeBackground);
    return index;
}

int32_t Background_AddAlpha(const char* name, bool preload)
{
    char path[kBackgroundPathSize];
    if (name == nullptr || !ResolveBackgroundName(name, path))
        return -1;
    const int32_t index = Background_Create();
    Background_Get(index)->LoadFromFile(path, true, false, preload, true);
    return index;
}

bool Background_ReplaceFromFile(int32_t index, const char* name, bool removeBackground, bool smooth, bool preload)
{
    char path[kBackgroundPathSize];
    if (index < 0 || size_t(index) >= g_slots.size() || name == nullptr || !ResolveBackgroundName(name, path))
        return false;
    // An empty or deleted slot at the index is refilled, not rejected.
    return FillSlot(index)->LoadFromFile(path, removeBackground, smooth, preload, !removeBackground);
}

CBackground* Background_Fill(int32_t index)
{
    return index >= 0 && size_t(index) < g_slots.size() ? FillSlot(index) : nullptr;
}

bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload)
{
    char path[kBackgroundPathSize];
    if (index < 0 || size_t(index) >= g_slots.size() || name == nullptr || !ResolveBackgroundName(name, path))
        return false;
    return FillSlot(index)->LoadFromFile(path, true, false, preload, true);
}

bool Background_Assign(int32_t destination, int32_t source)
{
    if (destination < 0 || size_t(destination) >= g_slots.size() || !Background_Exists(source))
        return false;
    FillSlot(destination)->Assign(*Background_Get(source));
    // A name is given only when the destination had none, such as a deleted slot.
    if (g_slots[size_t(destination)].name.empty()) {
        char name[64];
        std::snprintf(name, sizeof name, "__newbackground%d", destination);
        g_slots[size_t(destination)].name = name;
    }
    return true;
}

int32_t Background_Duplicate(int32_t index)
{
    if (!Background_Exists(index))
        return -1;
    const int32_t copy = Background_Create();
    CBackground* background = Background_Get(copy);
    // The copy is appended, then given a bitmap of its own. SetAlphaFromBackground needs that
    // bitmap.
    background->Assign(*Background_Get(index));
    background->MakeOwnBitmap();
    return copy;
}

bool Background_Delete(int32_t index)
{
    if (!Background_Exists(index))
        return false;
    // The index stays as an empty slot, and Background_Create never reuses it.
    g_slots[size_t(index)].background.reset();
    g_slots[size_t(index)].name.clear();
    return true;
}

void Background_InitTextures()
{
    for (BackgroundSlot& slot : g_slots) {
        if (slot.background == nullptr)
            continue;
        // Textures are rebuilt first, then any missing owned entries are made for them.
        slot.background->InitTexture();
        slot.background->EnsurePageEntry();
    }
}

void Background_FreeAll()
{
    // Textures are freed before the slots are cleared; each background's destructor then finds its
    // texture already at -1.
    for (BackgroundSlot& slot : g_slots)
        if (slot.background != nullptr)
            slot.background->FreeTexture();
    g_slots.clear();
}

bool Background_GetSize(int32_t index, int32_t* width, int32_t* height)
{
    // Both sizes are 0 for a missing or deleted index.
    const CBackground* background = Background_Get(index);
    *width = background != nullptr ? background->GetWidth() : 0;
    *height = background != nullptr ? background->GetHeight() : 0;
    return background != nullptr;
}

bool Tileset_GetAnimation(int32_t index, int32_t* framesPerTile, int64_t* frameTime)
{
    const CBackground* background = Background_Get(index);
    const BackgroundTileSet* tiles = background != nullptr ? &background->GetTileSet() : nullptr;
    *framesPerTile = tiles != nullptr ? tiles->framesPerTile : 0;
    *frameTime = tiles != nullptr ? tiles->frameTime : 0;
    // True only for a background whose record carried tile ids. Otherwise the frame values are
    // those of an empty tile set, or 0 when there is no background.
    return tiles != nullptr && tiles->tileIds != nullptr;
}

void Background_DrawTiled(int32_t index, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                          float left, float top, float width, float height, uint32_t colour, float alpha)
{
    if (CBackground* background = Background_Get(index))
        background->DrawTiled(x, y, xscale, yscale, htiled, vtiled, left, top, width, height, colour, alpha);
}

void Background_DrawPart(int32_t index, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, uint32_t colour, float alpha)
{
    if (CBackground* background = Background_Get(index))
        background->DrawPart(left, top, width, height, x, y, xscale, yscale, colour, alpha);
}
