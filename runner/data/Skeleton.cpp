// The skeleton calls of the sprite, instance, collision and texture-group
// code, answered by the skeleton sprite and skeleton instance classes.
#include "runner/data/Skeleton.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <strings.h>
#include <string>

#include "runner/core/Console.h"
#include "runner/data/SkeletonInstance.h"
#include "runner/data/SkeletonSprite.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"

namespace {

// How many skeleton sprites of the loaded game failed to load.
int32_t g_skeletonErrors = 0;
// Skeleton calls running, and the skeletons freed meanwhile.
int32_t g_callDepth = 0;
// Entries are deleted only when the outermost SkeletonCallScope ends.
std::vector<CSkeletonInstance*> g_setAside;

// Poses the skeleton for a collision test, without an instance.
void PoseFor(CSkeletonInstance* skeleton, const SkeletonPose& pose)
{
    // No instance or sprite is passed, so posing raises no update event here.
    skeleton->Pose(pose.frame, pose.x, pose.y, pose.xscale, pose.yscale, pose.angle, nullptr, nullptr);
    skeleton->UpdateBounds();
}

}  // namespace

// The loader's object is returned even when its record fails to load; Skeleton_IsValid reports
// whether it holds usable data, and each failure adds one to the error count.
CSkeletonSprite* Skeleton_Create(int32_t version, const uint8_t* data, uint32_t size, uint32_t jsonLength,
                                 uint32_t atlasLength, uint32_t word0, uint32_t word1, uint32_t word2)
{
    auto* skeleton = new CSkeletonSprite();
    std::string error;
    if (!skeleton->LoadRecord(version, data, size, jsonLength, atlasLength, word0, word1, word2, &error)) {
        // The loader's report names the sprite and keeps the error buffer's
        // chain of reports; the reason goes to the engine log before it.
        MainConsole->Output("Skeleton data not loaded: %s\n", error.c_str());
        ++g_skeletonErrors;
    }
    return skeleton;
}

bool Skeleton_IsValid(const CSkeletonSprite* skeleton) { return skeleton != nullptr && skeleton->IsValid(); }

bool Skeleton_IsFile(const char* path)
{
    const size_t n = path != nullptr ? std::strlen(path) : 0;
    // Needs at least five characters and compares the suffix case-insensitively, so "A.JSON"
    // matches and ".json" alone also matches.
    return n >= 5 && strcasecmp(path + n - 5, ".json") == 0;
}

bool Skeleton_LoadFile(CSprite* sprite, const char* path, int32_t xOrigin, int32_t yOrigin)
{
    // The folder keeps its separator; the name loses its extension.
    std::string whole = path;
    // Drops the last five characters, the length of ".json". For "art/hero.json" the folder
    // becomes "art/" and the name "hero"; a bare "hero.json" gives an empty folder.
    whole = whole.substr(0, whole.size() - 5);
    const size_t slash = whole.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : whole.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    // The unique_ptr deletes the skeleton if its files fail to load; `sprite` is left untouched in
    // that case.
    auto skeleton = std::make_unique<CSkeletonSprite>();
    std::string error;
    if (!skeleton->LoadFiles(name, folder, &error))
        return false;
    sprite->kind = SpriteKind_Skeleton;
    sprite->frameCount = SPRITE_SKELETON_FRAMES;
    sprite->xOrigin = xOrigin;
    sprite->yOrigin = yOrigin;
    // Ownership moves to the sprite only after every field is set.
    sprite->skeleton = skeleton.release();
    return true;
}

void Skeleton_Delete(CSkeletonSprite* skeleton) { delete skeleton; }

// Track 0's count, with no sprite-specific playback speed from the sprite argument beyond what the
// instance applies; 0 for no skeleton.
int32_t Skeleton_AnimationFrameCount(CSkeletonInstance* skeleton, CSprite* sprite)
{
    return skeleton != nullptr ? int32_t(skeleton->GetAnimationFrameCount(sprite, 0)) : 0;
}

void Skeleton_FindSlots(CSkeletonSprite* skeleton, CInstance* instance, float time, float x, float y, float xscale,
                        float yscale, float angle, float qx, float qy, int32_t list)
{
    // Each public call opens a scope before touching a skeleton, so skeletons freed by event
    // scripts during the call stay alive until it returns.
    SkeletonCallScope scope;
    if (skeleton != nullptr)
        skeleton->FindSlots(instance, nullptr, nullptr, time, x, y, xscale, yscale, angle, qx, qy, list);
}

void Skeleton_Draw(CSkeletonSprite* skeleton, float time, float x, float y, float xscale, float yscale, float angle,
                   uint32_t colour, float alpha)
{
    SkeletonCallScope scope;
    if (skeleton != nullptr)
        skeleton->Draw(time, x, y, xscale, yscale, angle, colour, alpha);
}

int32_t Skeleton_ErrorCount() { return g_skeletonErrors; }

bool Skeleton_GetBounds(CSkeletonInstance* skeleton, CInstance*, const SkeletonPose& pose, CollisionRect* out)
{
    SkeletonCallScope scope;
    return skeleton != nullptr &&
           skeleton->GetBounds(out, pose.frame, pose.x, pose.y, pose.xscale, pose.yscale, pose.angle);
}

bool Skeleton_CollisionShape(CSkeletonInstance* skeleton, const SkeletonPose& pose, CollisionShapeKind kind,
                             const float c[4])
{
    // The scope is opened before posing, because posing is what can run scripts that free this
    // skeleton.
    SkeletonCallScope scope;
    if (skeleton == nullptr)
        return false;
    PoseFor(skeleton, pose);
    switch (kind) {
    case COLLISION_SHAPE_POINT:
        return skeleton->CollisionPoint(c[0], c[1]);
    case COLLISION_SHAPE_RECTANGLE:
        return skeleton->CollisionRectangle(c[0], c[1], c[2], c[3]);
    case COLLISION_SHAPE_ELLIPSE:
        // Ellipse bounds are rounded to whole pixels with lround, so 2.5 becomes 3 and 2.4 becomes
        // 2.
        return skeleton->CollisionEllipse(int32_t(std::lround(c[0])), int32_t(std::lround(c[1])),
                                          int32_t(std::lround(c[2])), int32_t(std::lround(c[3])));
    case COLLISION_SHAPE_LINE:
        return skeleton->CollisionLine(c[0], c[1], c[2], c[3]);
    }
    return false;
}

bool Skeleton_CollisionSkeleton(CSkeletonInstance* skeleton, const SkeletonPose& pose, CSkeletonInstance* other,
                                const SkeletonPose& otherPose)
{
    SkeletonCallScope scope;
    if (skeleton == nullptr || other == nullptr)
        return false;
    // Both skeletons are posed before the test, since the test reads each one's current bounds.
    PoseFor(skeleton, pose);
    PoseFor(other, otherPose);
    return skeleton->CollisionSkeleton(*other);
}

bool Skeleton_CollisionSprite(CSkeletonInstance* skeleton, const SkeletonPose& pose, int32_t sprite,
                              const CollisionPlacement& placed)
{
    SkeletonCallScope scope;
    if (skeleton == nullptr)
        return false;
    PoseFor(skeleton, pose);
    return skeleton->CollisionSprite(sprite, placed);
}

// Does nothing for a missing sprite or one that is not a loaded skeleton sprite; otherwise appends
// one texture per atlas page, in page order.
void Skeleton_GetTextures(int32_t sprite, std::vector<int32_t>* out)
{
    CSprite* s = Sprite_Get(sprite);
    if (s == nullptr || s->kind != SpriteKind_Skeleton || s->skeleton == nullptr)
        return;
    for (int32_t p = 0; p < s->skeleton->GetPageCount(); ++p)
        out->push_back(s->skeleton->GetPageTexture(p));
}

CSkeletonInstance* SkeletonInstance_Create(int32_t sprite)
{
    CSprite* s = Sprite_Get(sprite);
    // Invalid skeleton data gives no instance skeleton, so instances of a failed sprite carry
    // none.
    if (s == nullptr || s->kind != SpriteKind_Skeleton || !Skeleton_IsValid(s->skeleton))
        return nullptr;
    return new CSkeletonInstance(s->skeleton);
}

CSkeletonInstance* SkeletonInstance_Copy(const CSkeletonInstance* source)
{
    if (source == nullptr)
        return nullptr;
    // Starts empty and takes its data, tracks, skin, attachments and pose from the source.
    auto* copy = new CSkeletonInstance(nullptr);
    copy->CopyFrom(*source);
    return copy;
}

void SkeletonInstance_Free(CSkeletonInstance* skeleton)
{
    // Inside any scope the pointer is queued rather than deleted, since the freed skeleton may
    // still be on the call stack. Outside a scope it is deleted at once; null is a no-op.
    if (skeleton != nullptr && g_callDepth > 0)
        g_setAside.push_back(skeleton);
    else
        delete skeleton;
}

SkeletonCallScope::SkeletonCallScope() { ++g_callDepth; }

SkeletonCallScope::~SkeletonCallScope()
{
    // Only the outermost scope, the one bringing the depth back to 0, frees the queued skeletons.
    if (--g_callDepth > 0)
        return;
    std::vector<CSkeletonInstance*> freed;
    // Swapping first leaves g_setAside empty before any delete runs, so the loop walks a list that
    // nothing else refers to.
    freed.swap(g_setAside);
    for (CSkeletonInstance* skeleton : freed)
        delete skeleton;
}

// Both frame helpers work on track 0 and treat a missing skeleton as frame 0 or as nothing to set.
float SkeletonInstance_GetAnimationFrame(CSkeletonInstance* skeleton)
{
    return skeleton != nullptr ? skeleton->GetAnimationFrame(0) : 0.0f;
}

void SkeletonInstance_SetAnimationFrame(CSkeletonInstance* skeleton, float frame)
{
    if (skeleton != nullptr)
        skeleton->SetAnimationFrame(0, frame);
}
