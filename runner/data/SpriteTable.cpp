#include "runner/data/SpriteTable.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/core/Hash.h"
#include "runner/data/Sprite.h"
#include "runner/data/WadImage.h"

namespace {

struct SpriteSlot {
    std::unique_ptr<CSprite> sprite;
    std::unique_ptr<char[]> name;
};

std::vector<SpriteSlot> g_slots;
// Name to slot index; keys are the slots' own name texts.
std::unique_ptr<Hash> g_names;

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
    g_names = std::make_unique<Hash>(g_names != nullptr ? g_names->Capacity() : 64);
}

// The bytes record i may use: up to the next record that starts after it,
// or to the end of the chunk. Masks and bodies are checked against it.
std::vector<uint32_t> RecordLimits(const std::vector<uint32_t>& offsets, uint32_t chunkEnd)
{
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

bool Sprite_Load(const WadChunk& chunk)
{
    Sprite_Init();
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its sprite offsets do not fit its %u bytes", chunk.size);
    const uint32_t count = Wad_U32At(chunk.payload);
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
        if (!sprite->LoadFromData(Wad_Image + offsets[i], limits[i]))
            return false;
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

void Sprite_FreeAll()
{
    for (SpriteSlot& slot : g_slots)
        if (slot.sprite != nullptr)
            slot.sprite->FreeTextures();
    Sprite_Init();
}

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
