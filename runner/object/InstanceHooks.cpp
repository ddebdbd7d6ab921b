/*
 * Supplies the default answers for every hook, the global table that starts with them, and the
 * dispatch counter. Each default ignores its arguments and gives the neutral result for an absent
 * subsystem: null objects, rooms, paths and skeletons, false, empty output structs, or a scale of
 * 1. `kNotPresent` is constant-initialised, so `InstanceHooks` already holds it before any
 * subsystem starts. `InstanceHooks_Reset` copies it back over whatever the subsystems stored, so
 * each subsystem must store its functions again after a reset.
 */
#include "runner/object/InstanceHooks.h"

namespace {

CObject* NoObject(int32_t) { return nullptr; }
// Overwrites the whole output with its defaults: no sprite or mask (-1), not visible, and the name
// "<undefined>".
void NoSettings(const CObject*, InstanceObjectSettings* out) { *out = InstanceObjectSettings{}; }
void NoShape(const CObject*, InstancePhysicsShape* out) { *out = InstancePhysicsShape{}; }
void NoObjectLink(CObject*, CInstance*) {}
void NoInstanceCall(CInstance*) {}
void NoCall() {}
CRoom* NoRoom() { return nullptr; }
CInstanceList* NoList(CRoom*) { return nullptr; }
CPhysicsWorld* NoWorld(CRoom*) { return nullptr; }
bool No() { return false; }
// -1 marks a sprite that does not exist, while a missing skeleton below answers 0 frames.
int32_t NoFrames(int32_t) { return -1; }
bool NotSkeleton(int32_t) { return false; }
CSkeletonInstance* NoSkeleton(int32_t) { return nullptr; }
CSkeletonInstance* NoSkeletonCopy(const CSkeletonInstance*) { return nullptr; }
void NoSkeletonFree(CSkeletonInstance*) {}
int32_t NoSkeletonFrames(CSkeletonInstance*) { return 0; }
float NoSkeletonFrame(CSkeletonInstance*) { return 0.0f; }
void NoSkeletonSetFrame(CSkeletonInstance*, float) {}
CPath* NoPath(int32_t) { return nullptr; }
float NoLength(CPath*) { return 0.0f; }
// Every output is written: the path's origin, and a point speed of 100, which is the normal
// percentage.
void NoPosition(CPath*, float, float* outX, float* outY, float* outSpeed)
{
    *outX = 0.0f;
    *outY = 0.0f;
    *outSpeed = 100.0f;
}
// A scale of 1 leaves pixel values unchanged.
float NoScale(CPhysicsWorld*) { return 1.0f; }
void NoDestroyBody(CPhysicsWorld*, CPhysicsObject*) {}
void NoBind(CPhysicsWorld*, CPhysicsFixture*, CInstance*, float, float) {}
void NoBodyFree(CPhysicsObject*) {}
CPhysicsFixture* NoFixture() { return nullptr; }
void NoFixtureCall(CPhysicsFixture*) {}
void NoFixturePoint(CPhysicsFixture*, float, float) {}
void NoFixtureCircle(CPhysicsFixture*, float) {}
void NoFixtureMaterial(CPhysicsFixture*, const CObject*) {}

// Every member is named here. A member left out would be value-initialised to null and would crash
// when called.
constexpr InstanceHookTable kNotPresent = {
    .Object_Find = NoObject,
    .Object_Settings = NoSettings,
    .Object_PhysicsShape = NoShape,
    .Object_AddInstance = NoObjectLink,
    .Object_RemoveInstance = NoObjectLink,
    .Instance_DestroyPending = NoInstanceCall,
    .ChangedObjectList_Add = NoInstanceCall,
    .ActiveLists_MarkChanged = NoCall,
    .Room_Current = NoRoom,
    .Room_ActiveList = NoList,
    .Room_PhysicsWorld = NoWorld,
    .Layer_QueueDepthChange = NoInstanceCall,
    .Collision_TreeEnabled = No,
    .Collision_AllInTree = No,
    .Collision_MarkDirty = NoInstanceCall,
    .Collision_RemoveInstance = NoInstanceCall,
    .Instance_ComputeBoundingBox = NoInstanceCall,
    .Sprite_FrameCount = NoFrames,
    .Sprite_IsSkeleton = NotSkeleton,
    .Skeleton_Create = NoSkeleton,
    .Skeleton_Copy = NoSkeletonCopy,
    .Skeleton_Free = NoSkeletonFree,
    .Skeleton_FrameCount = NoSkeletonFrames,
    .Skeleton_GetFrame = NoSkeletonFrame,
    .Skeleton_SetFrame = NoSkeletonSetFrame,
    .Path_Get = NoPath,
    .Path_GetLength = NoLength,
    .Path_GetPosition = NoPosition,
    .PhysicsWorld_Scale = NoScale,
    .PhysicsWorld_DestroyBody = NoDestroyBody,
    .PhysicsWorld_BindFixture = NoBind,
    .PhysicsObject_Free = NoBodyFree,
    .PhysicsFixture_Create = NoFixture,
    .PhysicsFixture_SetPolygonShape = NoFixtureCall,
    .PhysicsFixture_AddPoint = NoFixturePoint,
    .PhysicsFixture_SetCircleShape = NoFixtureCircle,
    .PhysicsFixture_CopyMaterial = NoFixtureMaterial,
    .PhysicsFixture_Delete = NoFixtureCall,
    .Instance_AddBuiltinAccessors = NoInstanceCall,
};

}  // namespace

InstanceHookTable InstanceHooks = kNotPresent;
// Starts at 0, and `InstanceHooks_Reset` leaves it untouched.
uint64_t InstanceDispatchCounter = 0;

void InstanceHooks_Reset() { InstanceHooks = kNotPresent; }
