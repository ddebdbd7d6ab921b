#pragma once
// The skeleton of a skeleton sprite: its atlas (with the page textures)
// and setup data, shared by every skeleton instance of the sprite, the
// queries on them, and the drawing of posed skeletons. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/skeleton/Atlas.h"
#include "runner/skeleton/SkeletonData.h"

class CInstance;
class CSkeletonInstance;
class CSprite;
namespace skel {
class Skeleton;
class SkeletonBounds;
}

class CSkeletonSprite {
public:
    CSkeletonSprite() = default;
    ~CSkeletonSprite() = default;
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // From a record body's texts and page images, each checked against the
    // `size` bytes at `data`. False with `error` set when a length runs past
    // the body, or the atlas or the description does not read.
    bool LoadRecord(int32_t version, const uint8_t* data, uint32_t size, uint32_t jsonLength, uint32_t atlasLength,
                    uint32_t word0, uint32_t word1, uint32_t word2, std::string* error);
    // From "<folder><name>.atlas" and "<folder><name>.json" beside each
    // other and the atlas's page images in the same folder. False with
    // `error` set when a file is missing or does not read.
    bool LoadFiles(const std::string& name, const std::string& folder, std::string* error);
    bool IsValid() const { return atlas_ != nullptr && data_ != nullptr; }

    const skel::SkeletonData* Data() const { return data_.get(); }
    // The setup data for a skeleton instance to hold: it keeps the atlas
    // and its page textures alive, so instances outlive a sprite deleted
    // or replaced under them.
    std::shared_ptr<const skel::SkeletonData> SharedData() const { return data_; }
    int32_t GetPageCount() const { return atlas_ != nullptr ? int32_t(atlas_->Pages().size()) : 0; }
    int32_t GetPageTexture(int32_t n) const;

    // Names of the data appended to a list (not cleared first).
    void ListAnimations(int32_t list) const;
    void ListBones(int32_t list) const;
    void ListSkins(int32_t list) const;
    void ListSlots(int32_t list) const;
    void ListSlotData(int32_t list) const;
    // Appends to the list a map of the slot's name, its bone's name and the
    // attachment name ("(none)" for null).
    static void AddSlotMap(int32_t list, const skel::SkeletonData& data, const skel::SlotData& slot,
                           const char* attachment);

    // The sprite drawing path: the current instance's skeleton when it has
    // one, else the first animation at `frame`.
    void Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawAnimation(const char* animation, const char* skin, float frame, float x, float y, float xscale,
                       float yscale, float angle, uint32_t colour, float alpha, CInstance* instance);
    void DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale, float yscale,
                  float angle, uint32_t colour, float alpha);
    void DrawInstance(CSkeletonInstance* source, const char* animation, const char* skin, float frame, float x,
                      float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale, float angle,
                       CSprite* sprite);
    static void DrawSkeleton(const skel::Skeleton& skeleton, uint32_t colour, float alpha);
    static void DrawBounds(const skel::SkeletonBounds& bounds);

    // The slots whose attachments lie under (px, py), topmost first,
    // appended to the cleared list; the number found.
    int32_t FindSlots(CInstance* instance, const char* animation, const char* skin, float frame, float x, float y,
                      float xscale, float yscale, float angle, float px, float py, int32_t list);

private:
    // A temporary skeleton instance set to an animation and skin (the
    // first and the default when none is named).
    void Prepare(CSkeletonInstance* skeleton, const char* animation, const char* skin) const;

    // The page textures are freed with the atlas, when the sprite and the
    // last instance holding the data have let go of it.
    std::shared_ptr<skel::Atlas> atlas_;
    std::shared_ptr<const skel::SkeletonData> data_;
};
