#pragma once
// One pose of a skeleton's setup data: the local and world transforms of
// its bones and what each slot shows in which colour. World coordinates
// are the room's (y down): the skeleton's position is added and its
// vertical axis turned over, so bone data written y-up draws upright.

#include <cstdint>
#include <vector>

#include "runner/skeleton/SkeletonData.h"

namespace skel {

struct Bone {
    const BoneData* data = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;  // relative to the skeleton's position
};

struct Slot {
    const SlotData* data = nullptr;
    float colour[4] = {1, 1, 1, 1};
    const Attachment* attachment = nullptr;
    // The vertex numbers a deform timeline gave `deformed` (see
    // Key::vertices); used only while the slot shows that attachment.
    std::vector<float> deform;
    const Attachment* deformed = nullptr;
};

class Skeleton {
public:
    explicit Skeleton(const SkeletonData* data);

    const SkeletonData* Data() const { return data_; }
    std::vector<Bone>& Bones() { return bones_; }
    const std::vector<Bone>& Bones() const { return bones_; }
    std::vector<Slot>& Slots() { return slots_; }
    const std::vector<Slot>& Slots() const { return slots_; }

    void SetBonesToSetupPose();
    // The setup draw order, and no slot keeps a deform: like the bones,
    // these are made again by every apply of the animations.
    void SetOrderAndDeformsToSetupPose();
    // Every slot's setup colour and the setup attachment from the skin,
    // with the setup draw order and no deforms.
    void SetSlotsToSetupPose();
    // The slot indexes in the order they are drawn, each once.
    std::vector<int32_t>& DrawOrder() { return drawOrder_; }
    const std::vector<int32_t>& DrawOrder() const { return drawOrder_; }
    // The skin that attachment names are looked up in first (the default
    // skin after it); null for none.
    void SetSkin(const Skin* skin) { skin_ = skin; }
    const Skin* GetSkin() const { return skin_; }
    // The attachment of that name for the slot: current skin, then default.
    const Attachment* FindAttachment(int32_t slot, const std::string& name) const;

    void UpdateWorldTransform();

    // The attachment's vertices in the room for the slot's bone (or the
    // weighted bones): 2 floats per vertex into `out` (regions: 4 corners).
    void ComputeWorldVertices(const Slot& slot, const Attachment& attachment, std::vector<float>* out) const;

    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;  // signs of the whole skeleton's mirroring

private:
    const SkeletonData* data_;
    const Skin* skin_ = nullptr;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int32_t> drawOrder_;
};

}  // namespace skel
