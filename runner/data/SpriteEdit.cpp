// Sprites changed by scripts: frames from grabbed images, merged and copied
// sprites, and transparency taken from another sprite. Only owned bitmap
// frames can be changed; frames that live on the data file's pages must be
// copied out first (a duplicated sprite).
#include <memory>

#include "runner/core/Error.h"
#include "runner/data/Sprite.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Bitmap32.h"

namespace {

// A copy of a frame at the sprite's size (nearest neighbour).
std::unique_ptr<CBitmap32> ResizedCopy(const CBitmap32& source, int32_t width, int32_t height)
{
    // The copy is made at full size first; Resize runs only when the width or height differs.
    auto copy = std::make_unique<CBitmap32>(source);
    if (copy->GetWidth() != width || copy->GetHeight() != height)
        copy->Resize(width, height);
    return copy;
}

}  // namespace

void CSprite::InitFromBitmap(TBitmap& image, bool precise_, bool removeBackground, bool smoothEdges, bool preload_,
                             int32_t x, int32_t y, bool keepAlpha)
{
    // Clear would lose the table slot's name and index, so both are saved and restored around it.
    const char* savedName = name;
    const int32_t savedIndex = index;
    Clear();
    name = savedName;
    index = savedIndex;
    std::unique_ptr<CBitmap32> bitmap = Sprite_ConvertImage(image, removeBackground, smoothEdges, keepAlpha);
    // When conversion fails, the sprite stays as Clear left it.
    if (bitmap == nullptr)
        return;
    frameCount = 1;
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    transparent = removeBackground;
    smooth = smoothEdges;
    preload = preload_;
    precise = precise_;
    xOrigin = x;
    yOrigin = y;
    bboxMode = SpriteBBox_Automatic;
    bitmaps.push_back(std::move(bitmap));
    // Textures and page entries come first, then the bounding box and masks from the stored
    // bitmap.
    CreateTextures();
    CreatePageEntries();
    ComputeBoundingBox();
    BuildMasks();
}

void CSprite::AddFrameFromBitmap(TBitmap& image, bool removeBackground, bool smoothEdges, bool keepAlpha)
{
    // Silently refuses non-bitmap sprites and sprites on data-file pages. It also refuses any
    // sprite whose bitmap count differs from its frame count.
    if (kind != SpriteKind_Bitmap || (HasPageEntries() && !entriesOwned) || bitmaps.size() != size_t(frameCount))
        return;
    std::unique_ptr<CBitmap32> bitmap = Sprite_ConvertImage(image, removeBackground, smoothEdges, keepAlpha);
    if (bitmap == nullptr)
        return;
    // The first frame fixes the sprite's size; later frames are resized to it.
    if (frameCount == 0) {
        width = bitmap->GetWidth();
        height = bitmap->GetHeight();
    }
    bitmaps.push_back(ResizedCopy(*bitmap, width, height));
    frameCount = int32_t(bitmaps.size());
    // Owned entries are freed so that the rebuild covers every frame, including the new one.
    FreeOwnedEntries();
    CreateTextures();
    CreatePageEntries();
    ComputeBoundingBox();
    BuildMasks();
}

void CSprite::Merge(const CSprite& source)
{
    if (frameCount == 0) {
        width = source.width;
        height = source.height;
    }
    if (!HasBitmaps()) {
        Error_Show("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (!source.HasBitmaps()) {
        Error_Show("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    // Copied first: the source may be this sprite.
    std::vector<std::unique_ptr<CBitmap32>> added;
    // Null source frames are skipped, so fewer frames than the source holds may be added.
    for (const auto& frame : source.bitmaps)
        if (frame != nullptr)
            added.push_back(ResizedCopy(*frame, width, height));
    for (auto& frame : added)
        bitmaps.push_back(std::move(frame));
    frameCount = int32_t(bitmaps.size());
    FreeOwnedEntries();
    CreateTextures();
    CreatePageEntries();
    ComputeBoundingBox();
    BuildMasks();
}

void CSprite::CopyFrom(const CSprite& source)
{
    // Only bitmap sources are copied; copying onto itself does nothing.
    if (source.kind != SpriteKind_Bitmap || &source == this)
        return;
    const char* savedName = name;
    const int32_t savedIndex = index;
    Clear();
    name = savedName;
    index = savedIndex;
    width = source.width;
    height = source.height;
    bboxLeft = source.bboxLeft;
    bboxTop = source.bboxTop;
    bboxRight = source.bboxRight;
    bboxBottom = source.bboxBottom;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    bboxMode = source.bboxMode;
    precise = source.precise;
    xOrigin = source.xOrigin;
    yOrigin = source.yOrigin;
    frameCount = source.frameCount;
    cullRadius = source.cullRadius;
    // Data-file entries are shared: they live as long as the data image.
    const bool shareEntries = source.HasPageEntries() && !source.entriesOwned;
    if (shareEntries) {
        pageEntries = source.pageEntries;
        entriesOwned = false;
    }
    // Null frames stay null so that bitmap indexes still match frame indexes.
    for (const auto& frame : source.bitmaps)
        bitmaps.push_back(frame != nullptr ? std::make_unique<CBitmap32>(*frame) : nullptr);
    CreateTextures();
    // The bounding box is copied above rather than recomputed; entries are rebuilt only when they
    // were not shared.
    if (!shareEntries)
        CreatePageEntries();
    BuildMasks();
}

void CSprite::SetAlphaFromSprite(const CSprite& source)
{
    if (source.frameCount <= 0)
        return;
    if (HasPageEntries() && !entriesOwned) {
        Error_Show("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (source.HasPageEntries() && !source.entriesOwned) {
        Error_Show("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    if (!source.HasBitmaps())
        return;
    // Source frames repeat cyclically: five destination frames against two source frames take
    // alpha from 0, 1, 0, 1, 0.
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const auto& from = source.bitmaps[i % source.bitmaps.size()];
        if (bitmaps[i] != nullptr && from != nullptr)
            bitmaps[i]->SetAlphaFrom(*from);
    }
    // Textures and owned entries are rebuilt so that they carry the new alpha; masks are not
    // rebuilt here.
    FreeOwnedEntries();
    CreateTextures();
    CreatePageEntries();
}
