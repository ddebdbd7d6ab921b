// Skeletal sprites as they are until the skeleton runtime is built: no
// record makes a skeleton, so each one is reported as a skeleton that does
// not load, and nothing animates, hits or draws.
#include "runner/data/Skeleton.h"

// Answers for skeletons, whose runtime comes later: none can be made.
CSkeletonSprite* Skeleton_Create(int32_t, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)
{
    return nullptr;
}

// Answers for skeletons, whose runtime comes later: no skeleton is valid.
bool Skeleton_IsValid(const CSkeletonSprite*) { return false; }

// Answers for skeletons, whose runtime comes later: none was made to delete.
void Skeleton_Delete(CSkeletonSprite*) {}

// Answers for skeletons, whose runtime comes later: no animation frames.
int32_t Skeleton_AnimationFrameCount(CSkeletonInstance*, CSprite*) { return 0; }

// Answers for skeletons, whose runtime comes later: no slot is hit.
void Skeleton_FindSlots(CSkeletonSprite*, CInstance*, float, float, float, float, float, float, float, float, int32_t)
{
}

// Answers for skeletons, whose runtime comes later: nothing to draw.
void Skeleton_Draw(CSkeletonSprite*, float, float, float, float, float, float, uint32_t, float) {}

// Answers for skeletons, whose runtime comes later: none failed to load.
int32_t Skeleton_ErrorCount() { return 0; }
// Answers for skeletons, whose runtime comes later: no bounding polygon.
bool Skeleton_GetBounds(CSkeletonInstance*, CInstance*, const SkeletonPose&, CollisionRect*) { return false; }

// Answers for skeletons, whose runtime comes later: no polygon meets the shape.
bool Skeleton_CollisionShape(CSkeletonInstance*, const SkeletonPose&, CollisionShapeKind, const float[4])
{
    return false;
}

// Answers for skeletons, whose runtime comes later: no polygons to meet.
bool Skeleton_CollisionSkeleton(CSkeletonInstance*, const SkeletonPose&, CSkeletonInstance*, const SkeletonPose&)
{
    return false;
}

// Answers for skeletons, whose runtime comes later: no polygons to meet.
bool Skeleton_CollisionSprite(CSkeletonInstance*, const SkeletonPose&, int32_t, const CollisionPlacement&)
{
    return false;
}

// Answers for skeletons, whose runtime comes later: no skeleton, so no atlas textures.
void Skeleton_GetTextures(int32_t, std::vector<int32_t>*) {}

// Answers for skeletons, whose runtime comes later: no instance gets one.
CSkeletonInstance* SkeletonInstance_Create(int32_t) { return nullptr; }

// Answers for skeletons, whose runtime comes later: there is none to copy.
CSkeletonInstance* SkeletonInstance_Copy(const CSkeletonInstance*) { return nullptr; }

// Answers for skeletons, whose runtime comes later: none was made to free.
void SkeletonInstance_Free(CSkeletonInstance*) {}

// Answers for skeletons, whose runtime comes later: frame 0.
float SkeletonInstance_GetAnimationFrame(CSkeletonInstance*) { return 0.0f; }

// Answers for skeletons, whose runtime comes later: there is no frame to set.
void SkeletonInstance_SetAnimationFrame(CSkeletonInstance*, float) {}
