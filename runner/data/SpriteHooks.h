#pragma once
// What sprites need of the vector-sprite and skeleton layers, as one table
// of calls. Each layer stores its functions into `SpriteHooks` when it
// starts; until then every entry is null and sprites behave as an engine
// without that layer: a vector record keeps its page entries but builds no
// vector data, and a skeleton record makes no skeleton (reported as a
// skeleton that does not load).

#include <cstdint>

class CInstance;
class CSkeletonInstance;
class CSkeletonSprite;
class CSprite;

struct SpriteHookTable {
    // Builds the vector data of a kind-1 record from `size` bytes at
    // `data` with the record's origin; stores it in the sprite's
    // `vectorData`. False when the data is damaged.
    bool (*LoadVectorData)(CSprite* sprite, const uint8_t* data, uint32_t size, int32_t xOrigin, int32_t yOrigin);
    void (*FreeVectorData)(CSprite* sprite);
    // The frame's bounds from the vector timeline; false without data.
    bool (*VectorFrameBounds)(const CSprite* sprite, int32_t frame, float bounds[4]);
    // The bounds of the whole vector timeline; false without data.
    bool (*VectorBounds)(const CSprite* sprite, float bounds[4]);

    // Makes a skeleton from a kind-2 record body of `size` bytes: for
    // version 0 and 1 the words are page image size, width and height; for
    // version 2 the first is the page count. Null when none can be made.
    CSkeletonSprite* (*CreateSkeleton)(int32_t version, const uint8_t* data, uint32_t size, uint32_t jsonLength,
                                      uint32_t atlasLength, uint32_t word0, uint32_t word1, uint32_t word2);
    bool (*SkeletonIsValid)(const CSkeletonSprite* skeleton);
    void (*DeleteSkeleton)(CSkeletonSprite* skeleton);
    // Frames of track 0's animation of an instance's skeleton for a sprite.
    int32_t (*AnimationFrameCount)(CSkeletonInstance* skeleton, CSprite* sprite);
    // Adds the slots hit at (qx, qy) to the list.
    void (*FindSlots)(CSkeletonSprite* skeleton, CInstance* instance, float time, float x, float y, float xscale,
                      float yscale, float angle, float qx, float qy, int32_t list);
};

extern SpriteHookTable SpriteHooks;

// Every entry back to null (tests).
void SpriteHooks_Reset();

// The last skeleton error text, 1,024 bytes with its terminator; empty at
// start. Each failed skeleton sprite's report repeats the text before it.
inline constexpr uint32_t SKELETON_ERROR_SIZE = 1024;
extern char Skeleton_ErrorBuffer[SKELETON_ERROR_SIZE];
