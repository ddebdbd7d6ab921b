/*
 * Implements the instance's life cycle, its binding to objects, the image and alarm setters and
 * the saved-state record. Construction binds the object, takes an object table slot and, under
 * generational collection, enters generation 0; destruction undoes each registration in turn.
 * Binding changes and image setters end in MarkDirty, which flags the bounding box and tells the
 * collision layer. The record is read into a SavedInstance first, applied only when complete, then
 * followed by the variable values.
 */
#include "runner/object/Instance.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <initializer_list>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/object/AccessorCalls.h"
#include "runner/support/ValueSerialise.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Skeleton.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/Collision.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/object/RoomInstances.h"
#include "runner/object/StateRecord.h"
#include "runner/object/VariableMap.h"
#include "runner/object/PendingLists.h"
#include "runner/support/IBuffer.h"

uint64_t InstanceDispatchCounter = 0;

namespace {

// Set once at start-up through Instance_SetBodyRelease; the destructor calls it for every instance
// that still has a physics body, with no null check of its own.
InstanceBodyRelease g_releaseBody = nullptr;

// The heap (glibc's) hands out blocks in granules of 16 bytes, each block
// carrying an 8-byte size word before it.
constexpr std::size_t kHeapGranule = 16;
constexpr std::size_t kHeapSizeWord = 8;

// A request of at least `size` bytes whose heap block is an odd number of
// granules long.
constexpr std::size_t InstanceBlockRequest(std::size_t size)
{
    // Granules the block takes: the request plus the size word, rounded up. An even count is
    // raised to the next odd one, asking for that many granules less the size word. Worked: 496
    // gives (496+8+15)/16 = 32, which is even, so 33*16-8 = 520; 488 gives 31, which is odd, so it
    // stays 488.
    const std::size_t granules = (size + kHeapSizeWord + kHeapGranule - 1) / kHeapGranule;
    return granules % 2 == 1 ? size : (granules + 1) * kHeapGranule - kHeapSizeWord;
}
static_assert(InstanceBlockRequest(488) == 488 && InstanceBlockRequest(496) == 520 &&
              InstanceBlockRequest(504) == 520 && InstanceBlockRequest(520) == 520);

}  // namespace

void Instance_SetBodyRelease(InstanceBodyRelease release) { g_releaseBody = release; }

bool Instance_BodyReleaseGiven() { return g_releaseBody != nullptr; }

// Every instance allocation goes through the padded request; the object itself uses only `size`
// bytes of it.
void* CInstance::operator new(std::size_t size) { return ::operator new(InstanceBlockRequest(size)); }

void CInstance::operator delete(void* block) { ::operator delete(block); }

int32_t Instance_RoundToInt(double value)
{
    // The negated test is also false for NaN, so NaN, infinities and doubles beyond float range
    // all answer 0.
    if (!(std::fabs(value) <= FLT_MAX))
        return 0;
    // Narrowed to float first, so rounding sees the float's value; nearbyint uses the current
    // rounding mode, to nearest with ties to even by default: 2.5 gives 2, 3.5 gives 4.
    const double rounded = std::nearbyint(static_cast<double>(static_cast<float>(value)));
    // A float can exceed the int32 range (3e9 does), so the range is checked after rounding.
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        return 0;
    return static_cast<int32_t>(rounded);
}

CInstance::CInstance(float newX, float newY, int32_t newId, int32_t objectIndex, bool link)
    : VXObjectBase(ScriptRuntime_InstanceSlotCount(), OBJECT_DEFAULT_UNSET)
{
    // Every link starts off its list (self-linked, no owner) before binding, which already applies
    // solidity and so reaches the collision calls.
    collisionObjectLink.SelfLink();
    collisionDirtyLink.SelfLink();
    withLink.SelfLink();
    // Alarms start at -1, the same value GetAlarm gives for an index out of range.
    for (int32_t& alarm : alarms)
        alarm = -1;
    dispatchSerial = InstanceDispatchCounter;

    // An unknown index, -1 included, leaves object null, so the object's mask, depth and flags are
    // not applied.
    SetObject(objectIndex, link);

    x = newX;
    y = newY;
    id = newId;
    xstart = xprevious = newX;
    ystart = yprevious = newY;

    // The slot is held until the destructor releases it.
    m_tableSlot = ObjectSlotTable_Add(this);
    // Only under generational collection does a new instance enter generation 0, stamped with the
    // current collection count, and widen that generation's slot range to cover its slot.
    if (GC_IsGenerational()) {
        m_generation = 0;
        m_creationStamp = GCMark.collectionCount;
        GC_NoteNewSlot(this);
    }
    // With script objects (and only then) the built-in variables become
    // accessor properties.
    Accessor_Calls.addBuiltins(this);
    m_objectKind = OBJECT_KIND_INSTANCE;
}

CInstance::~CInstance()
{
    PendingLists_Forget(this);
    Layer_DepthQueueRemove(this);
    // The body is freed through the function given at start-up, which is called unconditionally
    // here.
    if (physicsObject != nullptr) {
        g_releaseBody(physicsObject);
        physicsObject = nullptr;
    }
    // Deleting a null record does nothing, so instances that never touched paths need no test.
    delete pathTimeline;
    pathTimeline = nullptr;
    if (skeleton != nullptr) {
        SkeletonInstance_Free(skeleton);
        skeleton = nullptr;
    }
    Collision_RemoveInstance(this);
    if (object != nullptr) {
        object->RemoveInstance(this);
        object = nullptr;
    }
    // A remembered set that still named this instance would hand the next
    // collection a freed object.
    GC_ForgetObject(this);
    // A negative slot means none is held; after release it is set to -1.
    if (m_tableSlot >= 0) {
        ObjectSlotTable_Release(m_tableSlot);
        m_tableSlot = -1;
    }
}

void CInstance::MarkDirty()
{
    // Sets the flag and tells the collision layer; SetMaskIndex does the same two steps inline.
    flags |= INSTANCE_BBOX_DIRTY;
    Collision_MarkDirty(this);
}

// Solidity, visibility, persistence and the sprite, from the bound object.
void CInstance::ApplyObjectSettings()
{
    // Needs a bound object: both callers reach here only after finding one.
    const uint32_t objectFlags = object->flags;
    if ((objectFlags & OBJECT_SOLID) != 0) {
        MarkDirty();
        flags |= INSTANCE_SOLID;
    } else {
        flags &= ~INSTANCE_SOLID;
        // In a collision pair or kept in the tree: such an object's
        // instances stay in the tree when not solid.
        const bool keptInTree = (objectFlags & (OBJECT_HAS_COLLISION | OBJECT_IN_TREE)) != 0;
        // Removal from the tree is skipped when every instance is kept in the tree globally or
        // when the object keeps its own there.
        if (!Collision_AllInstancesInTree && !keptInTree)
            Collision_RemoveInstance(this);
    }
    flags = (objectFlags & OBJECT_VISIBLE) != 0 ? (flags | INSTANCE_VISIBLE) : (flags & ~INSTANCE_VISIBLE);
    flags = (objectFlags & OBJECT_PERSISTENT) != 0 ? (flags | INSTANCE_PERSISTENT) : (flags & ~INSTANCE_PERSISTENT);
    // SetSpriteIndex returns early for an unchanged sprite, so the MarkDirty after it is what
    // makes the box recomputed for the new settings.
    SetSpriteIndex(object->sprite);
    MarkDirty();
}

void CInstance::SetObject(int32_t objectIndex, bool link)
{
    // Index -1 reads back as 0, while the lookup below still uses -1 and so
    // finds no object.
    object_index = objectIndex == -1 ? 0 : objectIndex;
    // The old object's lists are left first, so an unknown new index leaves the instance unbound
    // rather than on a former object's lists.
    if (object != nullptr) {
        object->RemoveInstance(this);
        object = nullptr;
    }
    CObject* found = Object_FindByIndex(objectIndex);
    if (found == nullptr)
        return;
    object = found;
    // Without link the object is set but the instance is on none of its lists; ReadFromBuffer does
    // this for deactivated instances.
    if (link)
        object->AddInstance(this);
    mask_index = object->mask;
    depth = static_cast<float>(object->depth);
    ApplyObjectSettings();
}

void CInstance::SetObjectIndex(int32_t objectIndex)
{
    // Queued so that RelinkObject runs later in the step; the instance is not moved between object
    // lists here.
    Step_QueueChangedObject(this);
    // Only the first change before relinking records the old object, so two changes in a row still
    // remove the instance from the list it is really on.
    if (previousObject == nullptr)
        previousObject = object;
    // object_index is written even for an unknown index, while object then keeps its previous
    // value; SetObject instead leaves it null.
    object_index = objectIndex;
    CObject* found = Object_FindByIndex(objectIndex);
    if (found == nullptr)
        return;
    object = found;
    // Only the older object model takes the object's depth and queues a layer depth change; the
    // newer one keeps the instance's depth.
    const bool olderFormat = !Game_NewObjectModel();
    mask_index = object->mask;
    if (olderFormat)
        depth = static_cast<float>(object->depth);
    ApplyObjectSettings();
    if (olderFormat)
        Layer_QueueDepthChange(this);

    MarkDirty();
}

void CInstance::RelinkObject()
{
    // Leaves the list recorded by the first SetObjectIndex and joins the current object's;
    // previousObject is then cleared so the next change records afresh.
    if (previousObject != nullptr)
        previousObject->RemoveInstance(this);
    if (object != nullptr)
        object->AddInstance(this);
    previousObject = nullptr;
    // Deactivated instances stop here; any other is removed from the current room's active list
    // and inserted again, but only when it was on it.
    if ((flags & INSTANCE_DEACTIVATED) != 0)
        return;
    CRoomInstances* room = RoomInstances_Current();
    if (room != nullptr && room->active.Remove(this))
        room->active.Insert(this);
}

void CInstance::CopyFrom(const CInstance* source, bool link)
{
    // Unlinks from this instance's own object first, because object is overwritten below and the
    // old lists would still hold this instance.
    if (object != nullptr) {
        object->RemoveInstance(this);
        object = nullptr;
    }
    // With -1 the next GetImageIndex only records the frame count and does not rescale
    // image_index.
    cachedFrameCount = -1.0f;

    id = source->id;
    sprite_index = source->sprite_index;
    image_index = source->image_index;
    image_speed = source->image_speed;
    image_xscale = source->image_xscale;
    image_yscale = source->image_yscale;
    image_angle = source->image_angle;
    image_alpha = source->image_alpha;
    image_blend = source->image_blend;
    mask_index = source->mask_index;
    depth = source->depth;
    x = source->x;
    y = source->y;
    xstart = source->xstart;
    ystart = source->ystart;
    xprevious = source->xprevious;
    yprevious = source->yprevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravity_direction = source->gravity_direction;
    gravity = source->gravity;
    hspeed = source->hspeed;
    vspeed = source->vspeed;

    // A dirty source makes this one dirty and tells the collision layer; otherwise the flag is
    // cleared here, and the flags copy below takes the source's flags in any case.
    if ((source->flags & INSTANCE_BBOX_DIRTY) != 0)
        MarkDirty();
    else
        flags &= ~INSTANCE_BBOX_DIRTY;
    bbox_left = source->bbox_left;
    bbox_top = source->bbox_top;
    bbox_right = source->bbox_right;
    bbox_bottom = source->bbox_bottom;
    object_index = source->object_index;
    object = source->object;
    // object is copied as a pointer; with link false the instance is bound but on none of the
    // object's lists.
    if (link && object != nullptr)
        object->AddInstance(this);
    for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        alarms[i] = source->alarms[i];

    if (source->VariableMap() != nullptr) {
        // The copy replaces this instance's variables; the old ones are
        // released rather than left behind in a map nobody holds.
        if (VariableMap() != nullptr)
            VXObjectBase_FreeVariables(this, false, nullptr, nullptr);
        GCContextScope scope(this);
        CopyVariableMap(source);
    }

    // The in-tree mark stands for an entry of the collision tree, which
    // belongs to the source alone; this instance keeps its own mark.
    flags = (source->flags & ~INSTANCE_IN_TREE) | (flags & INSTANCE_IN_TREE);

    // Copied only when the source has a record, which PathTimeline() makes here if missing;
    // otherwise this instance keeps its own. The position is clamped to [0, 1], and the anchor is
    // not copied.
    if (const CPathTimelineState* from = source->pathTimeline) {
        CPathTimelineState* to = PathTimeline();
        to->path_index = from->path_index;
        to->path_position = from->path_position < 0.0f ? 0.0f
                            : (from->path_position > 1.0f ? 1.0f : from->path_position);
        to->path_speed = from->path_speed;
        to->path_scale = from->path_scale;
        to->path_orientation = from->path_orientation;
        to->path_endaction = from->path_endaction;
        to->path_positionprevious = from->path_positionprevious;
        to->timeline_index = from->timeline_index;
        to->timelinePositionPrevious = from->timelinePositionPrevious;
        to->timeline_position = from->timeline_position;
        to->timeline_speed = from->timeline_speed;
    }

    // The code pointers are assigned, so both instances point at the same code.
    creationCode = source->creationCode;
    preCreateCode = source->preCreateCode;

    // Only a source skeleton replaces this one, with a copy; without one this instance's skeleton
    // stays.
    if (source->skeleton != nullptr) {
        if (skeleton != nullptr)
            SkeletonInstance_Free(skeleton);
        skeleton = SkeletonInstance_Copy(source->skeleton);
    }
    layerId = source->layerId;
}

void CInstance::UpdateUntransformed()
{
    // Untransformed only for scale 1 on both axes, angle 0, white blend (0xFFFFFF) and full alpha;
    // any other value clears the flag.
    const bool plain = image_xscale == 1.0f && image_yscale == 1.0f && image_angle == 0.0f &&
                       image_blend == 0xFFFFFFu && image_alpha == 1.0f;
    flags = plain ? (flags | INSTANCE_UNTRANSFORMED) : (flags & ~INSTANCE_UNTRANSFORMED);
}

void CInstance::SetImageAngle(float value)
{
    // An unchanged value returns before the flag update and the dirty mark; the two scale setters
    // do the same.
    if (value == image_angle)
        return;
    image_angle = value;
    UpdateUntransformed();
    MarkDirty();
}

void CInstance::SetImageXScale(float value)
{
    if (value == image_xscale)
        return;
    image_xscale = value;
    UpdateUntransformed();
    MarkDirty();
}

void CInstance::SetImageYScale(float value)
{
    if (value == image_yscale)
        return;
    image_yscale = value;
    UpdateUntransformed();
    MarkDirty();
}

void CInstance::SetSpriteIndex(int32_t sprite)
{
    if (sprite == sprite_index)
        return;
    // Clearing the cache keeps GetImageIndex from rescaling between the old sprite's frame count
    // and the new one's.
    cachedFrameCount = -1.0f;
    sprite_index = sprite;
    int32_t frames = Sprite_GetFrameCount(sprite);
    // A negative count is handled as an unknown sprite: no skeleton is remade and frames counts as
    // 0.
    if (frames >= 0) {
        if (skeleton != nullptr) {
            SkeletonInstance_Free(skeleton);
            skeleton = nullptr;
        }
        // The old skeleton has been dropped; GetSkeletonInstance makes a new one only for skeleton
        // sprites.
        GetSkeletonInstance();
    } else {
        frames = 0;
    }
    // The truncated index is compared: with 4 frames, 3.9 stays and 4.2 becomes 0; with 0 frames,
    // any index whose truncation is 0 or more is reset.
    if (std::trunc(image_index) >= static_cast<float>(frames))
        image_index = 0.0f;
    MarkDirty();
}

void CInstance::SetMaskIndex(int32_t mask)
{
    if (mask == mask_index)
        return;
    flags |= INSTANCE_BBOX_DIRTY;
    mask_index = mask;
    Collision_MarkDirty(this);
}

CSkeletonInstance* CInstance::MakeSkeletonInstance()
{
    // A sprite with a negative frame count gets no skeleton, so null is returned.
    if (Sprite_GetFrameCount(sprite_index) >= 0)
        skeleton = SkeletonInstance_Create(sprite_index);
    return skeleton;
}

float CInstance::GetImageIndex()
{
    // Without a skeleton, with an unknown sprite or with no frames, image_index is returned as it
    // is.
    if (skeleton == nullptr)
        return image_index;
    const int32_t spriteFrames = Sprite_GetFrameCount(sprite_index);
    if (spriteFrames < 0)
        return image_index;
    // Skeleton sprites count the frames of the skeleton's animation; other sprites count their own
    // frames.
    const int32_t n = Sprite_IsSkeleton(sprite_index)
                          ? Skeleton_AnimationFrameCount(skeleton, Sprite_Get(sprite_index))
                          : spriteFrames;
    if (n <= 0)
        return image_index;
    const float frames = static_cast<float>(n);
    // A change of length since the last call rescales both indices: 10 frames becoming 20 gives
    // factor 2, so image_index 3 becomes 6 and skeleton frame 4.5 becomes 9. After a sprite change
    // the cache is -1, so the first call only records.
    if (cachedFrameCount > 0.0f && cachedFrameCount != frames) {
        // The animation changed length: keep the same place in it.
        const float factor = frames / cachedFrameCount;
        image_index *= factor;
        const float frame = SkeletonInstance_GetAnimationFrame(skeleton) * factor;
        SkeletonInstance_SetAnimationFrame(skeleton, std::trunc(frame));
    }
    cachedFrameCount = frames;
    return image_index;
}

float CInstance::GetImageNumber()
{
    const int32_t frames = Sprite_GetFrameCount(sprite_index);
    if (frames < 0)
        return 0.0f;
    if (Sprite_IsSkeleton(sprite_index)) {
        // May make the skeleton on first use; when none is made the answer is 0.
        CSkeletonInstance* bones = GetSkeletonInstance();
        return bones != nullptr ? static_cast<float>(Skeleton_AnimationFrameCount(bones, Sprite_Get(sprite_index)))
                                : 0.0f;
    }
    return static_cast<float>(frames);
}

int32_t CInstance::GetAlarm(int32_t index) const
{
    return index >= 0 && index < INSTANCE_ALARM_COUNT ? alarms[index] : -1;
}

void CInstance::SetAlarm(int32_t index, int32_t value)
{
    if (index >= 0 && index < INSTANCE_ALARM_COUNT)
        alarms[index] = value;
}

void CInstance::SetDeactivated(bool deactivated)
{
    // Reactivating under the tree option marks the collision entry dirty before the flag clears.
    if (Collision_TreeOption() && (flags & INSTANCE_DEACTIVATED) != 0 && !deactivated)
        Collision_MarkDirty(this);
    const uint32_t before = flags;
    flags = deactivated ? (flags | INSTANCE_DEACTIVATED) : (flags & ~INSTANCE_DEACTIVATED);
    // The active lists are flagged as changed only when the bit really flipped.
    if (flags != before)
        Step_MarkActiveListsChanged();
}

namespace {

// Everything of the record before the variables, read in full before any
// of it is applied, so that a short record leaves the instance as it was.
struct SavedInstance {
    int32_t id, object_index, sprite_index, mask_index;
    uint32_t flags, image_blend;
    float image_index, image_speed, image_xscale, image_yscale, image_angle, image_alpha, depth;
    float motion[13];
    int32_t bbox[4];
    int32_t persistent;
    int32_t alarms[INSTANCE_ALARM_COUNT];
    int32_t hasPath;
    CPathTimelineState path;
    int32_t layerId;
};

// The 13 motion fields in record order; the index must be 0..12. Writer and reader both walk this
// table, which keeps their orders equal.
float* MotionField(CInstance* instance, int index)
{
    float* fields[13] = {&instance->x,         &instance->y,         &instance->xstart,
                         &instance->ystart,    &instance->xprevious, &instance->yprevious,
                         &instance->direction, &instance->speed,     &instance->friction,
                         &instance->gravity_direction, &instance->gravity, &instance->hspeed,
                         &instance->vspeed};
    return fields[index];
}

// Reads in the writer's order; the path fields are read only when their flag word is nonzero. The
// answer is the reader's ok state after the last field, so a short buffer is detected once, at the
// end.
bool ReadRecord(StateReader& in, SavedInstance& saved)
{
    saved.id = in.S32();
    saved.flags = in.U32();
    saved.object_index = in.S32();
    saved.sprite_index = in.S32();
    saved.image_index = in.F32();
    saved.image_speed = in.F32();
    saved.image_xscale = in.F32();
    saved.image_yscale = in.F32();
    saved.image_angle = in.F32();
    saved.image_alpha = in.F32();
    saved.image_blend = in.U32();
    saved.mask_index = in.S32();
    saved.depth = in.F32();
    for (float& field : saved.motion)
        field = in.F32();
    for (int32_t& edge : saved.bbox)
        edge = in.S32();
    saved.persistent = in.S32();
    for (int32_t& alarm : saved.alarms)
        alarm = in.S32();
    saved.hasPath = in.S32();
    if (saved.hasPath != 0) {
        saved.path.path_index = in.S32();
        saved.path.path_position = in.F32();
        saved.path.path_positionprevious = in.F32();
        saved.path.path_speed = in.F32();
        saved.path.path_scale = in.F32();
        saved.path.path_orientation = in.F32();
        saved.path.path_endaction = in.S32();
        saved.path.pathAnchorX = in.F32();
        saved.path.pathAnchorY = in.F32();
        saved.path.timeline_index = in.S32();
        saved.path.timelinePositionPrevious = in.F32();
        saved.path.timeline_position = in.F32();
        saved.path.timeline_speed = in.F32();
    }
    saved.layerId = in.S32();
    return in.ok;
}

// Every value of the byte form takes at least its 4-byte kind word.
constexpr int64_t kSmallestValue = 4;

}  // namespace

bool CInstance::WriteToBuffer(IBuffer* buffer)
{
    // A dirty box is recomputed first, so the record holds the current bounds.
    if ((flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(this, true);
    StateWriter out{buffer};
    out.S32(id);
    out.U32(flags);
    out.S32(object_index);
    out.S32(sprite_index);
    for (float field : {image_index, image_speed, image_xscale, image_yscale, image_angle, image_alpha})
        out.F32(field);
    out.U32(image_blend);
    out.S32(mask_index);
    out.F32(depth);
    for (int i = 0; i < 13; ++i)
        out.F32(*MotionField(this, i));
    // The edges go out as left, right, top, bottom, the order in which ReadFromBuffer assigns
    // bbox[0..3].
    for (int32_t edge : {bbox_left, bbox_right, bbox_top, bbox_bottom})
        out.S32(edge);
    // Persistence is written as its own word besides the flags, and on reading this word decides
    // the persistent bit.
    out.S32((flags & INSTANCE_PERSISTENT) != 0 ? 1 : 0);
    for (int32_t alarm : alarms)
        out.S32(alarm);
    // A word of 1 or 0 tells the reader whether the 13 path and timeline fields follow.
    if (const CPathTimelineState* path = pathTimeline) {
        out.S32(1);
        out.S32(path->path_index);
        out.F32(path->path_position);
        out.F32(path->path_positionprevious);
        out.F32(path->path_speed);
        out.F32(path->path_scale);
        out.F32(path->path_orientation);
        out.S32(path->path_endaction);
        out.F32(path->pathAnchorX);
        out.F32(path->pathAnchorY);
        out.S32(path->timeline_index);
        out.F32(path->timelinePositionPrevious);
        out.F32(path->timeline_position);
        out.F32(path->timeline_speed);
    } else {
        out.S32(0);
    }
    out.S32(layerId);
    // Variables follow only when the instance has slots: a count, then one value per slot, with a
    // default RValue standing for a slot that has no map entry. A failing value clears ok, but
    // writing goes on.
    if (m_slotCount > 0) {
        out.S32(m_slotCount);
        for (int32_t slot = 0; slot < m_slotCount; ++slot) {
            const RValue* value = FindMapValue(slot);
            RValue unset;
            if (!Value_WriteToBuffer(value != nullptr ? value : &unset, buffer))
                out.ok = false;
        }
    }
    return out.ok;
}

bool CInstance::ReadFromBuffer(IBuffer* buffer, bool link)
{
    StateReader in{buffer};
    SavedInstance saved{};
    // A short fixed part leaves the instance unchanged.
    if (!ReadRecord(in, saved)) {
        MainConsole->Output("game_load: instance record is truncated\n");
        return false;
    }
    // The on-layer bit is kept from this instance, not taken from the record.
    const uint32_t onLayer = flags & INSTANCE_ON_LAYER;
    // A saved instance that was deactivated is bound without joining its object's lists.
    SetObject(saved.object_index, link && (saved.flags & INSTANCE_DEACTIVATED) == 0);
    cachedFrameCount = -1.0f;

    // The record's values now overwrite what binding derived: mask, depth, sprite and flags.
    id = saved.id;
    flags = (saved.flags & ~INSTANCE_ON_LAYER) | onLayer;
    object_index = saved.object_index;
    sprite_index = saved.sprite_index;
    image_index = saved.image_index;
    image_speed = saved.image_speed;
    image_xscale = saved.image_xscale;
    image_yscale = saved.image_yscale;
    image_angle = saved.image_angle;
    image_alpha = saved.image_alpha;
    image_blend = saved.image_blend;
    mask_index = saved.mask_index;
    depth = saved.depth;
    for (int i = 0; i < 13; ++i)
        *MotionField(this, i) = saved.motion[i];
    bbox_left = saved.bbox[0];
    bbox_right = saved.bbox[1];
    bbox_top = saved.bbox[2];
    bbox_bottom = saved.bbox[3];
    flags = saved.persistent != 0 ? (flags | INSTANCE_PERSISTENT) : (flags & ~INSTANCE_PERSISTENT);
    for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        alarms[i] = saved.alarms[i];
    // A saved path record replaces the whole record, anchor included; without one the instance
    // keeps any record it has.
    if (saved.hasPath != 0)
        *PathTimeline() = saved.path;
    layerId = saved.layerId;

    // No count is read for an instance without slots, which matches the writer.
    if (m_slotCount <= 0)
        return true;
    const int32_t count = in.S32();
    // Every value takes at least 4 bytes, so a larger count cannot fit: with 40 bytes left, at
    // most 10 values are accepted.
    if (!in.ok || count < 0 || count > buffer->BytesLeft() / kSmallestValue) {
        MainConsole->Output("game_load: instance variable count %d does not fit the record\n", count);
        return false;
    }
    // A different count only gives a warning; count values are then read.
    if (count != m_slotCount)
        MainConsole->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
    GCContextScope scope(this);
    for (int32_t slot = 0; slot < count; ++slot) {
        RValue value;
        value.flags = 0;
        // A failing value is released and reading stops; the values read before it are already
        // stored.
        if (!Value_ReadFromBuffer(&value, buffer)) {
            Value_Release(&value);
            return false;
        }
        RValue* place = GetVarRef(slot);
        *place = value;
        Value_Release(&value);
    }
    return true;
}
