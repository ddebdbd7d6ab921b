#pragma once
// The setup data of a skeleton, shared by every pose made from it: bones,
// slots, skins with their attachments, events and animations. Built by the
// description reader (SkeletonJson.h); every index in it is checked there.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace skel {

struct AtlasRegion;

struct BoneData {
    std::string name;
    int32_t parent = -1;  // always below the bone's own index
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct SlotData {
    std::string name;
    int32_t bone = 0;
    float colour[4] = {1, 1, 1, 1};
    bool hasDark = false;
    float dark[3] = {0, 0, 0};
    std::string attachment;  // setup attachment, empty for none
    BlendMode blend = BlendMode::Normal;
};

enum class AttachmentKind { Region, BoundingBox, Mesh, Clipping, Other };

// Vertex data of meshes, bounding boxes and clipping polygons: either
// `vertexCount` pairs relative to the slot's bone (bones empty) or, when
// weighted, per vertex a bone count followed by that many bone indexes,
// with the weighted triples (x, y, weight) in `vertices`.
struct Attachment {
    AttachmentKind kind = AttachmentKind::Other;
    std::string name;
    std::string path;
    const AtlasRegion* region = nullptr;  // regions and meshes
    int32_t pageTexture = -1;  // the texture of the region's atlas page
    // Regions.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float offset[8] = {};  // the four corners in bone space, after UpdateOffset
    float uvs[8] = {};
    float colour[4] = {1, 1, 1, 1};
    // Meshes, bounding boxes, clipping.
    int32_t vertexCount = 0;
    std::vector<int32_t> bones;
    std::vector<float> vertices;
    std::vector<float> regionUVs;  // meshes: 0..1 over the region
    std::vector<float> meshUVs;    // meshes: on the page
    std::vector<uint16_t> triangles;
    int32_t endSlot = -1;  // clipping

    // Computes the corners and texture coordinates of a region attachment
    // from its placement and its atlas region.
    void UpdateRegion();
    // The page texture coordinates of a mesh from its region.
    void UpdateMeshUVs();
    // Meshes, bounding boxes, clipping: how many numbers a deform key
    // holds, two per vertex or, when weighted, two per bone of a vertex.
    size_t DeformLength() const { return bones.empty() ? size_t(vertexCount) * 2 : vertices.size() / 3 * 2; }
};

struct Skin {
    std::string name;
    std::map<std::pair<int32_t, std::string>, std::unique_ptr<Attachment>> attachments;
    const Attachment* Find(int32_t slot, const std::string& name) const;
};

struct EventData {
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
};

// A key of a timeline: its time, its values, and how it goes to the next
// key: linearly, held until it (stepped), or along a cubic bezier curve
// from (0, 0) to (1, 1) with the control points (cx1, cy1) and (cx2, cy2),
// x the share of the time between the keys and y the share of the change.
struct Key {
    float time = 0;
    float value[4] = {};
    bool stepped = false;
    bool bezier = false;
    float curve[4] = {0, 0, 1, 1};
    std::string name;  // attachment keys; empty clears the slot
    bool hasName = false;
    // Deform keys: the attachment's vertex numbers at the key, whole
    // (DeformLength of them): positions for an unweighted attachment,
    // offsets of the weighted positions otherwise.
    std::vector<float> vertices;
};

enum class TimelineKind { Rotate, Translate, Scale, Shear, Attachment, Colour, Deform };

struct Timeline {
    TimelineKind kind = TimelineKind::Rotate;
    int32_t target = 0;  // bone or slot index
    const Attachment* attachment = nullptr;  // deform: the attachment it moves, in the data's skins
    std::vector<Key> keys;  // by time
};

// A key of the draw-order timeline: from its time on, the slots are drawn
// in `order` (every slot index once); empty for the setup order.
struct DrawOrderKey {
    float time = 0;
    std::vector<int32_t> order;
};

struct EventKey {
    float time = 0;
    int32_t event = 0;  // index into the data's events
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
    std::vector<DrawOrderKey> drawOrder;  // by time
    std::vector<EventKey> events;  // by time
};

struct SkeletonData {
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<std::unique_ptr<Animation>> animations;

    int32_t FindBone(const std::string& name) const;
    int32_t FindSlot(const std::string& name) const;
    int32_t FindEvent(const std::string& name) const;
    const Skin* FindSkin(const std::string& name) const;
    const Animation* FindAnimation(const std::string& name) const;
};

}  // namespace skel
