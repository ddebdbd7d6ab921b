// Creating, changing, destroying, counting and finding instances.

#include "runner/room/CommandInstance.h"

#include <cstdio>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/object/Collision.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/object/RoomInstances.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"

// Counts destroyed instances and notes which list (active or deactivated) now holds any of them.
// `Instance_TakeDestroyedCount` reads it and resets it.
InstanceDestroyRecord Instance_Destroyed;

namespace {

// The non-fatal report of a message followed by a number in decimal.
void ReportWithNumber(const char* text, int32_t number)
{
    char message[160];
    // Longer texts are cut to 159 characters by `snprintf`.
    std::snprintf(message, sizeof message, "%s%d", text, number);
    Error_Show(message, false);
}

bool ObjectExistsOrReport(int32_t objectIndex)
{
    if (Object_Exists(objectIndex))
        return true;
    ReportWithNumber("Creating instance for non-existing object: ", objectIndex);
    return false;
}

// The creation events of a new instance, then the mark that they ran.
CInstance* RunCreation(CInstance* instance)
{
    if (instance == nullptr)
        return nullptr;
    // Pre-create always runs before create. `INSTANCE_CREATED` is set only after both have run.
    PerformEventInstance(instance, instance, EVENT_PRECREATE, 0);
    PerformEventInstance(instance, instance, EVENT_CREATE, 0);
    instance->flags |= INSTANCE_CREATED;
    return instance;
}

void RunDestruction(CInstance* instance)
{
    // Destroy runs before cleanup.
    PerformEventInstance(instance, instance, EVENT_DESTROY, 0);
    PerformEventInstance(instance, instance, EVENT_CLEANUP, 0);
}

// Calls `action` on every instance of the room's active list whose mask
// holds the point. The next entry is read before the action runs, since
// the action's events may move the instance within the list.
template <typename Action>
void ForEachAtPoint(float x, float y, Action action)
{
    CInstanceList* list = Target_ActiveList();
    if (list == nullptr)
        return;
    for (CInstance* instance = list->first; instance != nullptr;) {
        CInstance* next = instance->next;
        if (Instance_CollisionPoint(instance, x, y, true))
            action(instance);
        instance = next;
    }
}

int32_t CountLivePending(CInstance* const* items, int32_t count, int32_t objectIndex)
{
    int32_t n = 0;
    // Null entries are skipped, and only live instances of the given object count.
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != nullptr && items[i]->IsLive() && items[i]->object_index == objectIndex)
            ++n;
    return n;
}

// Walks the live instances a nearest or furthest search covers and keeps
// the first one whose squared distance `better` prefers.
template <typename Better>
CInstance* SearchByDistance(float x, float y, int32_t target, float start, Better better)
{
    CInstance* found = nullptr;
    // Squared distances keep the order of real distances without `sqrt`. Since `better` is strict,
    // the first instance at a tied distance is kept.
    float best = start;
    auto consider = [&](CInstance* instance) {
        if (!instance->IsLive())
            return;
        const float dx = instance->x - x;
        const float dy = instance->y - y;
        const float distance = dx * dx + dy * dy;
        if (better(distance, best)) {
            best = distance;
            found = instance;
        }
    };
    // `TARGET_ALL` walks the active list, and an object index walks that object's instances. Any
    // other target, such as an instance id, finds nothing.
    if (target == TARGET_ALL) {
        if (CInstanceList* list = Target_ActiveList())
            for (CInstance* instance = list->first; instance != nullptr; instance = instance->next)
                consider(instance);
    } else if (target >= 0 && target < OBJECT_INDEX_LIMIT) {
        if (CObject* object = Object_FindByIndex(target))
            for (ObjectInstanceNode* node = object->allInstances.first; node != nullptr; node = node->next)
                consider(node->instance);
    }
    return found;
}

// The layer of the current room with the id, or null.
CLayer* CurrentRoomLayer(int32_t layerId)
{
    CRoom* room = Room_GetCurrent();
    return room != nullptr ? Layer_FindById(room, layerId) : nullptr;
}

// The id of the current room's first layer with the name, -1 when none.
int32_t CurrentRoomLayerId(const char* name)
{
    CRoom* room = Room_GetCurrent();
    CLayer* layer = room != nullptr && name != nullptr ? Layer_FindByName(room, name) : nullptr;
    return layer != nullptr ? layer->id : -1;
}

}  // namespace

CInstance* Command_InstanceCreate(int32_t objectIndex, float x, float y)
{
    if (!ObjectExistsOrReport(objectIndex))
        return nullptr;
    CRoom* room = Room_GetCurrent();
    // With no room, `RunCreation` receives null and returns null without running any events.
    return RunCreation(room != nullptr ? room->CreateInstance(x, y, objectIndex) : nullptr);
}

CInstance* Command_InstanceCreateDepth(int32_t objectIndex, float x, float y, float depth)
{
    if (!ObjectExistsOrReport(objectIndex))
        return nullptr;
    CRoom* room = Room_GetCurrent();
    return RunCreation(room != nullptr ? room->CreateInstanceAtDepth(x, y, depth, objectIndex) : nullptr);
}

CInstance* Command_InstanceCreateLayer(int32_t objectIndex, float x, float y, int32_t layerId)
{
    if (!ObjectExistsOrReport(objectIndex))
        return nullptr;
    if (CurrentRoomLayer(layerId) == nullptr) {
        // A missing layer id is only printed to the console, while a missing layer name in the
        // by-name variant raises an error.
        MainConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    // The room is known to exist here, because the layer was found in it.
    return RunCreation(Room_GetCurrent()->CreateInstanceOnLayer(x, y, layerId, objectIndex));
}

CInstance* Command_InstanceCreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName)
{
    if (!ObjectExistsOrReport(objectIndex))
        return nullptr;
    const int32_t layerId = CurrentRoomLayerId(layerName);
    if (layerId == -1) {
        Error_Raise("instance_create_layer :: specified layer \"%s\" does not exist",
                    layerName != nullptr ? layerName : "");
        return nullptr;
    }
    return RunCreation(Room_GetCurrent()->CreateInstanceOnLayer(x, y, layerId, objectIndex));
}

void Command_InstanceChange(CInstance* instance, int32_t objectIndex, bool performEvents)
{
    // The object is checked before the instance, so an unknown object is reported even for a null
    // instance.
    if (!Object_Exists(objectIndex)) {
        ReportWithNumber("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    if (instance == nullptr || instance->object_index == objectIndex)
        return;
    // Destroy and cleanup are skipped for an instance whose destruction already ran.
    if (performEvents && (instance->flags & INSTANCE_DESTROY_DONE) == 0)
        RunDestruction(instance);
    instance->SetObjectIndex(objectIndex);
    // The physics body is rebuilt after the index changes, so it follows the new object's
    // settings.
    PhysicsWorld_RebuildInstanceBody(instance, RoomInstances_Current());
    if (performEvents) {
        PerformEventInstance(instance, instance, EVENT_PRECREATE, 0);
        PerformEventInstance(instance, instance, EVENT_CREATE, 0);
    }
}

void Command_PositionChange(float x, float y, int32_t objectIndex, bool performEvents)
{
    // A missing object is reported once, not once per instance at the point.
    if (!Object_Exists(objectIndex)) {
        ReportWithNumber("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    ForEachAtPoint(x, y, [&](CInstance* instance) { Command_InstanceChange(instance, objectIndex, performEvents); });
}

void Command_InstanceDestroy(CInstance* instance)
{
    if (instance == nullptr || (instance->flags & INSTANCE_DESTROY_DONE) != 0)
        return;
    // Marked before the events run, so a destroy requested from within those events returns at the
    // check above.
    instance->flags |= INSTANCE_DESTROY_DONE;
    RunDestruction(instance);
    // `INSTANCE_DESTROYED` is set only after the events, so they still see the instance as live.
    instance->flags |= INSTANCE_DESTROYED;
    ++Instance_Destroyed.count;
    if ((instance->flags & INSTANCE_DEACTIVATED) != 0)
        Instance_Destroyed.deactivatedListHolds = true;
    else
        Instance_Destroyed.activeListHolds = true;
}

void Command_PositionDestroy(float x, float y)
{
    ForEachAtPoint(x, y, [](CInstance* instance) {
        if ((instance->flags & INSTANCE_DESTROY_DONE) == 0)
            Command_InstanceDestroy(instance);
    });
}

int32_t Instance_TakeDestroyedCount()
{
    const int32_t count = Instance_Destroyed.count;
    // The list flags are reset along with the count.
    Instance_Destroyed = InstanceDestroyRecord{};
    return count;
}

int32_t Command_InstanceNumber(int32_t target)
{
    if (target == TARGET_ALL) {
        CInstanceList* list = Target_ActiveList();
        int32_t n = 0;
        if (list != nullptr)
            for (CInstance* instance = list->first; instance != nullptr; instance = instance->next)
                if (instance->IsLive())
                    ++n;
        return n;
    }
    // Any target at or above the id base is a single instance, counted as 1 or 0.
    if (target >= TARGET_INSTANCE_ID_BASE) {
        CInstance* instance = Instance_FindById(target);
        return instance != nullptr && instance->IsLive() ? 1 : 0;
    }
    if (target < 0)
        return 0;
    CObject* object = Object_FindByIndex(target);
    if (object == nullptr)
        return 0;
    int32_t n = 0;
    for (ObjectInstanceNode* node = object->allInstances.first; node != nullptr; node = node->next)
        if (node->instance->IsLive())
            ++n;
    // Instances waiting in the changed-object and activation lists are added. Example: 2 live
    // instances in the object's list and 1 pending change into it give 3.
    CInstance* const* items = nullptr;
    int32_t count = 0;
    Target_ChangedObjects(&items, &count);
    n += CountLivePending(items, count, target);
    Target_ActivatedInstances(&items, &count);
    n += CountLivePending(items, count, target);
    return n;
}

CInstance* Command_InstanceNearest(float x, float y, int32_t target)
{
    // Starting at the largest float lets any finite squared distance win.
    return SearchByDistance(x, y, target, 3.4028235e38f, [](float d, float best) { return d < best; });
}

CInstance* Command_InstanceFurthest(float x, float y, int32_t target)
{
    // Starting at -1 lets even an instance exactly at the point (distance 0) be found.
    return SearchByDistance(x, y, target, -1.0f, [](float d, float best) { return d > best; });
}
