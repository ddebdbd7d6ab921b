/*
 * Keeps the global instance and tile id counters and the current-room accessors, and implements
 * CRoom's instance bookkeeping. Adding an instance threads it through physics, the active list,
 * the id map, a layer and the collision tree; deleting takes it off its layer, out of the id map
 * and off its list before the delete. Reset and Free tear a room down, and Free first runs
 * clean-up events, under the newer object model, with the room made current for the moment. The
 * per-step passes save each next pointer before touching an instance, because the current node may
 * be moved or deleted.
 */
#include "runner/room/Room.h"

#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/GameHeader.h"
#include "runner/object/Collision.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/PendingLists.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/room/Layer.h"
#include "runner/core/GameSpeed.h"
#include "runner/room/RoomRecord.h"

namespace {

int32_t g_lastInstanceId = 0;
int32_t g_lastTileId = 0;

// Above this many destructions since the last removal pass, the collision
// tree is dropped and built once afterwards instead of removing each
// instance from it.
constexpr int32_t kTreeRebuildThreshold = 250;

// Event type given, with subtype 0, by CleanUp.
constexpr int32_t kCleanUpEvent = 12;

bool NewObjectModel()
{
    return Game_NewObjectModel();
}

// Takes this very instance's node out of the id map: two instances may
// share an id, and deleting by id alone could drop the other one's entry.
void RemoveFromIdMap(CInstance* instance)
{
    // Walks the chain from the first node for this id and unlinks only the first node that holds
    // this instance; when none does, the map is left unchanged.
    for (auto* node = InstanceIdHash.FindNode(instance->id); node != nullptr; node = node->next) {
        if (node->value == instance && node->key == instance->id) {
            InstanceIdHash.Unlink(node);
            return;
        }
    }
}

// Marks the object (and its children) as kept in the collision tree when an
// ancestor has a collision event or is kept there itself.
void MarkObjectInTree(CInstance* instance)
{
    // An instance without an object is never marked.
    CObject* object = instance->object;
    if (object == nullptr)
        return;
    // The search starts at the parent, so the object's own flags are not checked here.
    for (CObject* up = object->parent; up != nullptr; up = up->parent) {
        if ((up->flags & (OBJECT_HAS_COLLISION | OBJECT_IN_TREE)) != 0) {
            object->MarkInTree();
            return;
        }
    }
}

void CleanUp(CInstance* instance)
{
    PerformEventInstance(instance, instance, kCleanUpEvent, 0);
}

// Runs `body` with `room` as the current room, restoring the previous one.
template <class Body>
void WithCurrentRoom(CRoom* room, Body body)
{
    // Free uses this so that clean-up events see this room as current.
    CRoomInstances* previous = RoomInstances_Current();
    RoomInstances_SetCurrent(room);
    body();
    RoomInstances_SetCurrent(previous);
}

}  // namespace

void Room_SetLastInstanceId(int32_t id)
{
    g_lastInstanceId = id;
}

void Room_SetLastTileId(int32_t id)
{
    g_lastTileId = id;
}

int32_t Room_LastInstanceId()
{
    return g_lastInstanceId;
}

int32_t Room_LastTileId()
{
    return g_lastTileId;
}

int32_t Room_NextInstanceId()
{
    return ++g_lastInstanceId;
}

int32_t Room_NextTileId()
{
    return ++g_lastTileId;
}

CRoom* Room_GetCurrent()
{
    // Only rooms are ever made current.
    return static_cast<CRoom*>(RoomInstances_Current());
}

void Room_SetCurrent(CRoom* room)
{
    RoomInstances_SetCurrent(room);
}

void Room_VisitInstances(void (*visit)(VXObjectBase* object, void* context), void* context)
{
    // Order: active list, then inactive list, then the layer script instance.
    if (CRoomInstances* current = RoomInstances_Current(); current != nullptr) {
        for (CInstance* i = current->active.first; i != nullptr; i = i->next)
            visit(i, context);
        for (CInstance* i = current->inactive.first; i != nullptr; i = i->next)
            visit(i, context);
    }
    if (Layer_ScriptInstance != nullptr)
        visit(Layer_ScriptInstance, context);
}

CInstanceList* Room_ActiveList(CRoom* room)
{
    return room != nullptr ? &room->active : nullptr;
}

CPhysicsWorld* Room_PhysicsWorld(CRoom* room)
{
    return room != nullptr ? room->physicsWorld : nullptr;
}

CRoom::CRoom()
{
    Reset();
}

CRoom::~CRoom()
{
    Free();
}

void CRoom::ResetFields()
{
    // Only text the room owns is freed; creationCode is shared, so it is only cleared.
    lastTileFound = -1;
    MemoryManager_Free(caption);
    caption = nullptr;
    speed = 30;
    width = 640;
    height = 480;
    persistent = false;
    colour = 0xC0C0C0;
    showColour = true;
    for (RoomBackground& b : backgrounds)
        b = RoomBackground{};
    enableViews = false;
    viewsClearScreen = false;
    clearDisplay = false;
    for (RoomView& v : views)
        v = RoomView{};
    MemoryManager_Free(creationCodeText);
    creationCodeText = nullptr;
    creationCode = nullptr;
    physics = false;
    gravityX = 0;
    gravityY = 0;
    pixelsToMetres = 0.0f;
}

void CRoom::Reset()
{
    ResetFields();
    // Active instances are also taken out of the depth queue (pending true); inactive ones are
    // deleted without that step.
    DeleteList(active, true);
    DeleteList(inactive, false);
    MemoryManager_Free(creationList);
    creationList = nullptr;
    creationCount = 0;
    FreeTiles();
    Layer_ResetRoom(this);
    // The tree holds the current room's instances only: resetting a room in
    // the table (room_add, room_duplicate) must not empty it.
    if (this == RoomInstances_Current())
        Collision_ResetTree();
}

void CRoom::DeleteList(CInstanceList& list, bool pending)
{
    // Always takes the head, which is unlinked on each pass, so the loop ends once the list is
    // empty.
    while (list.first != nullptr) {
        CInstance* instance = list.first;
        // Layer, id map and list are all undone before the delete, so nothing is left pointing at
        // the freed instance.
        Layer_RemoveInstance(this, instance);
        RemoveFromIdMap(instance);
        list.Remove(instance);
        // The instance's destructor takes it off the main loop's pending
        // lists; the depth list is the room's own business.
        if (pending)
            Layer_DepthQueueRemove(instance);
        delete instance;
    }
}

void CRoom::DeleteInstances()
{
    DeleteList(active, true);
}

void CRoom::DeleteInactiveInstances()
{
    DeleteList(inactive, false);
}

void CRoom::FreeTiles()
{
    MemoryManager_Free(tiles);
    tiles = nullptr;
    tileCount = 0;
    tileCapacity = 0;
    lastTileFound = -1;
}

void CRoom::CreateEmptyRecord()
{
    RoomStore_Release(store);
    store = RoomStore_MakeOwned(30, {}, {});
}

void CRoom::SetName(const char* text)
{
    MemoryManager_Free(name);
    name = VM_CopyString(text);
}

void CRoom::Free()
{
    WithCurrentRoom(this, [this] {
        // Only live instances get a clean-up event: destroyed, deactivated and persistent ones are
        // skipped.
        if (NewObjectModel()) {
            for (CInstance* i = active.first; i != nullptr; i = i->next)
                if ((i->flags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_PERSISTENT)) == 0)
                    CleanUp(i);
        }
    });
    // Cleared before Reset, so Reset sees a non-current room and leaves the collision tree alone,
    // and Room_GetCurrent cannot return a room that is being freed.
    if (RoomInstances_Current() == this)
        RoomInstances_SetCurrent(nullptr);
    Reset();
    MemoryManager_Free(caption);
    caption = nullptr;
    MemoryManager_Free(creationCodeText);
    creationCodeText = nullptr;
    // Reset keeps the name and the stored record, so they are released here.
    MemoryManager_Free(name);
    name = nullptr;
    RoomStore_Release(store);
    store = nullptr;
    // The physics world is deleted only here, not by Reset.
    if (physicsWorld != nullptr)
        PhysicsWorld_Delete(physicsWorld);
    physicsWorld = nullptr;
}

CInstance* CRoom::CreateInstance(float x, float y, int32_t objectIndex)
{
    // The id is taken from the counter before construction, so each created instance uses up an
    // id.
    CInstance* instance = new CInstance(x, y, Room_NextInstanceId(), objectIndex, true);
    AddInstance(instance);
    return instance;
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, float depth, int32_t objectIndex)
{
    CInstance* instance = new CInstance(x, y, Room_NextInstanceId(), objectIndex, true);
    instance->depth = depth;
    AddInstance(instance);
    return instance;
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, int32_t layerId, int32_t objectIndex)
{
    float depth = 0.0f;
    // The layer is checked before an id is taken, so a missing layer leaves the counter unchanged.
    if (!Layer_GetDepthById(this, layerId, &depth))
        return nullptr;
    CInstance* instance = new CInstance(x, y, Room_NextInstanceId(), objectIndex, true);
    instance->depth = depth;
    PhysicsWorld_BuildInstanceBody(instance, this);
    active.Insert(instance);
    InstanceIdHash.Insert(instance->id, instance);
    // Unlike AddInstance, the instance goes onto the named layer rather than being placed by
    // Layer_PlaceInstance.
    Layer_AddInstanceById(this, layerId, instance);
    MarkObjectInTree(instance);
    Collision_AddInstance(instance);
    return instance;
}

void CRoom::AddInstance(CInstance* instance)
{
    PhysicsWorld_BuildInstanceBody(instance, this);
    active.Insert(instance);
    InstanceIdHash.Insert(instance->id, instance);
    Layer_PlaceInstance(this, instance);
    MarkObjectInTree(instance);
    Collision_AddInstance(instance);
}

void CRoom::UnlinkInstance(CInstance* instance)
{
    // A deactivated instance is looked for in the inactive list first; if it is not there, the
    // active list and then the inactive list are tried, so an instance whose flag and list
    // disagree is still unlinked.
    if ((instance->flags & INSTANCE_DEACTIVATED) != 0 && inactive.Remove(instance))
        return;
    if (!active.Remove(instance))
        inactive.Remove(instance);
}

void CRoom::DeleteInstance(CInstance* instance)
{
    Layer_RemoveInstance(this, instance);
    RemoveFromIdMap(instance);
    UnlinkInstance(instance);
    delete instance;
}

void CRoom::RemoveDestroyedInstances()
{
    const int32_t destroyed = Instance_TakeDestroyedCount();
    // The tree is dropped only when more than 250 instances were destroyed (251 drops it, 250 does
    // not) and a tree exists.
    bool treeDropped = destroyed > kTreeRebuildThreshold && Collision_Tree() != nullptr;
    if (treeDropped)
        Collision_ResetTree();
    // A count of zero skips the walk; only the active list is scanned.
    if (destroyed > 0) {
        for (CInstance* i = active.first; i != nullptr;) {
            CInstance* next = i->next;
            if ((i->flags & INSTANCE_DESTROYED) != 0) {
                // The instance is taken out of the depth queue before DeleteInstance frees it.
                Layer_DepthQueueRemove(i);
                DeleteInstance(i);
            }
            i = next;
        }
    }
    if (treeDropped)
        Collision_RebuildTree(false);
}

void CRoom::ApplyActivation()
{
    // First pass: reactivated instances move back into the active list and are registered with
    // their object again.
    for (CInstance* i = inactive.first; i != nullptr;) {
        CInstance* next = i->next;
        if ((i->flags & INSTANCE_DEACTIVATED) == 0) {
            inactive.Remove(i);
            active.Insert(i);
            if (i->object != nullptr)
                i->object->AddInstance(i);
            Layer_ReorderInstanceElement(this, i);
        }
        i = next;
    }
    // Second pass: an instance moved in the first pass has its flag clear and is left alone here.
    for (CInstance* i = active.first; i != nullptr;) {
        CInstance* next = i->next;
        if ((i->flags & INSTANCE_DEACTIVATED) != 0) {
            active.Remove(i);
            // Appended in order of deactivation: the inactive list is not
            // kept in depth order.
            i->prev = inactive.last;
            i->next = nullptr;
            if (inactive.last != nullptr)
                inactive.last->next = i;
            else
                inactive.first = i;
            inactive.last = i;
            // Linked by hand, so the count is kept in step here.
            ++inactive.count;
            if (i->object != nullptr)
                i->object->RemoveInstance(i);
            Layer_ReorderInstanceElement(this, i);
        }
        i = next;
    }
}

void CRoom::CleanUpPersistent()
{
    // Persistent instances in the inactive list get no clean-up event.
    for (CInstance* i = active.first; i != nullptr; i = i->next)
        if ((i->flags & INSTANCE_PERSISTENT) != 0)
            CleanUp(i);
}

void CRoom::UpdateLayers()
{
    if (!NewObjectModel())
        return;
    Layer_UpdateRoom(this, GameSpeed.GetFPS());
}

void CRoom::ScrollBackgrounds()
{
    // Every background moves by its speeds on every step, visible or not.
    for (RoomBackground& b : backgrounds) {
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}
