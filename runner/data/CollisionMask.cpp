/*
 * Builds each sprite's per-pixel collision masks, one byte per pixel (1 solid, 0 empty), stored
 * row by row at the sprite's width and height. A mask set comes from one of three routes:
 * ExpandMasks unpacks the one-bit-per-pixel masks held in `packedMasks`, BuildMasks derives solid
 * pixels from each frame bitmap's alpha, and SetCollisionMask first sets the bounding box by the
 * chosen mode and then fills each frame by mask kind through BuildMaskFrame. `masksBuilt` marks
 * whether `masks` is filled; MaskForFrame gives null until then, and FreeMasks clears it. A sprite
 * whose page entries are not its own keeps only its packed masks.
 */
#include "runner/data/CollisionMask.h"

#include <algorithm>
#include <cmath>

#include "runner/data/Sprite.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/Bitmap32.h"

// Each row is padded to whole bytes. For example, width 10 takes (10+7)/8 = 2 bytes a row, so
// height 3 gives 6 bytes; a zero or negative side gives 0.
uint64_t CollisionMask_PackedSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return uint64_t(height) * ((uint64_t(width) + 7) / 8);
}

void CollisionMask_Unpack(const uint8_t* packed, int32_t width, int32_t height, uint8_t* out)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t rowBytes = (size_t(width) + 7) / 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = packed + size_t(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x)
            *out++ = (row[x / 8] >> (7 - x % 8)) & 1;
    }
}

// ---------------------------------------------------------------- upkeep

const SpriteMask* CSprite::MaskForFrame(int32_t frame) const
{
    // The frame is wrapped to the number of masks, so a sprite with a single mask uses it for
    // every frame.
    if (!masksBuilt || masks.empty())
        return nullptr;
    return &masks[size_t(Sprite_WrapFrame(frame, int32_t(masks.size())))];
}

void CSprite::ExpandMasks()
{
    // Nothing is done when masks are already built or no packed data is held; a second call is a
    // no-op.
    if (masksBuilt || packedMaskCount == 0 || packedMasks == nullptr)
        return;
    // Separate masks are recorded only when there is exactly one packed mask per frame.
    separateMasks = packedMaskCount == frameCount;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const uint64_t packedSize = CollisionMask_PackedSize(width, height);
    masks.assign(size_t(packedMaskCount), SpriteMask{});
    for (int32_t i = 0; i < packedMaskCount; ++i) {
        masks[size_t(i)].pixels.assign(pixels, 0);
        // Each packed mask takes PackedSize bytes, so mask i starts i times that size into the
        // buffer.
        CollisionMask_Unpack(packedMasks + size_t(i) * packedSize, width, height, masks[size_t(i)].pixels.data());
    }
    masksBuilt = true;
}

void CSprite::FreeMasks()
{
    if (!masksBuilt)
        return;
    masks.clear();
    masksBuilt = false;
}

namespace {

bool AlphaAbove(uint32_t pixel, uint32_t threshold)
{
    // The alpha byte is left in the top position, so `threshold` is compared against alpha times
    // 2^24; with threshold 0, any nonzero alpha passes.
    return (pixel & 0xFF000000u) > threshold;
}

// The bitmap's pixel, or 0 (empty) outside it, so that a frame bitmap of
// another size than the sprite never reads outside its pixels.
uint32_t PixelAt(const CBitmap32* bitmap, int32_t x, int32_t y)
{
    if (bitmap == nullptr || bitmap->Pixels() == nullptr || x >= bitmap->GetWidth() || y >= bitmap->GetHeight())
        return 0;
    return bitmap->Pixels()[size_t(y) * size_t(bitmap->GetWidth()) + size_t(x)];
}

const CBitmap32* FrameBitmap(const CSprite& sprite, int32_t frame)
{
    // The cast to size_t turns a negative frame into a huge index, which fails the bound and
    // yields null.
    return size_t(frame) < sprite.bitmaps.size() ? sprite.bitmaps[size_t(frame)].get() : nullptr;
}

}  // namespace

void CSprite::BuildMasks()
{
    if (masksBuilt)
        FreeMasks();
    // Masks are made from pixels only for precise, transparent bitmap sprites with frames whose
    // page entries are their own; otherwise `masks` stays empty and unbuilt.
    if (!precise || !transparent || frameCount == 0 || kind != SpriteKind_Bitmap || (HasPageEntries() && !entriesOwned))
        return;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    masks.assign(size_t(std::max(frameCount, 0)), SpriteMask{});
    for (int32_t f = 0; f < frameCount; ++f) {
        SpriteMask& mask = masks[size_t(f)];
        mask.pixels.assign(pixels, 0);
        const CBitmap32* bitmap = FrameBitmap(*this, f);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                mask.pixels[size_t(y) * size_t(width) + size_t(x)] = PixelAt(bitmap, x, y) > 0xFFFFFFu ? 1 : 0;
    }
    masksBuilt = true;
}

namespace {

// The smallest box of pixels whose alpha passes `test` over every frame;
// false when there is none.
template <class Test>
bool PixelBox(const CSprite& sprite, Test test, SpriteRect* box)
{
    // The box starts inverted (left at width, right at -1), so a right edge still below 0
    // afterwards means no pixel passed in any frame.
    SpriteRect r = {sprite.width, sprite.height, -1, -1};
    for (int32_t f = 0; f < sprite.frameCount; ++f) {
        const CBitmap32* bitmap = FrameBitmap(sprite, f);
        for (int32_t y = 0; y < sprite.height; ++y)
            for (int32_t x = 0; x < sprite.width; ++x)
                if (test(PixelAt(bitmap, x, y))) {
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
                }
    }
    if (r.right < 0)
        return false;
    *box = r;
    return true;
}

int32_t ClampTo(int32_t value, int32_t last)
{
    // Examples: -3 becomes 0, and 40 with `last` 31 becomes 31.
    return value < 0 ? 0 : value > last ? last : value;
}

// Trims an owned entry to the frame's visible pixels (alpha above 0).
void TrimEntry(TexturePageEntry* entry, const CBitmap32* bitmap, int32_t width, int32_t height)
{
    SpriteRect r = {width, height, -1, -1};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (PixelAt(bitmap, x, y) > 0xFFFFFFu)
                r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    // A fully transparent frame gets a 1 by 1 target at the origin; its source rectangle is left
    // as it was.
    if (r.right < 0) {
        entry->targetX = entry->targetY = 0;
        entry->targetWidth = entry->targetHeight = 1;
        return;
    }
    // The source rectangle moves in by the trimmed margin, and the target offset records where the
    // trimmed part sits in the frame. For example, visible columns 3 to 10 give targetX 3 and
    // width 8.
    entry->sourceX = int16_t(entry->sourceX + r.left);
    entry->sourceY = int16_t(entry->sourceY + r.top);
    entry->targetX = int16_t(r.left);
    entry->targetY = int16_t(r.top);
    entry->sourceWidth = entry->targetWidth = int16_t(r.right - r.left + 1);
    entry->sourceHeight = entry->targetHeight = int16_t(r.bottom - r.top + 1);
}

}  // namespace

void CSprite::SetCollisionMask(bool separate, int32_t mode, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int32_t maskKind, uint32_t threshold)
{
    if (kind != SpriteKind_Bitmap)
        return;
    if (masksBuilt)
        FreeMasks();
    if (HasPageEntries() && !entriesOwned)
        return;  // the packed masks are expanded again on the next test
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    masks.assign(size_t(std::max(frameCount, 0)), SpriteMask{});
    for (SpriteMask& mask : masks)
        mask.pixels.assign(pixels, 0);

    if (mode == SpriteBBox_FullImage) {
        bboxLeft = bboxTop = 0;
        bboxRight = width - 1;
        bboxBottom = height - 1;
    } else if (mode == SpriteBBox_Manual) {
        bboxLeft = ClampTo(left, width - 1);
        bboxTop = ClampTo(top, height - 1);
        bboxRight = ClampTo(right, width - 1);
        bboxBottom = ClampTo(bottom, height - 1);
    } else if (mode == SpriteBBox_Automatic) {
        // When no pixel passes the threshold, PixelBox leaves this zero box, so the bounding box
        // becomes the single pixel at 0,0.
        SpriteRect box = {0, 0, 0, 0};
        PixelBox(*this, [threshold](uint32_t p) { return AlphaAbove(p, threshold); }, &box);
        bboxLeft = box.left;
        bboxTop = box.top;
        bboxRight = box.right;
        bboxBottom = box.bottom;
        // Only entries this sprite owns are trimmed, since an entry read from the file is shared.
        if (entriesOwned)
            for (size_t f = 0; f < pageEntries.size(); ++f)
                if (pageEntries[f] != nullptr)
                    TrimEntry(pageEntries[f], FrameBitmap(*this, int32_t(f)), width, height);
    }

    for (int32_t f = 0; f < frameCount; ++f) {
        // Without separate masks, every frame after the first ORs frame 0's mask into its own. The
        // result is frame 0 combined with each frame, not the union of all frames.
        const SpriteMask* first = separate || f == 0 ? nullptr : &masks[0];
        BuildMaskFrame(first, &masks[size_t(f)], FrameBitmap(*this, f), maskKind, threshold);
    }
    masksBuilt = true;
}

void CSprite::BuildMaskFrame(const SpriteMask* first, SpriteMask* mask, const CBitmap32* bitmap, int32_t maskKind,
                             uint32_t threshold) const
{
    const size_t w = size_t(std::max(width, 0));
    auto set = [&](int32_t x, int32_t y, bool solid) { mask->pixels[size_t(y) * w + size_t(x)] = solid ? 1 : 0; };
    // Kind 0 takes solidity from each pixel's alpha. Kinds 1, 2 and 3 fill the bounding box with a
    // full rectangle, an ellipse (u²+v² < 1) and a diamond (|u|+|v| < 1).
    if (maskKind == 0) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                set(x, y, AlphaAbove(PixelAt(bitmap, x, y), threshold));
    } else {
        std::fill(mask->pixels.begin(), mask->pixels.end(), 0);
        // A box left as it was may reach past the frame; only its part
        // inside the frame is filled.
        const int32_t left = std::max(bboxLeft, 0), top = std::max(bboxTop, 0);
        const int32_t right = std::min(bboxRight, width - 1), bottom = std::min(bboxBottom, height - 1);
        // The centre and half-extents come from the box. For example, a box from 0 to 31 gives cx
        // 15 and rx 15.5, so x = 0 has u ≈ -0.97 and is inside the ellipse on the centre row.
        const int32_t cx = (bboxRight + bboxLeft) / 2, cy = (bboxTop + bboxBottom) / 2;
        const float rx = float(cx - bboxLeft) + 0.5f, ry = float(cy - bboxTop) + 0.5f;
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x) {
                const float u = float(x - cx) / rx, v = float(y - cy) / ry;
                if (maskKind == 1)
                    set(x, y, true);
                else if (maskKind == 2)
                    set(x, y, u * u + v * v < 1.0f);
                else if (maskKind == 3)
                    set(x, y, std::fabs(v) + std::fabs(u) < 1.0f);
            }
    }
    // Only as many pixels as both masks hold are merged, so masks of different lengths never read
    // or write past the shorter one.
    if (first != nullptr)
        for (size_t i = 0; i < mask->pixels.size() && i < first->pixels.size(); ++i)
            mask->pixels[i] |= first->pixels[i];
}
