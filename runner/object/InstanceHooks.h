#pragma once
// What instances need of the subsystems that own objects, rooms, layers,
// the main loop, collisions, sprites, skeletons, paths and physics, as one
// table of calls. Each of those subsystems stores its own functions into
// `InstanceHooks` when it starts; until then every entry answers as an
// engine in which that subsystem is not present: no object is found, no
// room is current, no sprite, path or physics world exists, and the
// collision tree and the main loop's lists have nothing to record.
// Main thread only.

#include <cstdint>

class CInstance;
class CInstanceList;
class CObject;
class CPath;
class CPhysicsFixture;
class CPhysicsObject;
class CPhysicsWorld;
class CRoom;
class CSkeletonInstance;

// What an instance takes from its object when it is bound to it.
struct InstanceObjectSettings {
    int32_t sprite = -1;
    int32_t mask = -1;
    float depth = 0.0f;
    bool solid = false;
    bool visible = false;
    bool persistent = false;
    bool usesPhysics = false;
    // In a collision pair or kept in the collision tree (object flags 0x08
    // or 0x20): such an object's instances stay in the tree when not solid.
    bool keptInTree = false;
    const char* name = "<undefined>";
};

// An object's physics shape: 0 circle, 1 box, 2 polygon; points are pairs
// of (x, y) in pixels.
struct InstancePhysicsShape {
    int32_t kind = 0;
    int32_t pointCount = 0;
    const float* points = nullptr;
};

struct InstanceHookTable {
    // Objects and the object table.
    CObject* (*Object_Find)(int32_t objectIndex);
    void (*Object_Settings)(const CObject* object, InstanceObjectSettings* out);
    void (*Object_PhysicsShape)(const CObject* object, InstancePhysicsShape* out);
    void (*Object_AddInstance)(CObject* object, CInstance* instance);
    void (*Object_RemoveInstance)(CObject* object, CInstance* instance);

    // Main loop: takes a dying instance off the pending-activation,
    // depth-change and changed-object lists (and, while activations are
    // pending, off the current room's lists).
    void (*Instance_DestroyPending)(CInstance* instance);
    // Puts the instance once on the changed-object list.
    void (*ChangedObjectList_Add)(CInstance* instance);
    // Raises both active-list-changed flags.
    void (*ActiveLists_MarkChanged)();

    // Rooms and layers.
    CRoom* (*Room_Current)();
    CInstanceList* (*Room_ActiveList)(CRoom* room);
    CPhysicsWorld* (*Room_PhysicsWorld)(CRoom* room);
    void (*Layer_QueueDepthChange)(CInstance* instance);

    // Collisions: the tree is on; every instance is kept in the tree.
    bool (*Collision_TreeEnabled)();
    bool (*Collision_AllInTree)();
    void (*Collision_MarkDirty)(CInstance* instance);
    void (*Collision_RemoveInstance)(CInstance* instance);
    // Recomputes a dirty bounding box (and the instance's tree entry).
    void (*Instance_ComputeBoundingBox)(CInstance* instance);

    // Sprites: -1 frames for a sprite that does not exist.
    int32_t (*Sprite_FrameCount)(int32_t sprite);
    bool (*Sprite_IsSkeleton)(int32_t sprite);

    // Skeletons.
    CSkeletonInstance* (*Skeleton_Create)(int32_t sprite);
    CSkeletonInstance* (*Skeleton_Copy)(const CSkeletonInstance* source);
    void (*Skeleton_Free)(CSkeletonInstance* skeleton);
    int32_t (*Skeleton_FrameCount)(CSkeletonInstance* skeleton);  // track 0's animation frames
    float (*Skeleton_GetFrame)(CSkeletonInstance* skeleton);
    void (*Skeleton_SetFrame)(CSkeletonInstance* skeleton, float frame);

    // Paths: null for an unknown index; positions in [0, 1]; `outSpeed` is
    // the point speed in percent (100 normal).
    CPath* (*Path_Get)(int32_t index);
    float (*Path_GetLength)(CPath* path);
    void (*Path_GetPosition)(CPath* path, float position, float* outX, float* outY, float* outSpeed);

    // Physics.
    float (*PhysicsWorld_Scale)(CPhysicsWorld* world);  // metres per pixel
    void (*PhysicsWorld_DestroyBody)(CPhysicsWorld* world, CPhysicsObject* body);
    void (*PhysicsWorld_BindFixture)(CPhysicsWorld* world, CPhysicsFixture* fixture, CInstance* instance,
                                     float offsetX, float offsetY);
    void (*PhysicsObject_Free)(CPhysicsObject* body);
    CPhysicsFixture* (*PhysicsFixture_Create)();
    void (*PhysicsFixture_SetPolygonShape)(CPhysicsFixture* fixture);
    void (*PhysicsFixture_AddPoint)(CPhysicsFixture* fixture, float x, float y);
    void (*PhysicsFixture_SetCircleShape)(CPhysicsFixture* fixture, float radius);
    void (*PhysicsFixture_CopyMaterial)(CPhysicsFixture* fixture, const CObject* object);
    void (*PhysicsFixture_Delete)(CPhysicsFixture* fixture);

    // The script object runtime: gives a new instance its accessor
    // properties for the built-in instance variables (only when the
    // garbage-collected object runtime is on).
    void (*Instance_AddBuiltinAccessors)(CInstance* instance);
};

extern InstanceHookTable InstanceHooks;

// Puts every entry back to its "not present" answer (tests).
void InstanceHooks_Reset();

// The global creation serial: each new instance copies it into its
// dispatch serial; each event dispatch takes it as its own serial and
// raises it by one.
extern uint64_t InstanceDispatchCounter;
