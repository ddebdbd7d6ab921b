#pragma once
// Skeletal sprites: the skeleton a kind-2 sprite record builds, its
// animation on an instance, its slots under a point, and its drawing.
// Main thread only.

#include <cstdint>
#include <vector>

#include "runner/data/CollisionPlacement.h"

class CInstance;
class CSkeletonInstance;
class CSkeletonSprite;
class CSprite;

// The last skeleton error text, 1,024 bytes with its terminator; empty at
// start. Each failed skeleton sprite's report repeats the text before it.
inline constexpr uint32_t SKELETON_ERROR_SIZE = 1024;
extern char Skeleton_ErrorBuffer[SKELETON_ERROR_SIZE];

// Makes a skeleton from a kind-2 record body of `size` bytes: for version
// 0 and 1 the words are page image size, width and height; for version 2
// the first is the page count. Null when none can be made.
CSkeletonSprite* Skeleton_Create(int32_t version, const uint8_t* data, uint32_t size, uint32_t jsonLength,
                                 uint32_t atlasLength, uint32_t word0, uint32_t word1, uint32_t word2);
bool Skeleton_IsValid(const CSkeletonSprite* skeleton);
// A skeleton description file (".json") added as a sprite: its atlas and
// page images beside it. Makes `sprite` a skeleton sprite; false when the
// files do not read.
bool Skeleton_IsFile(const char* path);
bool Skeleton_LoadFile(CSprite* sprite, const char* path, int32_t xOrigin, int32_t yOrigin);
void Skeleton_Delete(CSkeletonSprite* skeleton);
// Frames of track 0's animation of an instance's skeleton for a sprite.
int32_t Skeleton_AnimationFrameCount(CSkeletonInstance* skeleton, CSprite* sprite);
// Adds the slots hit at (qx, qy) to the list.
void Skeleton_FindSlots(CSkeletonSprite* skeleton, CInstance* instance, float time, float x, float y, float xscale,
                        float yscale, float angle, float qx, float qy, int32_t list);
void Skeleton_Draw(CSkeletonSprite* skeleton, float time, float x, float y, float xscale, float yscale, float angle,
                   uint32_t colour, float alpha);
// How many skeleton animations failed to load with the game; their last
// message is in `Skeleton_ErrorBuffer`.
int32_t Skeleton_ErrorCount();

// Collisions. The bounds of the posed skeleton (false when it has no
// bounding polygon; the instance is the current skeleton instance for the
// call); the posed polygons against a shape (unrounded: point c[0], c[1];
// rectangle, ellipse rectangle or line c[0..3]); skeleton against skeleton
// and against a placed sprite mask.
bool Skeleton_GetBounds(CSkeletonInstance* skeleton, CInstance* instance, const SkeletonPose& pose,
                        CollisionRect* out);
bool Skeleton_CollisionShape(CSkeletonInstance* skeleton, const SkeletonPose& pose, CollisionShapeKind kind,
                             const float c[4]);
bool Skeleton_CollisionSkeleton(CSkeletonInstance* skeleton, const SkeletonPose& pose, CSkeletonInstance* other,
                                const SkeletonPose& otherPose);
bool Skeleton_CollisionSprite(CSkeletonInstance* skeleton, const SkeletonPose& pose, int32_t sprite,
                              const CollisionPlacement& placed);

// Appends the atlas-page texture ids of skeleton sprite `sprite` (the
// texture groups list them after their own pages).
void Skeleton_GetTextures(int32_t sprite, std::vector<int32_t>* out);
// The skeleton of an instance whose sprite is a skeleton sprite: made when
// the instance takes such a sprite, copied with the instance and freed with
// it. Its frame is the animation frame of track 0. Null when none can be
// made.
CSkeletonInstance* SkeletonInstance_Create(int32_t sprite);
// Posing raises events whose scripts may change the instance's sprite and
// so free the skeleton being posed; while any skeleton call is running
// (a scope is alive), a freed skeleton is only set aside, and deleted when
// the outermost scope ends.
struct SkeletonCallScope {
    SkeletonCallScope();
    ~SkeletonCallScope();
    SkeletonCallScope(const SkeletonCallScope&) = delete;
    SkeletonCallScope& operator=(const SkeletonCallScope&) = delete;
};
CSkeletonInstance* SkeletonInstance_Copy(const CSkeletonInstance* source);
void SkeletonInstance_Free(CSkeletonInstance* skeleton);
float SkeletonInstance_GetAnimationFrame(CSkeletonInstance* skeleton);
void SkeletonInstance_SetAnimationFrame(CSkeletonInstance* skeleton, float frame);
