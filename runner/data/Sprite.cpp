/*
 * Shared frame and geometry logic for sprites: wrapping frame numbers and times, clearing, texture
 * and page-entry upkeep, frame bounds, the cull radius and the bounding box. A run-time bitmap
 * sprite gets its textures from `CreateTextures` and then page entries over them from
 * `CreatePageEntries`, so textures must exist first for the entries to carry their ids. A sprite
 * whose frames live on data-file pages keeps those entries untouched, and `BitmapsFromPages` reads
 * its pixels back when the automatic bounding box needs them. `Clear` frees everything the sprite
 * owns and resets it to the values of a fresh sprite.
 */
#include "runner/data/Sprite.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "runner/core/MemoryManager.h"
#include "runner/data/Skeleton.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/data/VectorSprite.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/data/TextureDataLink.h"
#include "runner/graphics/TextureTable.h"

char Skeleton_ErrorBuffer[SKELETON_ERROR_SIZE] = {};

float Sprite_WrapTime(float value, float period)
{
    // The negated test also sends a NaN period back unchanged.
    if (!(period > 0.0f))
        return value;
    // Floor rather than truncation keeps negative times positive: value -1, period 4 gives turns
    // -0.25, floor -1, so (0.75) * 4 = 3.
    float turns = value / period;
    return (turns - std::floor(turns)) * period;
}

int32_t Sprite_WrapFrame(int32_t frame, int32_t count)
{
    if (count <= 0)
        return 0;
    int32_t k = frame % count;
    // C++ `%` keeps the dividend's sign, so frame -1 of 4 gives -1 here and 3 after adding the
    // count.
    return k < 0 ? k + count : k;
}

CSprite::CSprite()
{
    Clear();
}

CSprite::~CSprite()
{
    Clear();
}

void CSprite::Clear()
{
    // Masks are freed before the vector is emptied, and textures before `textures` is cleared, so
    // no table entry is left behind.
    FreeMasks();
    masks.clear();
    bitmaps.clear();
    // Textures of run-time frames are freed here, so that reloading a
    // sprite in place does not leave its old textures in the table.
    FreeTextures();
    textures.clear();
    // Data-file entries belong to the data image; only owned ones are released and deleted.
    FreeOwnedEntries();
    pageEntries.clear();
    entriesOwned = false;
    FreeKindData();
    packedMasks = nullptr;
    packedMaskCount = 0;
    frameCount = 0;
    width = height = 1;
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    bboxMode = SpriteBBox_Automatic;
    transparent = true;
    smooth = false;
    preload = true;
    precise = true;
    xOrigin = yOrigin = 0;
    name = nullptr;
    index = 0;
    kind = SpriteKind_Bitmap;
    masksBuilt = false;
}

void CSprite::FreeOwnedEntries()
{
    // Entries pointing into the data image must not be deleted.
    if (!entriesOwned)
        return;
    for (TexturePageEntry* entry : pageEntries) {
        TexturePage_ReleaseHandle(entry);
        delete entry;
    }
    pageEntries.clear();
}

void CSprite::FreeKindData()
{
    if (skeleton != nullptr)
        Skeleton_Delete(skeleton);
    skeleton = nullptr;
    if (vectorData != nullptr)
        VectorSprite_Free(this);
    vectorData = nullptr;
}

int32_t CSprite::GetTexture(int32_t frame) const
{
    if (kind == SpriteKind_Vector || frameCount <= 0)
        return -1;
    // Unlike `GetBitmap`, the frame wraps here, so any frame number maps to a frame.
    size_t k = size_t(Sprite_WrapFrame(frame, frameCount));
    if (HasPageEntries())
        return k < pageEntries.size() ? TexturePage_GetHandle(pageEntries[k]) : -1;
    return k < textures.size() ? textures[k] : -1;
}

TBitmap* CSprite::GetBitmap(int32_t frame) const
{
    if (kind != SpriteKind_Bitmap || frame < 0 || frame >= frameCount || size_t(frame) >= bitmaps.size() ||
        bitmaps[size_t(frame)] == nullptr)
        return nullptr;
    return bitmaps[size_t(frame)]->ToTBitmap();
}

SpriteRect CSprite::GetFrameBounds(int32_t frame) const
{
    if (frame < 0 || frame >= frameCount)
        return {0, 0, 0, 0};
    if (kind == SpriteKind_Vector) {
        float b[4] = {};
        if (!VectorSprite_FrameBounds(this, frame, b))
            return {0, 0, 0, 0};
        return {int32_t(b[0]), int32_t(b[1]), int32_t(b[2]), int32_t(b[3])};
    }
    if (HasPageEntries()) {
        const TexturePageEntry* e = size_t(frame) < pageEntries.size() ? pageEntries[size_t(frame)] : nullptr;
        if (e == nullptr)
            return {0, 0, 0, 0};
        // Page entries give the frame's placed rectangle within the full frame.
        return {e->targetX, e->targetY, e->targetX + e->sourceWidth, e->targetY + e->sourceHeight};
    }
    if (size_t(frame) >= bitmaps.size() || bitmaps[size_t(frame)] == nullptr)
        return {0, 0, 0, 0};
    BitmapRect r = bitmaps[size_t(frame)]->OpaqueBounds();
    return {r.left, r.top, r.right, r.bottom};
}

// The largest distance from the origin to a corner of the frame, rounded
// up, in single precision as drawing's culling compares it.
void CSprite::ComputeCullRadius()
{
    // Corner offsets are taken in 64 bits first: an origin far outside the
    // frame must not overflow, and a radius past the integer range is kept
    // at its largest value.
    const float dxs[2] = {float(xOrigin), float(int64_t(width) - xOrigin)};
    // Example: origin (0, 0) on a 3 x 4 frame gives corner distances 0, 3, 4 and 5, so the radius
    // is 5.
    const float dys[2] = {float(yOrigin), float(int64_t(height) - yOrigin)};
    float largest = 0.0f;
    for (float dx : dxs)
        for (float dy : dys)
            largest = std::fmax(largest, std::ceil(std::sqrt(dx * dx + dy * dy)));
    // 2147483520 is the largest float below 2^31; anything at or above it would not fit an int32_t
    // and becomes INT32_MAX.
    cullRadius = largest < 2147483520.0f ? int32_t(largest) : INT32_MAX;
}

void CSprite::ComputeBoundingBox()
{
    // The cull radius is refreshed even in manual mode, since it depends only on size and origin.
    ComputeCullRadius();
    if (bboxMode == SpriteBBox_Manual)
        return;
    // The full-image and empty boxes do not end the computation: a vector
    // sprite still takes its timeline's bounds and an automatic box its
    // frames' opaque rectangle, as stored games expect.
    if (!transparent || bboxMode == SpriteBBox_FullImage) {
        bboxLeft = bboxTop = 0;
        bboxRight = width - 1;
        bboxBottom = height - 1;
    }
    // A sprite without frames gets an all-zero box, overriding the full-image box just set.
    if (frameCount == 0)
        bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    if (kind == SpriteKind_Vector) {
        float b[4] = {};
        if (vectorData != nullptr && VectorSprite_Bounds(this, b)) {
            bboxLeft = int32_t(b[0]);
            bboxTop = int32_t(b[1]);
            bboxRight = int32_t(b[2]);
            bboxBottom = int32_t(b[3]);
        }
        return;
    }
    if (bboxMode != SpriteBBox_Automatic)
        return;
    // Data-file frames have no bitmaps, so their pixels are read back from the pages to find the
    // opaque area.
    if (bitmaps.empty())
        BitmapsFromPages();
    if (bitmaps.empty())
        return;
    // The box starts inverted (left at the right edge, right at 0) so the min and max below yield
    // the union of the frames' opaque rectangles; with every bitmap null it stays inverted.
    SpriteRect box = {width - 1, height - 1, 0, 0};
    for (const auto& bitmap : bitmaps) {
        if (bitmap == nullptr)
            continue;
        BitmapRect r = bitmap->OpaqueBounds();
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    bboxLeft = box.left;
    bboxTop = box.top;
    bboxRight = box.right;
    bboxBottom = box.bottom;
}

void CSprite::SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Explicit boxes are taken only in manual mode; other modes compute their own.
    if (bboxMode != SpriteBBox_Manual)
        return;
    bboxLeft = left;
    bboxTop = top;
    bboxRight = right;
    bboxBottom = bottom;
}

void CSprite::SetBoundingBoxMode(int32_t mode)
{
    // Unknown modes and the current mode are ignored, so the box is recomputed only on a real
    // change.
    if (mode < SpriteBBox_Automatic || mode > SpriteBBox_Manual || mode == bboxMode)
        return;
    bboxMode = mode;
    ComputeBoundingBox();
}

void CSprite::SetPrecise(bool flag)
{
    if (flag == precise)
        return;
    precise = flag;
    // Only bitmap sprites have pixel masks to rebuild.
    if (kind == SpriteKind_Bitmap)
        BuildMasks();
}

void CSprite::FreeTextures()
{
    for (int32_t& id : textures) {
        if (id >= 0)
            Texture_Free(id);
        id = -1;
    }
}

void CSprite::CreateTextures()
{
    FreeTextures();
    // Data-file frames already have their textures on the pages, so none are created for them.
    if (HasPageEntries() && !entriesOwned)
        return;
    textures.assign(bitmaps.size(), -1);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        if (bitmaps[i] == nullptr)
            continue;
        // A null bitmap keeps -1 in its slot, keeping `textures` aligned with `bitmaps` by index.
        textures[i] = Texture_CreateFromBitmap(bitmaps[i].get());
        if (preload && textures[i] >= 0)
            Texture_Preload(textures[i]);
    }
}

void CSprite::CreatePageEntries()
{
    // Data-file entries are never replaced; owned ones are rebuilt from the current bitmaps.
    if (HasPageEntries() && !entriesOwned)
        return;
    FreeOwnedEntries();
    entriesOwned = true;
    pageEntries.reserve(bitmaps.size());
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const int16_t w = bitmaps[i] != nullptr ? int16_t(bitmaps[i]->GetWidth()) : 0;
        const int16_t h = bitmaps[i] != nullptr ? int16_t(bitmaps[i]->GetHeight()) : 0;
        const int32_t texture = i < textures.size() ? textures[i] : -1;
        // Each entry covers its texture whole, with no offset; the page field holds the low 16
        // bits of the texture id, so -1 becomes 0xFFFF and reads back as -1.
        pageEntries.push_back(new TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h,
                                                   int16_t(uint16_t(uint32_t(texture) & 0xFFFF))});
    }
}

namespace {

// RGBA bytes as the bitmap's 0xAARRGGBB words.
uint32_t PixelFromRGBA(const uint8_t* p)
{
    // Bytes R 0x11, G 0x22, B 0x33, A 0x44 give 0x44112233.
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// One frame read back from its page: a transparent bitmap of the whole
// frame (at the page's scale) with the packed rectangle copied in at its
// place; rows that would fall outside the frame are dropped.
std::unique_ptr<CBitmap32> FrameFromPage(const TexturePageEntry& e)
{
    if (e.sourceWidth <= 0 || e.sourceHeight <= 0)
        return nullptr;
    uint8_t* pixels = Texture_GrabRect(e.texturePage, e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight);
    if (pixels == nullptr)
        return nullptr;
    // g is the whole-number scale from packed to placed size, at least 1: source width 16 placed
    // at 32 gives 2, halving the bitmap and offsets.
    float g = std::floor(float(e.targetWidth) / float(e.sourceWidth));
    if (!(g >= 1.0f))
        g = 1.0f;
    auto bitmap = std::make_unique<CBitmap32>(int32_t(std::floor(e.boundingWidth / g)),
                                              int32_t(std::floor(e.boundingHeight / g)), 0u);
    uint32_t* out = nullptr;
    bitmap->GetData(&out);
    const int32_t bw = bitmap->GetWidth();
    const int32_t bh = bitmap->GetHeight();
    if (out != nullptr) {
        // Every pixel starts fully transparent, so the area around the packed rectangle stays
        // empty.
        std::memset(out, 0, size_t(bw) * size_t(bh) * 4);
        const int32_t left = int32_t(std::floor(e.targetX / g));
        const int32_t top = int32_t(std::floor(e.targetY / g));
        for (int32_t y = 0; y < e.sourceHeight; ++y)
            for (int32_t x = 0; x < e.sourceWidth; ++x) {
                const int32_t tx = left + x, ty = top + y;
                if (tx >= 0 && tx < bw && ty >= 0 && ty < bh)
                    out[size_t(ty) * size_t(bw) + size_t(tx)] =
                        PixelFromRGBA(pixels + (size_t(y) * size_t(e.sourceWidth) + size_t(x)) * 4);
            }
    }
    // The grabbed pixels are the caller's to free, on every path after a successful grab.
    MemoryManager_Free(pixels);
    return bitmap;
}

}  // namespace

bool CSprite::BitmapsFromPages()
{
    if (kind != SpriteKind_Bitmap)
        return false;
    bitmaps.clear();
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        const TexturePageEntry* entry = size_t(frame) < pageEntries.size() ? pageEntries[size_t(frame)] : nullptr;
        std::unique_ptr<CBitmap32> bitmap = entry != nullptr ? FrameFromPage(*entry) : nullptr;
        // Reading stops at the first frame without an entry or pixels; the frames read before it
        // stay in `bitmaps` while the call answers false.
        if (bitmap == nullptr)
            return false;
        bitmaps.push_back(std::move(bitmap));
    }
    return true;
}
