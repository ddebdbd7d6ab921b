#pragma once
// One user's pose of a skeleton sprite: the skeleton, its animation state
// with the mixes, its bounding polygons and the attachments this user made
// from sprite frames. An instance's image index is the animation time in
// frames; posing turns it into time steps of the animation state, raises
// the animation events and the animation update event on the instance.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/skeleton/AnimationState.h"
#include "runner/skeleton/Atlas.h"
#include "runner/skeleton/SkeletonBounds.h"
#include "runner/skeleton/SkeletonPose.h"

class CInstance;
class CSkeletonSprite;
class CSprite;
struct CollisionRect;
struct CollisionPlacement;

class CSkeletonInstance {
public:
    explicit CSkeletonInstance(const CSkeletonSprite* sprite);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    void CopyFrom(const CSkeletonInstance& source);
    bool HasSkeleton() const { return skeleton_ != nullptr; }
    skel::Skeleton* Skeleton() { return skeleton_.get(); }
    const skel::SkeletonBounds& Bounds() const { return bounds_; }

    void Pose(float frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
              CSprite* sprite);
    void PoseAtTime(float time, float x, float y, float xscale, float yscale, float angle);
    // The bounds refreshed from the current pose.
    void UpdateBounds();

    // Animations and tracks; a null name means the data's first animation.
    void SetAnimation(const char* name);
    skel::TrackEntry* SetAnimationOnTrack(const char* name, int32_t track);
    void ClearTrack(int32_t track);
    void SetMix(const char* from, const char* to, float duration);
    std::string GetAnimationName(int32_t track) const;
    float GetAnimationFrameCount(const CSprite* sprite, int32_t track) const;
    float GetAnimationFrame(int32_t track) const;
    void SetAnimationFrame(int32_t track, float frame);
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrames(const char* name) const;

    // Skins and attachments.
    void SetSkin(const char* name);
    std::string GetSkinName() const;
    std::string GetAttachment(const char* slot) const;
    void SetAttachment(const char* slot, const char* name, bool ownOnly);
    bool FindAttachment(const char* slot, const char* name) const;
    bool CreateAttachment(const char* name, int32_t sprite, int32_t frame, float xOrigin, float yOrigin, float xscale,
                          float yscale, float rotation, uint32_t colour, float alpha);

    // Bones and slots through data-structure maps and lists.
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const char* bone, int32_t map) const;
    bool SetBoneState(const char* bone, int32_t map);
    float GetSlotAlpha(const char* slot) const;
    void SetSlotAlpha(const char* slot, float alpha);
    int64_t GetSlotColour(const char* slot) const;
    void SetSlotColour(const char* slot, uint32_t colour);
    void ListSlotData(int32_t list) const;

    // Bounds of the last pose and the collision tests (each poses first).
    bool GetBounds(CollisionRect* out, float frame, float x, float y, float xscale, float yscale, float angle);
    bool GetMinMax(float out[4]);
    int32_t GetBoundsCount();
    bool GetBoundsPolygon(int32_t index, std::string* name, std::vector<float>* points);
    bool CollisionPoint(float px, float py) const;
    bool CollisionLine(float x1, float y1, float x2, float y2) const;
    bool CollisionRectangle(float x1, float y1, float x2, float y2) const;
    bool CollisionEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    bool CollisionSkeleton(const CSkeletonInstance& other) const;
    bool CollisionSprite(int32_t sprite, const CollisionPlacement& placed) const;

    bool drawCollision = false;
    float lastFrame = 0;

private:
    void SetData(std::shared_ptr<const skel::SkeletonData> data);
    void PostEvents(const std::vector<skel::FiredEvent>& events) const;
    int32_t FindSlotIndex(const char* slot) const;
    const skel::Animation* FindAnimation(const char* name) const;
    // The animation of that name; null, with a warning, when there is none.
    const skel::Animation* NamedAnimation(const char* name) const;

    struct OwnAttachment {
        std::unique_ptr<skel::Atlas> atlas;
        std::unique_ptr<skel::Attachment> attachment;
    };

    // Held, not borrowed: the sprite may be deleted or replaced while this
    // instance still poses.
    std::shared_ptr<const skel::SkeletonData> data_;
    std::unique_ptr<skel::Skeleton> skeleton_;
    std::unique_ptr<skel::AnimationState> state_;
    skel::SkeletonBounds bounds_;
    const skel::Animation* current_ = nullptr;
    std::vector<OwnAttachment> own_;
    int32_t direction_ = 0;
    bool dirty_ = false;
    bool updating_ = false;  // inside the animation update event
    float baseScaleX_ = 1, baseScaleY_ = 1;
};

// The frame rate that turns animation seconds into frames: the game speed
// with the newer object model, else the room speed (30 without a room).
double SkeletonInstance_FrameRate();

// A skeleton shown by an instance belongs to that instance, in the object
// layer above: drawing a skeleton sprite for the instance being drawn
// poses the instance's own skeleton (made when first asked for) and counts
// frames by the instance's sprite, posing runs the instance's animation
// events, and the older object model times animations by the current
// room's speed. Start-up gives these four; it fails, named, while one is
// missing.
struct SkeletonInstanceLink {
    CSkeletonInstance* (*skeletonOf)(CInstance* instance);
    int32_t (*spriteOf)(const CInstance* instance);
    // The instance's Other event `number`, the instance its own other.
    void (*otherEvent)(CInstance* instance, int32_t number);
    // The current room's speed; 30 without a room.
    double (*roomSpeed)();
};
extern SkeletonInstanceLink Skeleton_InstanceLink;
