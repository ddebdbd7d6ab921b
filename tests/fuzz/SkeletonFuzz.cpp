// libFuzzer target: the skeleton description and atlas readers over
// arbitrary text, as a skeleton sprite record hands them in (atlas text, a
// zero byte, then the description). Whatever reads must then pose, animate
// over every animation (draw orders and deformed vertices included), raise
// events and give bounds and world vertices and clip their attachments
// without reading outside what the reader checked.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/skeleton/Animation.h"
#include "runner/skeleton/AnimationState.h"
#include "runner/skeleton/Atlas.h"
#include "runner/skeleton/SkeletonBounds.h"
#include "runner/skeleton/SkeletonClipping.h"
#include "runner/skeleton/SkeletonData.h"
#include "runner/skeleton/SkeletonJson.h"
#include "runner/skeleton/SkeletonPose.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    // The input is atlas text up to the first zero byte, then the description; with no zero byte
    // the atlas is empty and the whole input is the description. For "A\0{}" (size 4) the zero
    // sits at 1, so atlasLength is 1, jsonAt is 2 and the description is "{}".
    const void* zero = std::memchr(data, 0, size);
    const size_t atlasLength = zero != nullptr ? size_t(static_cast<const uint8_t*>(zero) - data) : 0;
    const size_t jsonAt = zero != nullptr ? atlasLength + 1 : 0;
    std::string error;
    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::Parse(text, atlasLength, &error);
    std::unique_ptr<skel::SkeletonData> skeletonData =
        skel::ReadSkeletonJson(text + jsonAt, size - jsonAt, atlas.get(), &error);
    // Only a description that reads gives anything to pose; a refused one ends the run here.
    if (skeletonData == nullptr)
        return 0;
    skel::Skeleton skeleton(skeletonData.get());
    skel::AnimationState state;
    skel::SkeletonBounds bounds;
    std::vector<skel::FiredEvent> events;
    std::vector<float> world;
    // At most 16 animations are played. Each is mixed from animation 0 and put on track a % 3, so
    // tracks 0, 1 and 2 all get used.
    for (size_t a = 0; a < skeletonData->animations.size() && a < 16; ++a) {
        state.SetMix(skeletonData->animations[0].get(), skeletonData->animations[a].get(), 0.25f);
        state.SetAnimation(int32_t(a % 3), skeletonData->animations[a].get(), true);
        // Four looping steps of 0.2 s cover 0.8 s of each animation.
        for (int step = 0; step < 4; ++step) {
            state.Update(0.2f);
            state.Apply(&skeleton, &events);
            skeleton.UpdateWorldTransform();
            bounds.Update(skeleton);
            bounds.ContainsPoint(1, 1);
            bounds.IntersectsSegment(-5, -5, 5, 5);
            for (const int32_t index : skeleton.DrawOrder()) {
                // at() turns a draw-order index outside the slots into an exception, which ends
                // the run as a finding.
                const skel::Slot& slot = skeleton.Slots().at(size_t(index));
                if (slot.attachment != nullptr)
                    skeleton.ComputeWorldVertices(slot, *slot.attachment, &world);
            }
        }
    }
    // Every slot's attachment is measured once more in the pose the last animation left.
    for (const skel::Slot& slot : skeleton.Slots())
        if (slot.attachment != nullptr)
            skeleton.ComputeWorldVertices(slot, *slot.attachment, &world);
    for (const auto& skin : skeletonData->skins) {
        // The setup pose is applied after the skin is set so that the slots take that skin's
        // attachments.
        skeleton.SetSkin(skin.get());
        skeleton.SetSlotsToSetupPose();
        for (const auto& [key, attachment] : skin->attachments) {
            skeleton.ComputeWorldVertices(skeleton.Slots()[size_t(key.first)], *attachment, &world);
            // Two triangles over a region's four corners.
            static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
            // A triangle clip polygon: (-5,-5), (5,-5), (0,5).
            static const std::vector<float> kClip = {-5, -5, 5, -5, 0, 5};
            std::vector<float> xy, uv;
            // A region is clipped with its own UVs and the fixed quad, and a mesh with its own UVs
            // and triangle list; other kinds are measured but not clipped.
            if (attachment->kind == skel::AttachmentKind::Region)
                skel::Clip_Triangles(kClip, world.data(), attachment->uvs, kQuad, 6, &xy, &uv);
            else if (attachment->kind == skel::AttachmentKind::Mesh)
                skel::Clip_Triangles(kClip, world.data(), attachment->meshUVs.data(), attachment->triangles.data(),
                                     uint32_t(attachment->triangles.size()), &xy, &uv);
        }
    }
    return 0;
}
