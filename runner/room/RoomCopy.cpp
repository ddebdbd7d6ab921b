// Copies of rooms (the run-time room of a room start, `room_assign`,
// `room_duplicate`) and the stored records that the room editing built-ins
// change.
#include <cstring>

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"
#include "runner/room/RoomRecord.h"

namespace {

// Keeps a null text null rather than passing it to VM_CopyString. A non-null text becomes a new
// copy, which CopyFrom frees with MemoryManager_Free before it replaces it.
char* CopyOrNull(const char* text)
{
    return text != nullptr ? VM_CopyString(text) : nullptr;
}

// Links the instance at the tail of the doubly linked list by hand, so first, last and count stay
// consistent. When the list is empty (last is null), the instance also becomes first. Appending
// one at a time keeps the source list's order.
void AppendInactive(CInstanceList& list, CInstance* instance)
{
    instance->prev = list.last;
    instance->next = nullptr;
    if (list.last != nullptr)
        list.last->next = instance;
    else
        list.first = instance;
    list.last = instance;
    ++list.count;
}

// Turns a stored tile entry into a run-time tile. Integer position and depth become floats, and a
// tile made from a stored entry always starts visible.
RoomTile TileFromEntry(const RoomTileEntry& e)
{
    RoomTile t;
    t.x = float(e.x);
    t.y = float(e.y);
    t.background = e.background;
    t.left = e.left;
    t.top = e.top;
    t.width = e.width;
    t.height = e.height;
    t.depth = float(e.depth);
    t.id = e.id;
    t.xscale = e.xscale;
    t.yscale = e.yscale;
    // Splits the colour word into a blend in the low 24 bits and an alpha from the top byte. For
    // example, 0x80FF0000 gives blend 0xFF0000 and alpha 128/255, about 0.502.
    t.blend = int32_t(e.colour & 0xFFFFFF);
    t.alpha = float(e.colour >> 24) / 255.0f;
    t.visible = true;
    return t;
}

}  // namespace

// Copying from null or from itself does nothing; a self-copy would free the caption before reading
// it. The steps run in this order: settings, views with their cameras, the physics world, layers,
// the stored-record store, then tiles (built from stored entries or taken from the source), and
// finally the source's live instances.
void CRoom::CopyFrom(const CRoom* source, bool resetFirst, bool makeInstances)
{
    if (source == nullptr || source == this)
        return;
    if (resetFirst)
        Reset();
    // Frees this room's own caption first, so a room that is copied into again does not keep the
    // old string.
    MemoryManager_Free(caption);
    caption = CopyOrNull(source->caption);
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    colour = source->colour;
    showColour = source->showColour;
    MemoryManager_Free(creationCodeText);
    creationCodeText = CopyOrNull(source->creationCodeText);
    creationCode = source->creationCode;
    physics = source->physics;
    gravityX = source->gravityX;
    gravityY = source->gravityY;
    pixelsToMetres = source->pixelsToMetres;
    for (int i = 0; i < ROOM_BACKGROUND_COUNT; ++i)
        backgrounds[i] = source->backgrounds[i];
    enableViews = source->enableViews;
    viewsClearScreen = source->viewsClearScreen;
    clearDisplay = source->clearDisplay;
    for (int i = 0; i < ROOM_VIEW_COUNT; ++i) {
        views[i] = source->views[i];
        // Under the newer object model, each view gets its own copy of the source view's camera,
        // so the two rooms do not share a camera index. A source view without a camera (-1) stays
        // at -1. Under the older model, cameraId is copied as it stands.
        if (Game_NewObjectModel()) {
            int32_t camera = source->views[i].cameraId;
            views[i].cameraId = camera >= 0 ? Camera_Copy(camera) : -1;
        }
    }
    // Any world this room already has is deleted. A source without a world leaves this room with
    // none.
    if (physicsWorld != nullptr)
        PhysicsWorld_Delete(physicsWorld);
    physicsWorld = nullptr;
    if (source->physicsWorld != nullptr)
        physicsWorld = PhysicsWorld_Copy(source->physicsWorld);
    Layer_CopyRoomLayers(this, source);

    // Gives up this room's share of its old store first; RoomStore_Release deletes the store when
    // this was the last share.
    RoomStore_Release(store);
    store = nullptr;
    if (source->store != nullptr) {
        // With ownsRecords set, the room gets a store of its own: an 88-byte record holding only
        // the speed word, plus copies of the source's instance and tile entries, so later edits
        // touch this room alone. Otherwise it shares the source's store and raises its reference
        // count.
        if (ownsRecords) {
            const uint8_t* record = source->store->record;
            // The speed comes from the source record's speed word, or 30 when the source store has
            // no record.
            int32_t sourceSpeed = record != nullptr ? Wad_S32At(record + ROOM_RECORD_SPEED) : 30;
            store = RoomStore_MakeOwned(sourceSpeed, source->store->instances, source->store->tiles);
        } else {
            store = RoomStore_Retain(source->store);
        }
    }

    // With makeInstances and a record, instances and tiles are built from the stored entries.
    // Without makeInstances and with shared records, the source's run-time tiles are appended
    // instead. The other two cases (makeInstances with no record, or owned records without
    // makeInstances) add no tiles here.
    if (makeInstances && store != nullptr && store->record != nullptr) {
        MakeStoredInstances();
        MakeStoredTiles();
    } else if (!makeInstances && !ownsRecords) {
        for (int32_t i = 0; i < source->tileCount; ++i)
            AppendTile(source->tiles[i]);
    }
    // Runs in every case, so the source's live instances are added alongside any instances built
    // from stored entries.
    CopyInstancesOf(source);
}

// Needs a non-null store. Stored code fields already hold code-table indexes (LoadFromData
// rewrites them), so Code_GetByIndex resolves them directly. Each made instance is entered into
// the active list, the id hash and collision, and its id is recorded in stored order.
void CRoom::MakeStoredInstances()
{
    // Drops any earlier creation list. With zero entries the list stays null and the count stays
    // 0.
    MemoryManager_Free(creationList);
    creationList = nullptr;
    creationCount = 0;
    int32_t count = int32_t(store->instances.size());
    if (count > 0)
        creationList = static_cast<int32_t*>(
            MemoryManager_Alloc(uint32_t(count) * sizeof(int32_t), __FILE__, __LINE__, true));
    for (const uint8_t* entry : store->instances) {
        RoomInstanceEntry e = RoomRecord_ReadInstance(entry);
        // Entries with a negative object index make no instance. They still count toward the
        // allocation, so creationCount can end up below the entry count.
        if (e.objectIndex < 0)
            continue;
        CInstance* instance = new CInstance(float(e.x), float(e.y), e.id, e.objectIndex, true);
        instance->creationCode = Code_GetByIndex(e.creationCode);
        instance->preCreateCode = Code_GetByIndex(e.preCreateCode);
        instance->image_xscale = e.xscale;
        instance->image_yscale = e.yscale;
        instance->image_speed = e.imageSpeed;
        instance->image_index = float(e.imageIndex);
        // Uses the same colour split as TileFromEntry: the low 24 bits are the blend, and the top
        // byte divided by 255 is the alpha.
        instance->image_blend = e.colour & 0xFFFFFF;
        instance->image_alpha = float(e.colour >> 24) / 255.0f;
        instance->image_angle = e.rotation;
        instance->UpdateUntransformed();
        PhysicsWorld_BuildInstanceBody(instance, this);
        Layer_PlaceStoredInstance(this, instance);
        active.Insert(instance);
        InstanceIdHash.Insert(instance->id, instance);
        Collision_AddInstance(instance);
        // The list was sized to the full entry count, so this index stays in range even when every
        // entry is used.
        creationList[creationCount++] = instance->id;
    }
}

// Needs a non-null store. Tiles are appended in stored order, after any tiles the room already
// holds.
void CRoom::MakeStoredTiles()
{
    for (const uint8_t* entry : store->tiles)
        AppendTile(TileFromEntry(RoomRecord_ReadTile(entry)));
}

// Copies keep their source ids and are registered under them in the id hash. Active copies get
// CopyFrom(..., true) and inactive ones false. The inactive copies go to the tail of the list,
// which preserves the source's order.
void CRoom::CopyInstancesOf(const CRoom* source)
{
    for (const CInstance* from = source->active.first; from != nullptr; from = from->next) {
        // Object index -1 is only a placeholder here; CopyFrom fills in the rest from the source
        // instance.
        CInstance* copy = new CInstance(from->x, from->y, from->id, -1, false);
        copy->CopyFrom(from, true);
        active.Insert(copy);
        InstanceIdHash.Insert(copy->id, copy);
    }
    for (const CInstance* from = source->inactive.first; from != nullptr; from = from->next) {
        CInstance* copy = new CInstance(from->x, from->y, from->id, -1, false);
        copy->CopyFrom(from, false);
        AppendInactive(inactive, copy);
        InstanceIdHash.Insert(copy->id, copy);
    }
}

// A room without a store has no stored entries, so the count is 0.
int32_t CRoom::StoredInstanceCount() const
{
    return store != nullptr ? int32_t(store->instances.size()) : 0;
}

int32_t CRoom::StoredTileCount() const
{
    return store != nullptr ? int32_t(store->tiles.size()) : 0;
}

// The range check also covers a null store, because the count is then 0. No index ever reaches the
// store in that case.
const uint8_t* CRoom::StoredInstance(int32_t index) const
{
    if (index < 0 || index >= StoredInstanceCount())
        return nullptr;
    return store->instances[size_t(index)];
}

const uint8_t* CRoom::StoredTile(int32_t index) const
{
    if (index < 0 || index >= StoredTileCount())
        return nullptr;
    return store->tiles[size_t(index)];
}

// A record loaded from the image has recordBase at the image start. An owned record is its own
// base, since its list offsets are 0.
const uint8_t* CRoom::StoredRecord() const
{
    return store != nullptr ? store->record : nullptr;
}

const uint8_t* CRoom::RecordBase() const
{
    return store != nullptr ? store->recordBase : nullptr;
}

// Creates an empty record when the room has none. The new entry gets a fresh id, unit scales and
// colour 0xFFFFFFFF (white with alpha 255, which reads back as 1.0). Appending rebuilds the list
// into a new owned block, so pointers returned earlier by StoredInstance must be fetched again.
// When the store is shared, every room sharing it sees the new entry.
int32_t CRoom::AddStoredInstance(int32_t x, int32_t y, int32_t objectIndex)
{
    if (store == nullptr)
        CreateEmptyRecord();
    RoomInstanceEntry e;
    e.x = x;
    e.y = y;
    e.objectIndex = objectIndex;
    e.id = Room_NextInstanceId();
    // No code: index 0 would name whatever entry the code table holds first,
    // and the new instance would run another instance's creation code.
    e.creationCode = -1;
    e.preCreateCode = -1;
    e.xscale = 1.0f;
    e.yscale = 1.0f;
    e.imageSpeed = 1.0f;
    e.imageIndex = 0;
    e.colour = 0xFFFFFFFF;
    e.rotation = 0.0f;
    // RoomStore_Append copies these 48 bytes into its block, so this stack buffer does not need to
    // outlive the call.
    uint8_t entry[ROOM_ENTRY_SIZE];
    RoomRecord_WriteInstance(entry, e);
    // Entries that pointed into the image are copied into the owned block as well, so afterwards
    // the whole list is owned.
    RoomStore_Append(&store->instances, &store->instanceBlock, entry);
    return e.id;
}

// Works like AddStoredInstance, but for tiles. tileColour is stored unchanged and split into blend
// and alpha only when TileFromEntry reads it.
int32_t CRoom::AddStoredTile(int32_t background, int32_t left, int32_t top, int32_t tileWidth, int32_t tileHeight,
                             int32_t x, int32_t y, int32_t depth, float xscale, float yscale, uint32_t tileColour)
{
    if (store == nullptr)
        CreateEmptyRecord();
    RoomTileEntry e;
    e.x = x;
    e.y = y;
    e.background = background;
    e.left = left;
    e.top = top;
    e.width = tileWidth;
    e.height = tileHeight;
    e.depth = depth;
    e.id = Room_NextTileId();
    e.xscale = xscale;
    e.yscale = yscale;
    e.colour = tileColour;
    uint8_t entry[ROOM_ENTRY_SIZE];
    RoomRecord_WriteTile(entry, e);
    RoomStore_Append(&store->tiles, &store->tileBlock, entry);
    return e.id;
}

// Empties both the pointer list and its block. Run-time tiles already appended to the room are
// left as they are.
void CRoom::ClearStoredTiles()
{
    if (store == nullptr)
        return;
    store->tiles.clear();
    store->tileBlock.clear();
}
