// Sprites: the fixed fields, the extended layout's kind and playback speed,
// then the bitmap body: frame count (newer object model, when the count so
// far is 0), one page-entry offset per frame (filled in by the TPAG writer)
// and the packed collision masks; or, for a vector sprite, the vector body;
// or, for a skeleton sprite, the skeleton body (SkeletonRecord.cpp).
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

constexpr int32_t kExtendedLayout = -1;
constexpr uint32_t kLayoutVersion = 1;
constexpr uint32_t kKindVector = 1;
constexpr uint32_t kKindSkeleton = 2;
constexpr uint32_t kVectorVersion = 7;        // no page entries
constexpr uint32_t kVectorPagesVersion = 8;   // a list of page entries follows

// Right and bottom inclusive; an automatic box is the box of every frame's
// opaque pixels (the whole frame less one when no pixel is opaque).
std::array<int32_t, 4> BoundingBox(const SpriteDesc& s, const std::vector<ArtImage>& frames)
{
    if (s.bboxMode == 2)
        return s.bbox;
    if (s.bboxMode == 1 || !s.transparent)
        return {0, 0, s.width - 1, s.height - 1};
    std::array<int32_t, 4> box = {s.width - 1, s.height - 1, 0, 0};
    for (const ArtImage& frame : frames) {
        const ArtRect r = PlaceholderArt_OpaqueBounds(frame);
        if (r.Empty())
            continue;
        box = {std::min(box[0], r.left), std::min(box[1], r.top), std::max(box[2], r.right),
               std::max(box[3], r.bottom)};
    }
    return box;
}

// A skeleton's box is the manual box or the whole sprite.
std::array<int32_t, 4> SkeletonBox(const SpriteDesc& s)
{
    return s.bboxMode == 2 ? s.bbox : std::array<int32_t, 4>{0, 0, s.width - 1, s.height - 1};
}

void WriteSprite(CDataImage& image, const SpriteDesc& s, bool newModel, BuildState& state)
{
    const bool skeleton = s.skeleton.has_value();
    const bool vector = !skeleton && !s.vectorData.empty() && newModel;
    std::vector<ArtImage> frames = vector || skeleton ? std::vector<ArtImage>{} : PlaceholderArt_Frames(s);
    const std::array<int32_t, 4> box = skeleton ? SkeletonBox(s) : vector ? s.bbox : BoundingBox(s, frames);
    image.TextRef(s.name);
    image.S32(s.width);
    image.S32(s.height);
    image.S32(box[0]);  // left
    image.S32(box[2]);  // right
    image.S32(box[3]);  // bottom
    image.S32(box[1]);  // top
    image.U32(s.transparent);
    image.U32(s.smooth);
    image.U32(s.preload);
    image.S32(s.bboxMode);
    image.S32(s.collisionKind);
    image.S32(s.originX);
    image.S32(s.originY);
    const uint32_t frameCount = uint32_t(frames.size());
    // Without the newer object model the extended layout would carry no
    // frames (its count is read only from the newer body), so such files
    // get the plain layout; a skeleton has no frames and always has it.
    const bool extended = skeleton || ((s.extendedLayout || vector) && newModel);
    if (extended) {
        image.S32(kExtendedLayout);
        image.U32(kLayoutVersion);
        image.U32(skeleton ? kKindSkeleton : vector ? kKindVector : 0);
        if (newModel) {
            image.F32(s.playbackSpeed);
            image.S32(s.playbackSpeedType);
        }
    } else {
        image.U32(frameCount);
    }
    if (skeleton) {
        SkeletonRecord_Write(image, *s.skeleton);
        return;
    }
    if (vector) {
        image.U32(s.vectorPages ? kVectorPagesVersion : kVectorVersion);
        if (s.vectorPages) {
            image.U32(uint32_t(s.vectorPages->size()));
            for (const VectorPageDesc& page : *s.vectorPages) {
                if (page.width <= 0 || page.height <= 0 ||
                    page.rgba.size() != size_t(page.width) * size_t(page.height) * 4)
                    throw std::invalid_argument("sprite " + s.name + ": a vector page picture of " +
                                                std::to_string(page.width) + " x " + std::to_string(page.height) +
                                                " pixels holds " + std::to_string(page.rgba.size()) + " bytes");
                // The fills address the picture by the entry's rectangle,
                // so it is packed whole, never cropped.
                state.frameSlots.push_back(image.Pos());
                state.frames.push_back(ArtImage{page.width, page.height, page.rgba, true});
                image.U32(0);
            }
        }
        image.Bytes(s.vectorData.data(), s.vectorData.size());
        image.Align4();
        return;
    }
    // The reader takes the count from the body when the count so far is 0.
    if (newModel && (extended || frameCount == 0))
        image.U32(frameCount);
    uint32_t maskCount = 0;
    const std::vector<uint8_t> masks = PlaceholderArt_PackedMasks(s, frames, &maskCount);
    for (ArtImage& frame : frames) {
        state.frameSlots.push_back(image.Pos());
        state.frames.push_back(std::move(frame));
        image.U32(0);
    }
    image.U32(maskCount);
    image.Bytes(masks.data(), masks.size());
    image.Align4();
}

}  // namespace

void Chunk_WriteSprites(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    const bool newModel = desc.header.objectModel >= 2;
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.sprites.size()));
    for (uint32_t i = 0; i < desc.sprites.size(); ++i) {
        if (!desc.sprites[i])
            continue;
        image.SetEntry(table, i);
        WriteSprite(image, *desc.sprites[i], newModel, state);
    }
}

}  // namespace datafile
