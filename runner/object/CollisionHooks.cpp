/*
 * Gives CollisionHooks its starting table, in which every entry answers as if no sprite, skeleton
 * or list existed, and lets CollisionHooks_Reset put that table back. The stubs only match the
 * hook signatures: each returns false or does nothing.
 */
#include "runner/object/CollisionHooks.h"

namespace {

bool NoSprite(int32_t, CollisionSpriteInfo*) { return false; }
bool NoPrecise(int32_t, const CollisionPlacement&, int32_t, const CollisionPlacement&) { return false; }
bool NoShape(int32_t, const CollisionPlacement&, CollisionShapeKind, const int32_t[4]) { return false; }
bool NoBounds(CSkeletonInstance*, CInstance*, const SkeletonPose&, CollisionRect*) { return false; }
bool NoSkeletonShape(CSkeletonInstance*, const SkeletonPose&, CollisionShapeKind, const float[4]) { return false; }
bool NoSkeletonPair(CSkeletonInstance*, const SkeletonPose&, CSkeletonInstance*, const SkeletonPose&)
{
    return false;
}
bool NoSkeletonSprite(CSkeletonInstance*, const SkeletonPose&, int32_t, const CollisionPlacement&) { return false; }
void NoList(int32_t, CInstance*) {}

// A constexpr table, so CollisionHooks holds these answers from the start, before the sprite table
// stores its own.
constexpr CollisionHookTable kNotPresent = {
    .Sprite_GetInfo = NoSprite,
    .Sprite_PreciseCollision = NoPrecise,
    .Sprite_CollisionShape = NoShape,
    .Skeleton_GetBounds = NoBounds,
    .Skeleton_CollisionShape = NoSkeletonShape,
    .Skeleton_CollisionSkeleton = NoSkeletonPair,
    .Skeleton_CollisionSprite = NoSkeletonSprite,
    .DsList_AddInstance = NoList,
};

}  // namespace

CollisionHookTable CollisionHooks = kNotPresent;

// Drops whatever the sprite table stored; the next calls answer as an engine without sprites.
void CollisionHooks_Reset() { CollisionHooks = kNotPresent; }
