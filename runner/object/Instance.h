#pragma once
// One live instance of an object: its built-in properties (position,
// motion, sprite and image state, bounding box, depth, alarms, path and
// timeline state, flags) and, through its `VXObjectBase` part, its instance
// variables, which live in the variable map.
//
// The built-in instance variables read and write these fields directly; the
// setters here do the recomputations that must follow a change (speed from
// hspeed, the bounding box and the collision tree, the untransformed flag).
// Angles are degrees counter-clockwise on a y-down screen. Main thread only.

#include <cstddef>
#include <cstdint>

#include "runner/data/SpriteTable.h"
#include "runner/object/ObjectBase.h"

class CCode;
class CObject;
class CPhysicsObject;
class CRoom;
class CRoomInstances;
class CSkeletonInstance;
class IBuffer;

// Bits of `CInstance::flags`. Every walk over instances skips destroyed and
// deactivated ones.
enum : uint32_t {
    INSTANCE_DESTROYED = 0x1,
    INSTANCE_DEACTIVATED = 0x2,
    INSTANCE_CREATED = 0x4,           // create event and creation code have run
    INSTANCE_BBOX_DIRTY = 0x8,
    INSTANCE_VISIBLE = 0x10,
    INSTANCE_SOLID = 0x20,
    INSTANCE_PERSISTENT = 0x40,
    INSTANCE_DESTROY_DONE = 0x80,     // destroy event performed
    INSTANCE_CARRIED = 0x100,         // carried into the room: its creation is skipped once
    INSTANCE_PRECISE = 0x200,
    INSTANCE_ON_LAYER = 0x400,
    INSTANCE_TIMELINE_RUNNING = 0x800,
    INSTANCE_TIMELINE_LOOPS = 0x1000,
    INSTANCE_OUTSIDE_SENT = 0x2000,
    INSTANCE_UNTRANSFORMED = 0x4000,
    INSTANCE_IN_TREE = 0x8000,
};

constexpr int INSTANCE_ALARM_COUNT = 12;

// The single-precision pi of every degree-to-radian conversion of motion.
constexpr float INSTANCE_PI = 3.1415927f;

// A membership of an intrusive list (the collision-object list, the
// collision dirty list, the with-iteration list): self-linked and without
// owner while off its list.
struct InstanceLink {
    InstanceLink* next;
    InstanceLink* prev;
    void* owner;

    void SelfLink()
    {
        next = this;
        prev = this;
        owner = nullptr;
    }
};

// Path and timeline state, made the first time any of its fields is
// written. Without it readers see path_index -1, path values 0,
// timeline_index -1 and timeline_position and timeline_speed -1.
struct CPathTimelineState {
    int32_t path_index = -1;
    float path_position = 0.0f;
    float path_positionprevious = 0.0f;
    float path_speed = 0.0f;
    float path_scale = 0.0f;
    float path_orientation = 0.0f;
    int32_t path_endaction = 0;
    float pathAnchorX = 0.0f;  // the room position of the path's first point
    float pathAnchorY = 0.0f;
    int32_t timeline_index = -1;
    float timelinePositionPrevious = 0.0f;
    float timeline_position = 0.0f;
    float timeline_speed = 1.0f;
};

// A number for an integer built-in: narrowed to a float, then rounded to the
// nearest integer with ties to even; NaN, infinities and values outside the
// signed 32-bit range give 0.
int32_t Instance_RoundToInt(double value);

// The global creation serial: each new instance copies it into its
// dispatch serial; each event dispatch takes it as its own serial and
// raises it by one.
extern uint64_t InstanceDispatchCounter;

class CInstance : public VXObjectBase {
public:
    // A new instance at (x, y) with the id, bound to the object (added to the
    // object's instance lists when `link` is set). It is on no room list and
    // not in the id map; the room that makes it puts it there.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool link);
    // Takes the instance off the main loop's pending lists, frees its
    // physics body, path and timeline record and skeleton, takes it out of
    // the collision tree, unlinks it from its object and releases its object
    // table slot.
    ~CInstance() override;

    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    // Instances are made in runs (a room's start, a spawner's burst) and
    // their lists are walked in making order, so neighbours in a list are
    // often neighbours on the heap, one block apart. A block whose size is a
    // multiple of 32 bytes puts the same field of each of them into a part
    // of the cache's sets only (an eighth at 512 bytes), and a walk over a
    // few thousand instances then misses the cache at nearly every step. The
    // blocks are therefore asked for one heap granule longer when their
    // size would be such a multiple.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Binding. `SetObject` binds a new (or restored) instance; an unknown
    // object leaves it unbound. `SetObjectIndex` is instance_change: the
    // instance goes on the changed-object list and `RelinkObject` moves it
    // to the new object's lists later in the step.
    void SetObject(int32_t objectIndex, bool link);
    void SetObjectIndex(int32_t objectIndex);
    void RelinkObject();

    // Copies another instance's state (room copies, persistent carry-over,
    // instance copies): id, image and motion state, bounding box, object,
    // alarms, variables, flags, path and timeline state (not the anchor),
    // creation code, skeleton and layer.
    void CopyFrom(const CInstance* source, bool link);

    // Motion. Every speed and direction recomputed here that lies within
    // 1e-4 of a whole number is snapped to it.
    void SetPosition(float newX, float newY);
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    void SetSpeed(float value);
    // direction = fmod(value, 360) in double precision (the sign is kept).
    void SetDirection(float value);
    void AddMotion(float dir, float amount);
    void ComputeSpeedFromHV();
    void ComputeHVFromSpeed();
    // Once per step: friction (which stops the instance rather than reverse
    // it), then gravity.
    void ApplyFrictionGravity();

    // Image.
    void SetImageAngle(float value);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    // Recomputes the untransformed flag from the five image fields.
    void UpdateUntransformed();
    void SetSpriteIndex(int32_t sprite);
    void SetMaskIndex(int32_t mask);
    float GetImageIndex();
    float GetImageNumber();
    // The instance's skeleton, made when its sprite is a skeleton sprite
    // with frames; null for every other sprite. Every pair test of the
    // collision stage asks this of both instances, so the answer for an
    // instance without one costs one question to the sprite table.
    CSkeletonInstance* GetSkeletonInstance()
    {
        if (skeleton != nullptr || !Sprite_IsSkeleton(sprite_index))
            return skeleton;
        return MakeSkeletonInstance();
    }

    // Alarms 0..11; any other index reads -1 and is ignored on write.
    int32_t GetAlarm(int32_t index) const;
    void SetAlarm(int32_t index, int32_t value);

    void SetDeactivated(bool deactivated);

    // Paths. A negative, unknown or empty path, or a negative scale, stops
    // the path (path_index -1).
    void StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative,
                   int32_t endAction);
    // Moves the instance along its path; true when an end of the path was
    // reached while moving.
    bool AdvancePath();
    void SetPathIndex(int32_t value);
    void SetPathPosition(float value);          // clamped to [0, 1]
    void SetPathPositionPrevious(float value);  // clamped to [0, 1]
    void SetPathSpeed(float value);
    void SetPathScale(float value);
    void SetPathOrientation(float value);
    void SetPathEndAction(int32_t value);
    void SetPathAnchorX(float value);
    void SetPathAnchorY(float value);
    void SetTimelineIndex(int32_t value);
    float GetPathPositionPrevious() const;
    // The path and timeline record, made when missing.
    CPathTimelineState* PathTimeline();

    // The instance record of the saved game state. Reading is outside
    // input: every count is checked against what the buffer holds, and a
    // short or corrupt record answers false.
    bool WriteToBuffer(IBuffer* buffer);
    bool ReadFromBuffer(IBuffer* buffer, bool link);

    bool IsLive() const { return (flags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED)) == 0; }

    // Fields, in record order.
    uint64_t dispatchSerial = 0;  // the creation serial; dispatches skip newer instances
    CObject* object = nullptr;
    CPhysicsObject* physicsObject = nullptr;
    CSkeletonInstance* skeleton = nullptr;
    uint32_t flags = 0;
    int32_t id = 0;
    int32_t object_index = 0;
    int32_t sprite_index = 0;
    float image_index = 0.0f;
    float image_speed = 1.0f;
    float image_xscale = 1.0f;
    float image_yscale = 1.0f;
    float image_angle = 0.0f;
    float image_alpha = 1.0f;
    uint32_t image_blend = 0xFFFFFF;
    float x = 0.0f;
    float y = 0.0f;
    float xstart = 0.0f;
    float ystart = 0.0f;
    float xprevious = 0.0f;
    float yprevious = 0.0f;
    float direction = 0.0f;
    float speed = 0.0f;
    float friction = 0.0f;
    float gravity_direction = 270.0f;
    float gravity = 0.0f;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    int32_t bbox_left = 0;
    int32_t bbox_top = 0;
    int32_t bbox_right = 0;
    int32_t bbox_bottom = 0;
    int32_t alarms[INSTANCE_ALARM_COUNT];
    CPathTimelineState* pathTimeline = nullptr;
    CCode* creationCode = nullptr;
    CCode* preCreateCode = nullptr;
    CObject* previousObject = nullptr;  // the object before a change, until relinked
    int32_t layerId = -1;
    int32_t mask_index = 0;
    // The depth under which it was inserted into its room list; beside the
    // list links, as an insertion reads both of every instance it passes.
    float sortDepth = 0.0f;
    // Bits 0-1: 1 when the mouse was over the instance at the last check, 2
    // when not; bits 2-3: the bits that changed at that check.
    int16_t mouseOverState = 2;
    CInstance* next = nullptr;  // room list links
    CInstance* prev = nullptr;
    InstanceLink collisionObjectLink;
    InstanceLink collisionDirtyLink;
    InstanceLink withLink;
    float depth = 0.0f;
    float cachedFrameCount = -1.0f;
    int32_t collisionPassStamp = -1;

private:
    void MarkDirty();
    void ApplyObjectSettings();
    // The rest of GetSkeletonInstance for a skeleton sprite: made when the
    // sprite has frames.
    CSkeletonInstance* MakeSkeletonInstance();
};

// An instance's body lives in a physics world (runner/physics/, above), yet
// instances are deleted below it too (the instance list deletes every one
// at shut-down): start-up gives here how a deleted instance's body is
// freed, and checks that it did.
using InstanceBodyRelease = void (*)(CPhysicsObject* body);
void Instance_SetBodyRelease(InstanceBodyRelease release);
bool Instance_BodyReleaseGiven();
