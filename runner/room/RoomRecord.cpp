/*
 * Reads and writes the 48-byte instance and tile entries field by field, keeps reference-counted
 * stores of those entries, and loads a room from its record in the data image. LoadFromData checks
 * every offset against the image before reading, copies the name and caption, and reads the
 * settings, physics, backgrounds and views. It then keeps pointers to the instance and tile
 * entries left in the image, rewriting each instance's code ids in place as code-table indexes.
 * Owned stores copy their entries into one contiguous block per list, and each append rebuilds
 * that block. Every failure is reported through Wad_Fail and returns false.
 */
#include "runner/room/RoomRecord.h"

#include <cmath>
#include <cstring>

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/Background.h"
#include "runner/object/CodeChunks.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/room/Room.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"

namespace {

uint32_t U32(const uint8_t* at)
{
    return Wad_U32At(at);
}

int32_t S32(const uint8_t* at)
{
    return Wad_S32At(at);
}

// Reinterprets the word's bits as a float without aliasing; for example, bits 0x3F800000 read as
// 1.0f. PutF32 does the reverse.
float F32(const uint8_t* at)
{
    uint32_t bits = U32(at);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

void PutF32(uint8_t* at, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    Wad_PutU32At(at, bits);
}

// Negative values are stored in two's complement through the unsigned cast; -1 becomes 0xFFFFFFFF.
void PutS32(uint8_t* at, int32_t value)
{
    Wad_PutU32At(at, uint32_t(value));
}

// A float of the file as a whole number, truncated toward zero; values that
// have no such number (NaN, out of range) become 0 rather than undefined.
int32_t TruncateToInt(float value)
{
    // Both ends are exclusive, so -2147483648.0f and 2147483648.0f both give 0, while 3.7f gives 3
    // and -3.7f gives -3.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return int32_t(value);
}

// A checked list of the image: u32 count, then count u32 entry offsets, each
// naming `entrySize` bytes inside the image. Offset 0 is an empty list.
bool ReadList(const WadChunk& chunk, uint32_t listOffset, uint32_t entrySize, const char* what,
              std::vector<uint32_t>* entries)
{
    entries->clear();
    if (listOffset == 0)
        return true;
    uint32_t count = 0;
    if (!Wad_ReadU32(listOffset, &count))
        return Wad_Fail(chunk.tag, "the %s list at offset %u lies outside the file", what, listOffset);
    // The size is computed in 64 bits so a huge count cannot wrap. For example, a count of
    // 0x40000001 times 4 would wrap to 4 in 32 bits.
    if (!Wad_RangeInside(uint64_t(listOffset) + 4, uint64_t(count) * 4))
        return Wad_Fail(chunk.tag, "the %s list at offset %u announces %u entries, more than the file holds",
                        what, listOffset, count);
    entries->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = U32(Wad_Image + listOffset + 4 + 4 * i);
        // An entry offset of 0 is rejected; 0 means "empty" only for the list offset itself.
        if (at == 0 || !Wad_RangeInside(at, entrySize))
            return Wad_Fail(chunk.tag, "%s entry %u (offset %u) lies outside the file", what, i, at);
        (*entries)[i] = at;
    }
    return true;
}

// Frees the previous copy first, so loading into a room again does not keep the old text. Offset 0
// leaves it null, and on failure it also stays null.
bool CopyText(const WadChunk& chunk, uint32_t offset, const char* what, char** copy)
{
    MemoryManager_Free(*copy);
    *copy = nullptr;
    if (offset == 0)
        return true;
    const char* text = Wad_String(offset);
    if (text == nullptr)
        return Wad_Fail(chunk.tag, "the room's %s (offset %u) lies outside the file", what, offset);
    *copy = VM_CopyString(text);
    return true;
}

// A code id of the file, replaced by the index of a code-table entry made
// for it. A game without any code makes empty entries.
bool AddCode(const WadChunk& chunk, int32_t codeId, int32_t* index)
{
    uint32_t limit = Code_IndexLimit();
    // Without any code entries, every id, valid or not, becomes -1, and Code_Add then makes an
    // empty entry.
    if (limit == 0)
        codeId = -1;
    // With a limit of 10, ids -1 to 9 pass, while 10 and -2 fail.
    if (codeId < -1 || (codeId >= 0 && uint32_t(codeId) >= limit))
        return Wad_Fail(chunk.tag, "code id %d is beyond the %u code entries", codeId, limit);
    *index = Code_Add(codeId, 0);
    return true;
}

}  // namespace

// Twelve 4-byte fields at offsets 0 to 44. RoomRecord_WriteInstance uses the same offsets, and
// floats go through their raw bits, so writing and then reading returns the same values.
RoomInstanceEntry RoomRecord_ReadInstance(const uint8_t* e)
{
    RoomInstanceEntry v;
    v.x = S32(e);
    v.y = S32(e + 4);
    v.objectIndex = S32(e + 8);
    v.id = S32(e + 12);
    v.creationCode = S32(e + 16);
    v.xscale = F32(e + 20);
    v.yscale = F32(e + 24);
    v.imageSpeed = F32(e + 28);
    v.imageIndex = S32(e + 32);
    v.colour = U32(e + 36);
    v.rotation = F32(e + 40);
    v.preCreateCode = S32(e + 44);
    return v;
}

void RoomRecord_WriteInstance(uint8_t* e, const RoomInstanceEntry& v)
{
    PutS32(e, v.x);
    PutS32(e + 4, v.y);
    PutS32(e + 8, v.objectIndex);
    PutS32(e + 12, v.id);
    PutS32(e + 16, v.creationCode);
    PutF32(e + 20, v.xscale);
    PutF32(e + 24, v.yscale);
    PutF32(e + 28, v.imageSpeed);
    PutS32(e + 32, v.imageIndex);
    Wad_PutU32At(e + 36, v.colour);
    PutF32(e + 40, v.rotation);
    PutS32(e + 44, v.preCreateCode);
}

// The same 48-byte size as an instance entry, with a different layout. Nine integer words come
// first, then the two scales at 36 and 40 and the colour at 44.
RoomTileEntry RoomRecord_ReadTile(const uint8_t* e)
{
    RoomTileEntry v;
    v.x = S32(e);
    v.y = S32(e + 4);
    v.background = S32(e + 8);
    v.left = S32(e + 12);
    v.top = S32(e + 16);
    v.width = S32(e + 20);
    v.height = S32(e + 24);
    v.depth = S32(e + 28);
    v.id = S32(e + 32);
    v.xscale = F32(e + 36);
    v.yscale = F32(e + 40);
    v.colour = U32(e + 44);
    return v;
}

// The nine integer words go at 0 to 32 in the order ReadTile reads them, so a tile entry written
// here reads back unchanged.
void RoomRecord_WriteTile(uint8_t* e, const RoomTileEntry& v)
{
    const int32_t words[] = {v.x, v.y, v.background, v.left, v.top, v.width, v.height, v.depth, v.id};
    for (int i = 0; i < 9; ++i)
        PutS32(e + 4 * i, words[i]);
    PutF32(e + 36, v.xscale);
    PutF32(e + 40, v.yscale);
    Wad_PutU32At(e + 44, v.colour);
}

// A null store passes through unchanged, so callers can retain whatever a room holds.
CRoomStore* RoomStore_Retain(CRoomStore* store)
{
    if (store != nullptr)
        ++store->refs;
    return store;
}

// A store starts with refs 1 and is deleted when the count drops to 0. Null is ignored.
void RoomStore_Release(CRoomStore* store)
{
    if (store != nullptr && --store->refs == 0)
        delete store;
}

namespace {

// Fills the block with from.size() × 48 bytes and points each list slot at its entry there. For
// example, entry 2 starts at byte 96. The block is not resized afterwards, so the pointers stay
// valid as long as it does.
void CopyEntries(const std::vector<uint8_t*>& from, std::vector<uint8_t*>* list, std::vector<uint8_t>* block)
{
    block->assign(from.size() * ROOM_ENTRY_SIZE, 0);
    list->resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) {
        memcpy(block->data() + i * ROOM_ENTRY_SIZE, from[i], ROOM_ENTRY_SIZE);
        (*list)[i] = block->data() + i * ROOM_ENTRY_SIZE;
    }
}

}  // namespace

// The record's list offsets are all 0, so the lists are empty. Its version word is also 0, so
// nothing reads a layer list for it.
CRoomStore* RoomStore_MakeOwned(int32_t speed, const std::vector<uint8_t*>& instances,
                                const std::vector<uint8_t*>& tiles)
{
    CRoomStore* store = new CRoomStore;
    store->ownedRecord.assign(ROOM_RECORD_OWNED_SIZE, 0);
    store->record = store->ownedRecord.data();
    // The record is its own base, since nothing in it is an offset into the image.
    store->recordBase = store->record;
    PutS32(store->record + ROOM_RECORD_SPEED, speed);
    CopyEntries(instances, &store->instances, &store->instanceBlock);
    CopyEntries(tiles, &store->tiles, &store->tileBlock);
    return store;
}

// Works on a copy of the list because its pointers may point into the current block.
void RoomStore_Append(std::vector<uint8_t*>* list, std::vector<uint8_t>* block, const uint8_t* entry)
{
    std::vector<uint8_t*> entries = *list;
    entries.push_back(const_cast<uint8_t*>(entry));
    // Builds into a new block and swaps only afterwards, so the old entries are still alive while
    // they are copied.
    std::vector<uint8_t> newBlock;
    std::vector<uint8_t*> newList;
    CopyEntries(entries, &newList, &newBlock);
    block->swap(newBlock);
    list->swap(newList);
}

namespace {

// Reads a 40-byte background entry. A nonzero word at +36 stretches the background over the room
// when its size is known. For example, a 640-wide room with a 320-wide background gives xscale
// 2.0. A zero width or height leaves that scale as it was. Blend and alpha are always set to white
// and 1.
void ReadBackground(const uint8_t* e, int32_t roomWidth, int32_t roomHeight, RoomBackground* b)
{
    b->visible = U32(e) != 0;
    b->foreground = U32(e + 4) != 0;
    b->index = S32(e + 8);
    b->x = float(S32(e + 12));
    b->y = float(S32(e + 16));
    b->tileH = U32(e + 20) != 0;
    b->tileV = U32(e + 24) != 0;
    b->hspeed = float(S32(e + 28));
    b->vspeed = float(S32(e + 32));
    int32_t w = 0;
    int32_t h = 0;
    // Only a background the Background_GetSize hook reports on is stretched.
    if (U32(e + 36) != 0 && Background_GetSize(b->index, &w, &h)) {
        if (w > 0)
            b->xscale = float(roomWidth) / float(w);
        if (h > 0)
            b->yscale = float(roomHeight) / float(h);
    }
    b->blend = 0xFFFFFF;
    b->alpha = 1.0f;
}

// The view's angle always starts at 0.
void ReadView(const uint8_t* e, RoomView* v)
{
    v->enabled = U32(e) != 0;
    v->viewX = float(S32(e + 4));
    v->viewY = float(S32(e + 8));
    v->viewW = float(S32(e + 12));
    v->viewH = float(S32(e + 16));
    v->portX = S32(e + 20);
    v->portY = S32(e + 24);
    v->portW = S32(e + 28);
    v->portH = S32(e + 32);
    v->borderX = S32(e + 36);
    v->borderY = S32(e + 40);
    v->speedX = S32(e + 44);
    v->speedY = S32(e + 48);
    v->followObject = S32(e + 52);
    v->angle = 0.0f;
    // Runs after every field is set, because Camera_CreateForView reads the whole view.
    if (GameHeader.newObjectModel)
        v->cameraId = Camera_CreateForView(v);
}

}  // namespace

// The record must hold at least 88 bytes, and 92 when its version is 2 or more. Reset runs before
// any field is read. On a later failure the room keeps whatever was read up to that point.
bool CRoom::LoadFromData(uint32_t recordOffset, const WadChunk& chunk)
{
    if (Wad_Image == nullptr || !Wad_RangeInside(recordOffset, ROOM_RECORD_OWNED_SIZE))
        return Wad_Fail(chunk.tag, "the room record at offset %u lies outside the file", recordOffset);
    Reset();
    uint8_t* r = Wad_Image + recordOffset;
    // The version is read little-endian from two bytes; for example, bytes 02 00 give 2.
    int16_t version = int16_t(r[ROOM_RECORD_VERSION] | r[ROOM_RECORD_VERSION + 1] << 8);
    if (version >= 2 && !Wad_RangeInside(recordOffset, ROOM_RECORD_SIZE))
        return Wad_Fail(chunk.tag, "the room record at offset %u is cut off by the end of the file", recordOffset);
    // The new store points at the record in the image, and its offsets are counted from the image
    // start.
    RoomStore_Release(store);
    store = new CRoomStore;
    store->record = r;
    store->recordBase = Wad_Image;
    if (!CopyText(chunk, U32(r + ROOM_RECORD_NAME), "name", &name) ||
        !CopyText(chunk, U32(r + ROOM_RECORD_CAPTION), "caption", &caption))
        return false;
    width = S32(r + ROOM_RECORD_WIDTH);
    height = S32(r + ROOM_RECORD_HEIGHT);
    speed = S32(r + ROOM_RECORD_SPEED);
    persistent = U32(r + ROOM_RECORD_PERSISTENT) != 0;
    colour = S32(r + ROOM_RECORD_COLOUR);
    showColour = U32(r + ROOM_RECORD_SHOW_COLOUR) != 0;
    int32_t codeId = S32(r + ROOM_RECORD_CREATION_CODE);
    // With id -1 or no code table, creationCode is not set here.
    if (codeId != -1 && Code_IndexLimit() > 0) {
        int32_t index = -1;
        if (!AddCode(chunk, codeId, &index))
            return false;
        creationCode = Code_GetByIndex(index);
    }
    MemoryManager_Free(creationCodeText);
    // A loaded room's creation-code text is always a fresh empty string.
    creationCodeText = VM_CopyString("");
    uint16_t flags = uint16_t(r[ROOM_RECORD_FLAGS] | r[ROOM_RECORD_FLAGS + 1] << 8);
    enableViews = (flags & ROOM_FLAG_VIEWS_ENABLED) != 0;
    viewsClearScreen = (flags & ROOM_FLAG_VIEWS_CLEAR) != 0;
    // This flag is inverted. For example, flags 0x5 give views enabled, views not clearing the
    // screen, and clearDisplay false.
    clearDisplay = (flags & ROOM_FLAG_NO_CLEAR_DISPLAY) == 0;
    // Physics is read only from bytecode version 6 on, and only when the physics word is nonzero.
    // Gravity is truncated to whole numbers, so 9.8 becomes 9.
    if (GameHeader.bytecodeVersion >= 6 && U32(r + ROOM_RECORD_PHYSICS) != 0) {
        physics = true;
        pixelsToMetres = F32(r + ROOM_RECORD_PIXELS_TO_METRES);
        gravityX = TruncateToInt(F32(r + ROOM_RECORD_GRAVITY_X));
        gravityY = TruncateToInt(F32(r + ROOM_RECORD_GRAVITY_Y));
        // The world updates at the game speed under the newer object model, and at the room's own
        // speed otherwise.
        int32_t updateSpeed = GameHeader.newObjectModel ? TruncateToInt(float(GameHeader.gameSpeed)) : speed;
        physicsWorld = PhysicsWorld_Create(pixelsToMetres, updateSpeed);
        // The world can be null (when no physics hook is set); gravity is then skipped.
        if (physicsWorld != nullptr)
            PhysicsWorld_SetGravity(physicsWorld, float(gravityX), float(gravityY));
    }
    std::vector<uint32_t> entries;
    if (!ReadList(chunk, U32(r + ROOM_RECORD_BACKGROUNDS), ROOM_BACKGROUND_ENTRY_SIZE, "background", &entries))
        return false;
    // A list of more than 8 entries: the room has 8 slots; the rest are ignored.
    for (size_t i = 0; i < entries.size() && i < ROOM_BACKGROUND_COUNT; ++i)
        ReadBackground(Wad_Image + entries[i], width, height, &backgrounds[i]);
    if (!ReadList(chunk, U32(r + ROOM_RECORD_VIEWS), ROOM_VIEW_ENTRY_SIZE, "view", &entries))
        return false;
    for (size_t i = 0; i < entries.size() && i < ROOM_VIEW_COUNT; ++i)
        ReadView(Wad_Image + entries[i], &views[i]);
    if (!ReadList(chunk, U32(r + ROOM_RECORD_INSTANCES), ROOM_ENTRY_SIZE, "instance", &entries))
        return false;
    // Each instance's two code ids are rewritten in the image as code-table indexes. Any id out of
    // range stops the load.
    for (uint32_t at : entries) {
        uint8_t* e = Wad_Image + at;
        int32_t creation = -1;
        int32_t preCreate = -1;
        if (!AddCode(chunk, S32(e + 16), &creation) || !AddCode(chunk, S32(e + 44), &preCreate))
            return false;
        // After this, the entry holds code-table indexes, which MakeStoredInstances reads through
        // Code_GetByIndex.
        PutS32(e + 16, creation);
        PutS32(e + 44, preCreate);
        store->instances.push_back(e);
    }
    if (entries.empty())
        Wad_PutU32At(r + ROOM_RECORD_INSTANCES, 0);
    if (!ReadList(chunk, U32(r + ROOM_RECORD_TILES), ROOM_ENTRY_SIZE, "tile", &entries))
        return false;
    // Tile entries are kept as pointers into the image, unchanged.
    for (uint32_t at : entries)
        store->tiles.push_back(Wad_Image + at);
    // Only records of version 2 or more have the layer list offset at +88.
    if (version >= 2 && !Layer_LoadFromData(this, Wad_Image, Wad_Length, U32(r + ROOM_RECORD_LAYERS)))
        return false;
    return true;
}
