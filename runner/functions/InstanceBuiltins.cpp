// The instance built-ins: a thin layer over the instance commands, the
// target iterator and the room's two instance lists.

#include "runner/functions/InstanceBuiltins.h"

#include <cmath>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/data/SpriteTable.h"
#include "runner/core/BuiltinResult.h"
#include "runner/object/Collision.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/room/Room.h"
#include "runner/object/PendingLists.h"

namespace instance_builtins {
namespace {

using Args = RValue*;

// ---- results ------------------------------------------------------------

// Games with script objects receive the instance itself (a null instance
// when there is none); the others its id, or `none`.
void SetInstanceResult(RValue& result, CInstance* instance, double none)
{
    // Script-object games take this branch and ignore `none`. The old contents of `result` are
    // released before the pointer is written, and a null `instance` is stored as it is.
    if (GameHeader.scriptObjects) {
        Value_Release(&result);
        result.pObject = instance;
        result.flags = 0;
        result.kind = VALUE_OBJECT;
        return;
    }
    // The caller picks the fallback: -1 for instance_create and instance_create_depth,
    // TARGET_NOONE for instance_create_layer and instance_find.
    Builtin_SetNumber(result, instance != nullptr ? double(instance->id) : none);
}

// Always a number, even in script-object games; used by instance_nearest, instance_furthest and
// instance_id_get.
void SetIdOrNoone(RValue& result, CInstance* instance)
{
    Builtin_SetNumber(result, instance != nullptr ? double(instance->id) : double(TARGET_NOONE));
}

// ---- the room's instances -------------------------------------------------

// The activation-change list holds every instance whose deactivated flag
// changed since the lists were last sorted out; until then an instance may
// still sit in the list that does not match its flag, so both lists are
// read and the flags decide.
void ChangeActivation(CInstance* instance, bool deactivated)
{
    // Only the activation queue and the deactivated flag change here; neither room list is
    // relinked, which is why the readers below consult both lists while changes are pending.
    Step_QueueActivation(instance);
    instance->SetDeactivated(deactivated);
}

// Step_ActivatedInstances reports through `count` how many queued changes are waiting. Any count
// above zero means some instances may still sit in the list that does not match their flag.
bool ActivationPending()
{
    int32_t count = 0;
    Step_ActivatedInstances(&count);
    return count > 0;
}

// Live instances: the active list's, then (while changes are pending)
// those still linked in the deactivated list.
std::vector<CInstance*> ActiveInstances()
{
    // The list is a snapshot, so callers can change activation while looping over it without
    // disturbing the room lists they walk.
    std::vector<CInstance*> out;
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return out;
    for (CInstance* i = room->active.first; i != nullptr; i = i->next)
        if (i->IsLive())
            out.push_back(i);
    // Without pending changes the inactive list is skipped entirely.
    if (ActivationPending())
        for (CInstance* i = room->inactive.first; i != nullptr; i = i->next)
            if (i->IsLive())
                out.push_back(i);
    return out;
}

// The destroyed bit must be clear and the deactivated bit set. With both bits set, the masked
// value equals both flags, not INSTANCE_DEACTIVATED, so the answer is false.
bool IsDeactivatedOnly(const CInstance* i)
{
    return (i->flags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED)) == INSTANCE_DEACTIVATED;
}

// This mirrors ActiveInstances in reverse. The active list is scanned only while changes are
// pending, and the flags, not the list, decide membership.
std::vector<CInstance*> DeactivatedInstances()
{
    std::vector<CInstance*> out;
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return out;
    if (ActivationPending())
        for (CInstance* i = room->active.first; i != nullptr; i = i->next)
            if (IsDeactivatedOnly(i))
                out.push_back(i);
    for (CInstance* i = room->inactive.first; i != nullptr; i = i->next)
        if (IsDeactivatedOnly(i))
            out.push_back(i);
    return out;
}

// ---- regions ------------------------------------------------------------

struct Region {
    // Room coordinates; x2 and y2 are the far edges, not sizes.
    float x1, y1, x2, y2;
};

// Arguments 0 to 3 are left, top, width and height. For example, (10, 20, 100, 50) gives x1=10,
// y1=20, x2=110, y2=70.
Region ReadRegion(Args args)
{
    const float left = VXGF(args, 0);
    const float top = VXGF(args, 1);
    return Region{left, top, left + VXGF(args, 2), top + VXGF(args, 3)};
}

// Outside means no overlap on at least one axis. The comparisons are strict, so touching counts as
// inside: a region with x2=110 and a box with bbox_left=110 are not outside.
bool OutsideBox(const CInstance* i, const Region& r)
{
    return r.y2 < float(i->bbox_top) || r.y1 > float(i->bbox_bottom) || r.x2 < float(i->bbox_left) ||
           r.x1 > float(i->bbox_right);
}

// The box is recomputed only when marked dirty, so the comparison below never reads stale bounds.
void RefreshBox(CInstance* i)
{
    if ((i->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(i, true);
}

// Instances without any sprite are placed by their position alone.
bool OutsideForActivation(CInstance* i, const Region& r)
{
    // A sprite or a mask is enough to use the box. Otherwise the position is tested as a point,
    // with edges again counting as inside.
    if (Sprite_Exists(i->sprite_index) || Sprite_Exists(i->mask_index)) {
        RefreshBox(i);
        return OutsideBox(i, r);
    }
    return i->y > r.y2 || i->y < r.y1 || i->x > r.x2 || i->x < r.x1;
}

// Deactivation uses the box whether or not the instance has a sprite, unlike activation.
bool OutsideForDeactivation(CInstance* i, const Region& r)
{
    RefreshBox(i);
    return OutsideBox(i, r);
}

// notme: the caller stays (or becomes again) active.
void KeepSelfActive(CInstance* self)
{
    // An already active self is left alone and not queued again.
    if (self != nullptr && (self->flags & INSTANCE_DESTROYED) == 0 && (self->flags & INSTANCE_DEACTIVATED) != 0)
        ChangeActivation(self, false);
}

// An instance belongs to a keep or remove array when the array's first row
// holds its object, its id or one of its object's ancestors.
bool MatchesArray(const CInstance* i, const RValue* array)
{
    // A missing argument, an empty payload or zero rows never matches, so an absent keep or remove
    // array protects or removes nothing. Only row 0 is read.
    if (array == nullptr || array->pArray == nullptr || array->pArray->rowCount <= 0)
        return false;
    const RefArrayRow& row = array->pArray->rows[0];
    for (int32_t k = 0; k < row.length; ++k) {
        const int32_t v = Value_ToInt32(&row.items[k]);
        if (v == i->object_index || v == i->id || (i->object != nullptr && i->object->IsDescendantOf(v)))
            return true;
    }
    return false;
}

// Null when the call gave too few arguments or the argument is not an array; for example, a number
// passed as the keep array is ignored.
const RValue* ArrayArg(int argc, Args args, int index)
{
    return argc > index && Value_Kind(&args[index]) == VALUE_ARRAY ? &args[index] : nullptr;
}

// ---- the built-ins --------------------------------------------------------

void F_InstanceCreate(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Argument order is x, y, object. Only older-model games register this, and they receive -1
    // when nothing was made.
    SetInstanceResult(result, Command_InstanceCreate(VXGI32(args, 2), VXGF(args, 0), VXGF(args, 1)), -1.0);
}

void F_InstanceCreateDepth(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Depth is truncated toward zero: 2.7 becomes 2 and -2.7 becomes -2.
    const float depth = std::trunc(VXGF(args, 2));
    SetInstanceResult(result, Command_InstanceCreateDepth(VXGI32(args, 3), VXGF(args, 0), VXGF(args, 1), depth),
                      -1.0);
}

void F_InstanceCreateLayer(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const float x = VXGF(args, 0);
    const float y = VXGF(args, 1);
    const int32_t object = VXGI32(args, 3);
    // A string third argument names the layer; anything else is read as a layer id.
    CInstance* made = Value_Kind(&args[2]) == VALUE_STRING
                          ? Command_InstanceCreateLayerByName(object, x, y, VXGS(args, 2))
                          : Command_InstanceCreateLayer(object, x, y, VXGI32(args, 2));
    SetInstanceResult(result, made, double(TARGET_NOONE));
}

void F_InstanceCopy(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    const bool performEvents = VXGB(args, 0);
    CRoom* room = Room_GetCurrent();
    // Without a calling instance or a room the answer is numeric noone, even in script-object
    // games.
    if (self == nullptr || room == nullptr) {
        Builtin_SetNumber(result, double(TARGET_NOONE));
        return;
    }
    // The fresh id is reassigned after CopyFrom so that the copy ends up with it, whatever
    // CopyFrom wrote.
    const int32_t id = Room_NextInstanceId();
    CInstance* copy = new CInstance(self->x, self->y, id, self->object_index, false);
    copy->CopyFrom(self, true);
    copy->flags &= ~INSTANCE_ON_LAYER;
    copy->id = id;
    room->AddInstance(copy);
    // The pre-create event runs before the create event, and the created flag is set only on this
    // path.
    if (performEvents) {
        PerformEventInstance(copy, copy, EVENT_PRECREATE, 0);
        PerformEventInstance(copy, copy, EVENT_CREATE, 0);
        copy->flags |= INSTANCE_CREATED;
    }
    // Always the numeric id, unlike the create built-ins, which can return the instance itself.
    Builtin_SetNumber(result, double(copy->id));
}

void F_InstanceChange(RValue&, CInstance* self, CInstance*, int, Args args)
{
    Command_InstanceChange(self, VXGI32(args, 0), VXGB(args, 1));
}

void F_InstanceDestroy(RValue&, CInstance* self, CInstance* other, int argc, Args args)
{
    // With no arguments the caller itself is destroyed; with one, the events run.
    const int32_t target = argc > 0 ? VXGI32(args, 0) : TARGET_SELF;
    const bool performEvent = argc > 1 ? VXGB(args, 1) : true;
    Instance_Destroy(self, other, target, performEvent);
}

void F_InstanceExists(RValue& result, CInstance* self, CInstance* other, int, Args args)
{
    Builtin_SetNumber(result, Instance_Exists(self, other, VXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_InstanceNumber(RValue& result, CInstance* self, CInstance* other, int, Args args)
{
    Builtin_SetNumber(result, double(Instance_Number(self, other, VXGI32(args, 0))));
}

void F_InstanceFind(RValue& result, CInstance* self, CInstance* other, int, Args args)
{
    const int32_t target = VXGI32(args, 0);
    const int32_t n = VXGI32(args, 1);
    CInstance* found = nullptr;
    // A negative n returns noone without iterating.
    if (n >= 0) {
        CInstanceIterator it;
        // The counter starts at -1, so the first live instance gets index 0. Non-live instances
        // take no index: with targets A (live), B (not live), C (live), n=1 finds C.
        int32_t counter = -1;
        for (it.Begin(target, self, other, false); CInstance* i = it.Current(); it.Next()) {
            if (i->IsLive() && ++counter == n) {
                found = i;
                break;
            }
        }
    }
    SetInstanceResult(result, found, double(TARGET_NOONE));
}

void F_InstanceNearest(RValue& result, CInstance*, CInstance*, int, Args args)
{
    SetIdOrNoone(result, Command_InstanceNearest(VXGF(args, 0), VXGF(args, 1), VXGI32(args, 2)));
}

void F_InstanceFurthest(RValue& result, CInstance*, CInstance*, int, Args args)
{
    SetIdOrNoone(result, Command_InstanceFurthest(VXGF(args, 0), VXGF(args, 1), VXGI32(args, 2)));
}

void F_InstanceIdGet(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t n = VXGI32(args, 0);
    CRoom* room = Room_GetCurrent();
    CInstance* at = nullptr;
    // This walks the active list n steps without filtering by IsLive, unlike instance_find. An n
    // at or beyond active.count yields noone.
    if (room != nullptr && n >= 0 && n < room->active.count) {
        at = room->active.first;
        for (int32_t k = 0; k < n && at != nullptr; ++k)
            at = at->next;
    }
    SetIdOrNoone(result, at);
}

void F_InstanceActivateAll(RValue&, CInstance*, CInstance*, int, Args)
{
    for (CInstance* i : DeactivatedInstances())
        ChangeActivation(i, false);
}

void F_InstanceActivateObject(RValue&, CInstance* self, CInstance* other, int, Args args)
{
    Instance_Activate(self, other, VXGI32(args, 0));
}

void F_InstanceActivateRegion(RValue&, CInstance*, CInstance*, int, Args args)
{
    const Region region = ReadRegion(args);
    const bool inside = VXGB(args, 4);
    // With `inside` true, instances not outside the region are activated; with false, those
    // outside are.
    for (CInstance* i : DeactivatedInstances())
        if (OutsideForActivation(i, region) != inside)
            ChangeActivation(i, false);
}

void F_InstanceDeactivateAll(RValue&, CInstance* self, CInstance*, int, Args args)
{
    const bool notMe = VXGB(args, 0);
    // Every active instance, self included, is deactivated first. With notme, self is queued a
    // second time to turn it back on.
    for (CInstance* i : ActiveInstances())
        ChangeActivation(i, true);
    if (notMe && self != nullptr && (self->flags & INSTANCE_DESTROYED) == 0)
        ChangeActivation(self, false);
}

void F_InstanceDeactivateObject(RValue&, CInstance* self, CInstance* other, int, Args args)
{
    std::vector<CInstance*> changed;
    CInstanceIterator it;
    // Every flag is set during the iterator walk, and the queue calls follow only after it ends.
    // This is the reverse of ChangeActivation's order.
    for (it.Begin(VXGI32(args, 0), self, other, false); CInstance* i = it.Current(); it.Next()) {
        if (i->IsLive()) {
            i->SetDeactivated(true);
            changed.push_back(i);
        }
    }
    for (CInstance* i : changed)
        Step_QueueActivation(i);
}

void F_InstanceDeactivateRegion(RValue&, CInstance* self, CInstance*, int, Args args)
{
    const Region region = ReadRegion(args);
    const bool inside = VXGB(args, 4);
    const bool notMe = VXGB(args, 5);
    // Uses the same `inside` rule as instance_activate_region, but always tests against the
    // bounding box.
    for (CInstance* i : ActiveInstances())
        if (OutsideForDeactivation(i, region) != inside)
            ChangeActivation(i, true);
    if (notMe)
        KeepSelfActive(self);
}

// Registered with five arguments; the sixth to eighth (notme, the keep
// array, the remove array) are read only when the call gave them.
void F_InstanceDeactivateRegionSpecial(RValue&, CInstance* self, CInstance*, int argc, Args args)
{
    const Region region = ReadRegion(args);
    const bool inside = VXGB(args, 4);
    const bool notMe = argc > 5 && VXGB(args, 5);
    const RValue* keep = ArrayArg(argc, args, 6);
    const RValue* remove = ArrayArg(argc, args, 7);
    // The remove array deactivates regardless of region, even for an instance that is also in the
    // keep array. Keep only shields an instance from the region test.
    for (CInstance* i : ActiveInstances()) {
        if (MatchesArray(i, remove))
            ChangeActivation(i, true);
        else if (!MatchesArray(i, keep) && OutsideForDeactivation(i, region) != inside)
            ChangeActivation(i, true);
    }
    if (notMe)
        KeepSelfActive(self);
}

struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    // -1 on instance_destroy, whose function reads argc itself.
    int32_t argc;
};

const Row kRows[] = {
    {"instance_create_depth", F_InstanceCreateDepth, 4},
    {"instance_create_layer", F_InstanceCreateLayer, 4},
    {"instance_copy", F_InstanceCopy, 1},
    {"instance_change", F_InstanceChange, 2},
    {"instance_destroy", F_InstanceDestroy, -1},
    {"instance_exists", F_InstanceExists, 1},
    {"instance_number", F_InstanceNumber, 1},
    {"instance_find", F_InstanceFind, 2},
    {"instance_nearest", F_InstanceNearest, 3},
    {"instance_furthest", F_InstanceFurthest, 3},
    {"instance_id_get", F_InstanceIdGet, 1},
    {"instance_activate_all", F_InstanceActivateAll, 0},
    {"instance_activate_object", F_InstanceActivateObject, 1},
    {"instance_activate_region", F_InstanceActivateRegion, 5},
    {"instance_deactivate_all", F_InstanceDeactivateAll, 1},
    {"instance_deactivate_object", F_InstanceDeactivateObject, 1},
    {"instance_deactivate_region", F_InstanceDeactivateRegion, 6},
    {"instance_deactivate_region_special", F_InstanceDeactivateRegionSpecial, 5},
};

}  // namespace
}  // namespace instance_builtins

void Instance_Destroy(CInstance* self, CInstance* other, int32_t target, bool performDestroyEvent)
{
    using namespace instance_builtins;
    // Gathered first: the events may create, destroy or move instances.
    std::vector<CInstance*> targets;
    // Only live instances are gathered; the iterator is not used once events start.
    CInstanceIterator it;
    for (it.Begin(target, self, other, false); CInstance* i = it.Current(); it.Next())
        if (i->IsLive())
            targets.push_back(i);
    for (CInstance* i : targets) {
        // Rechecked because an earlier target's events may already have destroyed this one.
        if (!i->IsLive())
            continue;
        if (performDestroyEvent) {
            // Command_InstanceDestroy runs both events, so the marking below is skipped.
            Command_InstanceDestroy(i);
            continue;
        }
        // Without the destroy event, only clean-up runs. The instance is then flagged, counted,
        // and the list that holds it is recorded for later removal.
        PerformEventInstance(i, i, EVENT_CLEANUP, 0);
        i->flags |= INSTANCE_DESTROYED;
        ++Instance_Destroyed.count;
        if ((i->flags & INSTANCE_DEACTIVATED) != 0)
            Instance_Destroyed.deactivatedListHolds = true;
        else
            Instance_Destroyed.activeListHolds = true;
    }
}

void Instance_DestroyFromArgs(CInstance* self, CInstance* other, int argc, RValue* args)
{
    // Converts with Value_ToInt32 and Value_ToBool on the raw arguments; the defaults match
    // F_InstanceDestroy.
    const int32_t target = argc > 0 ? Value_ToInt32(&args[0]) : TARGET_SELF;
    const bool performEvent = argc > 1 ? Value_ToBool(&args[1]) : true;
    Instance_Destroy(self, other, target, performEvent);
}

bool Instance_Exists(CInstance* self, CInstance* other, int32_t target)
{
    CInstanceIterator it;
    // Stops at the first live match, so a target with many instances costs one step.
    for (it.Begin(target, self, other, false); CInstance* i = it.Current(); it.Next())
        if (i->IsLive())
            return true;
    return false;
}

int32_t Instance_Number(CInstance* self, CInstance* other, int32_t target)
{
    // Self and other are answered directly and give 0 or 1; every other target is counted by
    // Command_InstanceNumber.
    if (target == TARGET_SELF)
        return self != nullptr && self->IsLive() ? 1 : 0;
    if (target == TARGET_OTHER)
        return other != nullptr && other->IsLive() ? 1 : 0;
    return Command_InstanceNumber(target);
}

void Instance_Activate(CInstance* self, CInstance* other, int32_t target)
{
    using namespace instance_builtins;
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* one = target == TARGET_SELF ? self : other;
        // Self or other is queued even when it is already active.
        if (one != nullptr && (one->flags & INSTANCE_DESTROYED) == 0)
            ChangeActivation(one, false);
        return;
    }
    if (target == TARGET_ALL) {
        for (CInstance* i : DeactivatedInstances())
            ChangeActivation(i, false);
        return;
    }
    // Ids are looked up directly, and the instance is activated only if it is deactivated and not
    // destroyed.
    if (target >= TARGET_INSTANCE_ID_BASE) {
        CInstance* i = Instance_FindById(target);
        if (i != nullptr && IsDeactivatedOnly(i))
            ChangeActivation(i, false);
        return;
    }
    // Any other negative target, such as noone, does nothing.
    if (target < 0)
        return;
    // An object index matches its own instances and those of its descendants.
    for (CInstance* i : DeactivatedInstances())
        if (i->object_index == target || (i->object != nullptr && i->object->IsDescendantOf(target)))
            ChangeActivation(i, false);
}

void InstanceBuiltins_Register(bool newObjectModel)
{
    using namespace instance_builtins;
    // Registered ahead of the table rows, so it comes first in registration order.
    if (!newObjectModel)
        Function_Register("instance_create", F_InstanceCreate, 3, true);
    for (const Row& row : kRows)
        Function_Register(row.name, row.function, row.argc, true);
}
