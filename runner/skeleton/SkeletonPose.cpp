/*
 * Builds a live pose over shared setup data and turns it into room-space vertices. The constructor
 * links each bone and slot to its setup entry by index, then resets both to the setup pose.
 * UpdateWorldTransform composes each bone's local transform with its parent's world matrix, and
 * ComputeWorldVertices places attachment vertices with those matrices, so it must run after bones
 * change and before vertices are read.
 */
#include "runner/skeleton/SkeletonPose.h"

#include <cmath>

namespace skel {

namespace {

constexpr float kDegrees = 3.14159265358979323846f / 180.0f;

}  // namespace

// Bones and slots keep pointers into data's vectors, so data must outlive this skeleton and those
// vectors must not be resized.
Skeleton::Skeleton(const SkeletonData* data) : data_(data)
{
    bones_.resize(data->bones.size());
    for (size_t i = 0; i < bones_.size(); ++i)
        bones_[i].data = &data->bones[i];
    slots_.resize(data->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i)
        slots_[i].data = &data->slots[i];
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose()
{
    for (Bone& bone : bones_) {
        const BoneData& d = *bone.data;
        bone.x = d.x;
        bone.y = d.y;
        bone.rotation = d.rotation;
        bone.scaleX = d.scaleX;
        bone.scaleY = d.scaleY;
        bone.shearX = d.shearX;
        bone.shearY = d.shearY;
    }
}

void Skeleton::SetOrderAndDeformsToSetupPose()
{
    for (Slot& slot : slots_) {
        slot.deform.clear();
        slot.deformed = nullptr;
    }
    // The order resets to identity: three slots give 0, 1, 2.
    drawOrder_.resize(slots_.size());
    for (size_t i = 0; i < drawOrder_.size(); ++i)
        drawOrder_[i] = int32_t(i);
}

void Skeleton::SetSlotsToSetupPose()
{
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        for (int c = 0; c < 4; ++c)
            slot.colour[c] = slot.data->colour[c];
        // An empty setup name means no attachment; a name found in neither skin also leaves null.
        slot.attachment =
            slot.data->attachment.empty() ? nullptr : FindAttachment(int32_t(i), slot.data->attachment);
    }
    SetOrderAndDeformsToSetupPose();
}

const Attachment* Skeleton::FindAttachment(int32_t slot, const std::string& name) const
{
    if (skin_ != nullptr)
        if (const Attachment* found = skin_->Find(slot, name))
            return found;
    return data_->defaultSkin != nullptr ? data_->defaultSkin->Find(slot, name) : nullptr;
}

void Skeleton::UpdateWorldTransform()
{
    for (Bone& bone : bones_) {
        // The local x axis points along rotation plus shearX and the y axis 90 degrees further
        // plus shearY; with zero rotation and shear and unit scale the local matrix is the
        // identity.
        const float rx = (bone.rotation + bone.shearX) * kDegrees;
        const float ry = (bone.rotation + 90.0f + bone.shearY) * kDegrees;
        const float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
        const float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
        const int32_t parent = bone.data->parent;
        // Negating c, d and y turns y-up data to y-down: a root at y 10 with scaleY 1 gets worldY
        // -10.
        if (parent < 0) {
            // The root carries the skeleton's mirroring and turns the y-up
            // data over into the room's y-down space.
            bone.a = la * scaleX;
            bone.b = lb * scaleX;
            bone.c = -lc * scaleY;
            bone.d = -ld * scaleY;
            bone.worldX = bone.x * scaleX;
            bone.worldY = -bone.y * scaleY;
            continue;
        }
        // The parent's world values are read as already updated this pass, so every parent must
        // have a lower index than its children.
        const Bone& p = bones_[size_t(parent)];
        bone.a = p.a * la + p.b * lc;
        bone.b = p.a * lb + p.b * ld;
        bone.c = p.c * la + p.d * lc;
        bone.d = p.c * lb + p.d * ld;
        // World positions stay relative to the skeleton; its x and y are added only when vertices
        // are computed.
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
    }
}

void Skeleton::ComputeWorldVertices(const Slot& slot, const Attachment& attachment, std::vector<float>* out) const
{
    out->clear();
    const Bone& own = bones_[size_t(slot.data->bone)];
    if (attachment.kind == AttachmentKind::Region) {
        out->resize(8);
        for (int i = 0; i < 4; ++i) {
            const float lx = attachment.offset[2 * i], ly = attachment.offset[2 * i + 1];
            (*out)[2 * size_t(i)] = own.a * lx + own.b * ly + own.worldX + x;
            (*out)[2 * size_t(i) + 1] = own.c * lx + own.d * ly + own.worldY + y;
        }
        return;
    }
    out->resize(size_t(attachment.vertexCount) * 2);
    // A deform counts only when it was made for this very attachment and its length matches;
    // otherwise the setup vertices are used unchanged.
    const bool deformed = slot.deformed == &attachment && slot.deform.size() == attachment.DeformLength();
    if (attachment.bones.empty()) {
        const std::vector<float>& local = deformed ? slot.deform : attachment.vertices;
        for (size_t i = 0; i < size_t(attachment.vertexCount); ++i) {
            const float lx = local[2 * i], ly = local[2 * i + 1];
            (*out)[2 * i] = own.a * lx + own.b * ly + own.worldX + x;
            (*out)[2 * i + 1] = own.c * lx + own.d * ly + own.worldY + y;
        }
        return;
    }
    // Per vertex, bones holds a count and then that many bone indexes, vertices holds x, y, weight
    // per influence, and deform holds x, y offsets per influence: a vertex with two bones uses 3
    // bone entries, 6 vertex floats and 4 deform floats.
    size_t b = 0, v = 0, f = 0;
    for (size_t i = 0; i < size_t(attachment.vertexCount); ++i) {
        const int32_t count = attachment.bones[b++];
        float wx = 0, wy = 0;
        for (int32_t k = 0; k < count; ++k, v += 3, f += 2) {
            const Bone& bone = bones_[size_t(attachment.bones[b++])];
            float lx = attachment.vertices[v], ly = attachment.vertices[v + 1];
            const float weight = attachment.vertices[v + 2];
            if (deformed) {
                lx += slot.deform[f];
                ly += slot.deform[f + 1];
            }
            wx += (bone.a * lx + bone.b * ly + bone.worldX) * weight;
            wy += (bone.c * lx + bone.d * ly + bone.worldY) * weight;
        }
        (*out)[2 * i] = wx + x;
        (*out)[2 * i + 1] = wy + y;
    }
}

}  // namespace skel
