/*
 * Keeps the sprite table as a vector of slots, each owning a sprite and its name text, with a hash
 * from name to slot index whose keys point at those slot names. Sprite_Load fills slots from a
 * SPRT chunk after checking every record offset and giving each record the bytes up to the next
 * record; run-time calls append, fill, copy and empty slots. Sprite_Init replaces the hash before
 * it frees the names it points at, and Sprite_Delete erases a name from the hash before freeing
 * it. A sprite's index and name fields are set where its name goes into the hash.
 */
#include "runner/data/SpriteTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/core/Hash.h"
#include "runner/core/NoDestructor.h"
#include "runner/data/Sprite.h"
#include "runner/data/TexturePage.h"
#include "runner/data/WadImage.h"

namespace {

// Both members are null in an empty slot. The slot owns the name; the sprite's name pointer and
// the hash key borrow it.
struct SpriteSlot {
    std::unique_ptr<CSprite> sprite;
    std::unique_ptr<char[]> name;
};

// Emptied by Sprite_FreeAll in the shut-down, never at exit: a sprite frees
// its textures into the texture table.
NoDestructor<std::vector<SpriteSlot>> g_spriteStorage;
std::vector<SpriteSlot>& g_slots = *g_spriteStorage;
// Name to slot index; keys are the slots' own name texts.
std::unique_ptr<Hash> g_names;

// A new[] copy that includes the terminator, for a slot's unique_ptr<char[]> to own.
char* CopyName(const char* text)
{
    size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

// A new empty lookup of the same capacity: the names it points at are
// about to be freed.
void ClearNames()
{
    // Capacity 64 is used the first time, when no lookup exists yet.
    g_names = std::make_unique<Hash>(g_names != nullptr ? g_names->Capacity() : 64);
}

// The bytes record i may use: up to the next record that starts after it,
// or to the end of the chunk. Masks and bodies are checked against it.
std::vector<uint32_t> RecordLimits(const std::vector<uint32_t>& offsets, uint32_t chunkEnd)
{
    // Example: offsets {100, 0, 40} with chunk end 160 give sorted starts {40, 100} and limits
    // {60, 0, 60}; record 0 runs to the chunk end and record 2 up to 100.
    std::vector<uint32_t> starts;
    for (uint32_t offset : offsets)
        if (offset != 0)
            starts.push_back(offset);
    std::sort(starts.begin(), starts.end());
    std::vector<uint32_t> limits(offsets.size(), 0);
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] == 0)
            continue;
        auto next = std::upper_bound(starts.begin(), starts.end(), offsets[i]);
        // upper_bound skips starts equal to this one, so two records at the same offset both run
        // to the next larger start and no limit is zero.
        limits[i] = (next != starts.end() ? *next : chunkEnd) - offsets[i];
    }
    return limits;
}

}  // namespace

void Sprite_Init()
{
    ClearNames();
    g_slots.clear();
}

// The table is emptied first; a failure partway leaves the sprites read before it in their slots.
bool Sprite_Load(const WadChunk& chunk)
{
    Sprite_Init();
    // The count is checked by division so that 4 * count cannot overflow: a 20-byte chunk allows
    // at most (20 - 4) / 4 = 4 offsets.
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its sprite offsets do not fit its %u bytes", chunk.size);
    const uint32_t count = Wad_U32At(chunk.payload);
    // Offsets are file offsets, since records are read at Wad_Image + offset; a record must start
    // after the offset table and before the chunk's end.
    const uint32_t tableEnd = chunk.offset + 4 + 4 * count;
    const uint32_t chunkEnd = chunk.offset + chunk.size;
    std::vector<uint32_t> offsets(count);
    for (uint32_t i = 0; i < count; ++i) {
        offsets[i] = Wad_U32At(chunk.payload + 4 + 4 * size_t{i});
        if (offsets[i] != 0 && (offsets[i] < tableEnd || offsets[i] >= chunkEnd))
            return Wad_Fail(chunk.tag, "sprite %u: its record offset %u lies outside the chunk", i, offsets[i]);
    }
    const std::vector<uint32_t> limits = RecordLimits(offsets, chunkEnd);
    g_slots.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (offsets[i] == 0)
            continue;
        auto sprite = std::make_unique<CSprite>();
        // A damaged record ends the whole load; LoadFromData has already reported why.
        if (!sprite->LoadFromData(Wad_Image + offsets[i], limits[i]))
            return false;
        // The record's first word is its name offset; a sprite whose name does not resolve is not
        // kept and ends the load.
        const char* name = Wad_String(Wad_U32At(Wad_Image + offsets[i]));
        if (name == nullptr)
            return Wad_Fail(chunk.tag, "sprite %u: its name offset does not name a text in the file", i);
        SpriteSlot& slot = g_slots[i];
        slot.name.reset(CopyName(name));
        slot.sprite = std::move(sprite);
        slot.sprite->index = int32_t(i);
        slot.sprite->name = slot.name.get();
        g_names->Insert(slot.name.get(), intptr_t(i));
    }
    return true;
}

// Textures are freed through each sprite before Sprite_Init destroys the sprites.
void Sprite_FreeAll()
{
    for (SpriteSlot& slot : g_slots)
        if (slot.sprite != nullptr)
            slot.sprite->FreeTextures();
    Sprite_Init();
}

// Every sprite present gets CreateTextures and CreatePageEntries; whether a sprite has anything to
// create is decided inside those methods.
void Sprite_InitTextures()
{
    for (SpriteSlot& slot : g_slots) {
        if (slot.sprite == nullptr)
            continue;
        slot.sprite->CreateTextures();
        slot.sprite->CreatePageEntries();
    }
}

CSprite* Sprite_Get(int32_t index)
{
    return index >= 0 && size_t(index) < g_slots.size() ? g_slots[size_t(index)].sprite.get() : nullptr;
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Get(index) != nullptr;
}

int32_t Sprite_GetFrameCount(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    return sprite != nullptr ? sprite->frameCount : -1;
}

bool Sprite_IsSkeleton(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    return sprite != nullptr && sprite->kind == SpriteKind_Skeleton;
}

int32_t Sprite_FindByName(const char* name)
{
    // A null name, or a lookup not yet made, finds nothing.
    int slot = name != nullptr && g_names != nullptr ? g_names->FindSlotByName(name) : -1;
    return slot >= 0 ? int32_t(g_names->At(slot).value) : -1;
}

const char* Sprite_GetName(int32_t index)
{
    return Sprite_Exists(index) ? g_slots[size_t(index)].name.get() : "<undefined>";
}

int32_t Sprite_Count()
{
    return int32_t(g_slots.size());
}

int32_t Sprite_CountUsed()
{
    return int32_t(std::count_if(g_slots.begin(), g_slots.end(),
                                 [](const SpriteSlot& slot) { return slot.sprite != nullptr; }));
}

// The generated name uses the new slot's index, so slot 12 is named "__newsprite12". With
// enterName false, the sprite's index and name stay unset until Sprite_EnterName.
int32_t Sprite_AppendSlot(bool enterName)
{
    const int32_t index = int32_t(g_slots.size());
    char name[256];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    SpriteSlot slot;
    slot.name.reset(CopyName(name));
    slot.sprite = std::make_unique<CSprite>();
    g_slots.push_back(std::move(slot));
    if (enterName)
        Sprite_EnterName(index);
    return index;
}

void Sprite_DropLastSlot()
{
    // Frees the last slot's sprite and name; the name lookup is left as it is.
    if (!g_slots.empty())
        g_slots.pop_back();
}

void Sprite_EnterName(int32_t index)
{
    // An index outside the table or a slot without a sprite is ignored.
    if (index < 0 || size_t(index) >= g_slots.size() || g_slots[size_t(index)].sprite == nullptr)
        return;
    SpriteSlot& slot = g_slots[size_t(index)];
    slot.sprite->index = index;
    slot.sprite->name = slot.name.get();
    if (slot.name != nullptr)
        g_names->Insert(slot.name.get(), intptr_t(index));
}

CSprite* Sprite_Fill(int32_t index)
{
    if (index < 0 || size_t(index) >= g_slots.size())
        return nullptr;
    SpriteSlot& slot = g_slots[size_t(index)];
    // An existing sprite is returned as it is. A new one keeps the slot's name if it has one and
    // otherwise gets the generated name; the name is not entered here.
    if (slot.sprite == nullptr) {
        slot.sprite = std::make_unique<CSprite>();
        if (slot.name == nullptr) {
            char name[256];
            std::snprintf(name, sizeof name, "__newsprite%d", index);
            slot.name.reset(CopyName(name));
        }
    }
    return slot.sprite.get();
}

int32_t Sprite_AddEmpty()
{
    return Sprite_AppendSlot(true);
}

// The destination may be any slot inside the table, empty or not, and an empty one is filled
// first; the source must hold a sprite.
bool Sprite_Assign(int32_t destination, int32_t source)
{
    if (destination < 0 || size_t(destination) >= g_slots.size() || !Sprite_Exists(source))
        return false;
    CSprite* target = Sprite_Fill(destination);
    target->CopyFrom(*Sprite_Get(source));
    Sprite_EnterName(destination);
    return true;
}

int32_t Sprite_Duplicate(int32_t index)
{
    if (!Sprite_Exists(index))
        return -1;
    const int32_t copyIndex = Sprite_AppendSlot(true);
    CSprite* copy = Sprite_Get(copyIndex);
    copy->CopyFrom(*Sprite_Get(index));
    if (!copy->HasBitmaps() && copy->HasPageEntries() && copy->BitmapsFromPages()) {
        // The frames now have bitmaps of their own; their new entries draw
        // at the size the page entries drew (a page may hold a reduced copy).
        std::vector<TexturePageEntry> kept;
        // Each frame's old entry is copied by value before the list is cleared, with a zeroed
        // entry standing in for a null one.
        for (const TexturePageEntry* entry : copy->pageEntries)
            kept.push_back(entry != nullptr ? *entry : TexturePageEntry{});
        copy->pageEntries.clear();
        copy->entriesOwned = false;
        copy->CreateTextures();
        copy->CreatePageEntries();
        for (size_t i = 0; i < kept.size() && i < copy->pageEntries.size(); ++i) {
            TexturePageEntry* entry = copy->pageEntries[i];
            // The scale is the whole-number ratio of the old target width to the old source width:
            // 64 drawn from 32 gives 2 and is applied, 32 from 64 gives 0 and is skipped, and a
            // zero source width gives 1, which changes nothing.
            int32_t scale = kept[i].sourceWidth > 0 ? kept[i].targetWidth / kept[i].sourceWidth : 1;
            if (scale < 1 || entry == nullptr)
                continue;
            // Products are capped at INT16_MAX to fit the 16-bit fields: 20000 * 2 gives 32767.
            auto scaled = [scale](int16_t v) { return int16_t(std::min<int32_t>(int32_t(v) * scale, INT16_MAX)); };
            entry->targetWidth = scaled(entry->targetWidth);
            entry->boundingWidth = scaled(entry->boundingWidth);
            entry->targetHeight = scaled(entry->targetHeight);
            entry->boundingHeight = scaled(entry->boundingHeight);
        }
    }
    Sprite_EnterName(copyIndex);
    return copyIndex;
}

// The name is erased from the lookup only when it maps to this index, so another sprite entered
// under the same name keeps its entry.
bool Sprite_Delete(int32_t index)
{
    if (!Sprite_Exists(index))
        return false;
    SpriteSlot& slot = g_slots[size_t(index)];
    slot.sprite->Clear();
    slot.sprite.reset();
    if (slot.name != nullptr) {
        int found = g_names->FindSlotByName(slot.name.get());
        if (found >= 0 && g_names->At(found).value == intptr_t(index))
            g_names->EraseSlot(found);
    }
    slot.name.reset();
    return true;
}
