/*
 * Derives the drawable corners and page texture coordinates of attachments from their placement
 * and atlas region, and looks up setup items by name. UpdateRegion and UpdateMeshUVs read
 * `region`, so they run after it is set. The Find functions scan in order and return the first
 * match, or -1 or null when nothing matches.
 */
#include "runner/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "runner/skeleton/Atlas.h"

namespace skel {

void Attachment::UpdateRegion()
{
    // Corners in bone space: the region's box around its placement, scaled,
    // turned and moved, in the order bottom-left, top-left, top-right,
    // bottom-right (y up).
    const float halfW = width / 2.0f, halfH = height / 2.0f;
    const float localX = -halfW * scaleX, localY = -halfH * scaleY;
    const float localX2 = halfW * scaleX, localY2 = halfH * scaleY;
    // Converts degrees to radians.
    const float radians = rotation * 3.14159265358979323846f / 180.0f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    const float corners[8] = {localX, localY, localX, localY2, localX2, localY2, localX2, localY};
    for (int i = 0; i < 4; ++i) {
        const float cx = corners[2 * i], cy = corners[2 * i + 1];
        // For example, width 10, height 4, scale 1, rotation 90 and x, y 0 turn the bottom-left
        // corner (-5, -2) into (2, -5).
        offset[2 * i] = cx * cosine - cy * sine + x;
        offset[2 * i + 1] = cx * sine + cy * cosine + y;
    }
    // Without a region the corners are still computed, but uvs stay as they were.
    if (region == nullptr)
        return;
    const AtlasRegion& r = *region;
    // For a region packed turned, each corner takes the page coordinates that the plain list gives
    // the corner before it. Bottom-left gets plain bottom-right, top-left gets plain bottom-left,
    // and so on, which undoes the 90-degree turn.
    if (r.rotated) {
        const float rotatedUVs[8] = {r.u2, r.v2, r.u, r.v2, r.u, r.v, r.u2, r.v};
        std::copy(rotatedUVs, rotatedUVs + 8, uvs);
    } else {
        // In the plain list the left edge sits at u and the top at v, so bottom-left takes (u,
        // v2).
        const float plainUVs[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
        std::copy(plainUVs, plainUVs + 8, uvs);
    }
}

void Attachment::UpdateMeshUVs()
{
    // meshUVs is sized like regionUVs and zeroed first, so a mesh without a region still has one
    // number per input number.
    meshUVs.assign(regionUVs.size(), 0.0f);
    if (region == nullptr)
        return;
    const AtlasRegion& r = *region;
    const float width = r.u2 - r.u, height = r.v2 - r.v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        // When the region is rotated, page u follows the mesh's v and page v runs against the
        // mesh's u. For example, with u 0.5..0.75 and v 0..0.5, the mesh point (1, 0) lands at
        // (0.5, 0) when rotated and at (0.75, 0) when plain.
        if (r.rotated) {
            meshUVs[i] = r.u + regionUVs[i + 1] * width;
            meshUVs[i + 1] = r.v + (1.0f - regionUVs[i]) * height;
        } else {
            meshUVs[i] = r.u + regionUVs[i] * width;
            meshUVs[i + 1] = r.v + regionUVs[i + 1] * height;
        }
    }
}

const Attachment* Skin::Find(int32_t slot, const std::string& name) const
{
    // The key pairs the slot index with the attachment name, so the same name can appear under
    // different slots.
    auto it = attachments.find({slot, name});
    return it != attachments.end() ? it->second.get() : nullptr;
}

int32_t SkeletonData::FindBone(const std::string& name) const
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name)
            return int32_t(i);
    return -1;
}

int32_t SkeletonData::FindSlot(const std::string& name) const
{
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name)
            return int32_t(i);
    return -1;
}

int32_t SkeletonData::FindEvent(const std::string& name) const
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == name)
            return int32_t(i);
    return -1;
}

const Skin* SkeletonData::FindSkin(const std::string& name) const
{
    for (const auto& skin : skins)
        if (skin->name == name)
            return skin.get();
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(const std::string& name) const
{
    for (const auto& animation : animations)
        if (animation->name == name)
            return animation.get();
    return nullptr;
}

}  // namespace skel
