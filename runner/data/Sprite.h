#pragma once
// CSprite: an image resource with one or more frames, an origin, a
// bounding box and collision masks. Kinds: 0 bitmap, 1 vector, 2 skeleton.
//
// The frames of a bitmap sprite come in one of two forms:
// - data-file frames: one `TexturePageEntry` per frame inside the loaded
//   data image, which the sprite points at and never frees; its packed
//   collision masks also stay in the image;
// - run-time frames: one owned `CBitmap32` per frame, one texture per frame
//   and owned page entries that cover those textures whole.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

class CBitmap32;
class CInstance;
class IBitmapLoader;
class CSkeletonSprite;
class TBitmap;
struct TexturePageEntry;

// Left, top, right, bottom; right and bottom inclusive.
struct SpriteRect {
    int32_t left, top, right, bottom;
};

enum : int32_t {
    SpriteKind_Bitmap = 0,
    SpriteKind_Vector = 1,
    SpriteKind_Skeleton = 2,
};

enum : int32_t {
    SpriteBBox_Automatic = 0,
    SpriteBBox_FullImage = 1,
    SpriteBBox_Manual = 2,
};

// How a sprite is made from an image file or decoded image data. With
// `keepAlpha` the pixels are taken as decoded; without it the image is made
// opaque and, with `removeBackground`, the colour of its bottom-left pixel
// becomes transparent (edges faded with `smooth`).
struct SpriteLoadOptions {
    const char* fileName = nullptr;
    int32_t frames = 1;
    bool precise = false;
    bool removeBackground = false;
    bool smooth = false;
    bool preload = false;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    bool keepAlpha = true;
};

// A frame bitmap from an image: as it is with `keepAlpha`, else opaque with
// the background and edge options. Null when it cannot be made.
std::unique_ptr<CBitmap32> Sprite_ConvertImage(TBitmap& image, bool removeBackground, bool smoothEdges,
                                               bool keepAlpha);

// Frame count of a skeleton sprite, whose frames are animation time.
inline constexpr int32_t SPRITE_SKELETON_FRAMES = 2147483647;

// One expanded mask: width x height bytes, 1 solid and 0 empty, rows top
// to bottom.
struct SpriteMask {
    std::vector<uint8_t> pixels;
    int32_t Size() const { return int32_t(pixels.size()); }
};

// (value / period - floor(value / period)) * period for a positive period,
// else the value.
float Sprite_WrapTime(float value, float period);

// A frame number taken into 0 .. count - 1 (a negative remainder gets the
// count added); 0 when count is 0 or less.
int32_t Sprite_WrapFrame(int32_t frame, int32_t count);

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Frees masks, bitmaps, textures, owned entries, skeleton and vector
    // data and forgets the packed masks; see the fields for the values a
    // clear sprite has. Rotated box, separate masks, playback speed and
    // type, the from-data-file flag and the cull radius keep their values.
    void Clear();

    // Fills the sprite from a SPRT record that lies in the current data
    // image, with `size` bytes of the record available (up to the next
    // record or the end of its chunk). False, with the load error set,
    // when a field, frame entry or mask does not fit: nothing outside the
    // record is then kept.
    bool LoadFromData(const uint8_t* record, uint32_t size);

    // The frame's texture reference: the page-entry handle when the sprite
    // has page entries, else its texture id; -1 for a vector sprite or a
    // sprite without frames (or a frame without an entry).
    int32_t GetTexture(int32_t frame) const;
    // A new bitmap with a copy of a run-time frame; null when the frame is
    // out of range, there are no bitmaps, or the kind is not bitmap.
    TBitmap* GetBitmap(int32_t frame) const;
    // The frame's bounds; 0, 0, 0, 0 outside 0 .. frame count - 1.
    SpriteRect GetFrameBounds(int32_t frame) const;

    void ComputeCullRadius();
    void ComputeBoundingBox();
    void SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetBoundingBoxMode(int32_t mode);
    void SetPrecise(bool precise);

    // Loading from image files and data (SpriteLoad.cpp). Each answers
    // false, leaving the sprite without frames, for data that does not
    // decode or a strip too narrow for its frame count.
    bool LoadFromFile(const SpriteLoadOptions& options);
    // JPEG, GIF or PNG by the first bytes, each tried in turn.
    bool LoadFromImageData(const uint8_t* data, uint32_t size, const SpriteLoadOptions& options);
    bool LoadJPEG(const uint8_t* data, uint32_t size, const SpriteLoadOptions& options);
    bool LoadGIF(const uint8_t* data, uint32_t size, const SpriteLoadOptions& options);
    bool LoadPNG(const uint8_t* data, uint32_t size, const SpriteLoadOptions& options);
    bool LoadFromPixels(const uint8_t* rgba, int32_t width, int32_t height, const SpriteLoadOptions& options);
    bool LoadStrip(const IBitmapLoader& loader, bool removeBackground, bool smoothEdges, int32_t frames,
                   bool keepAlpha);
    bool LoadVectorFile(const char* path, int32_t xOrigin, int32_t yOrigin);

    // Editors (SpriteEdit.cpp).
    // One frame from a grabbed image; keeps the name and index.
    void InitFromBitmap(TBitmap& image, bool precise, bool removeBackground, bool smoothEdges, bool preload,
                        int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // Appends a frame resized to the sprite's size; nothing on a sprite
    // whose frames live on the data file's pages.
    void AddFrameFromBitmap(TBitmap& image, bool removeBackground, bool smoothEdges, bool keepAlpha);
    void Merge(const CSprite& source);
    void CopyFrom(const CSprite& source);
    void SetAlphaFromSprite(const CSprite& source);
    // Whether the frames are bitmaps the sprite owns (run-time frames).
    bool HasBitmaps() const { return !bitmaps.empty(); }

    // Run-time frame upkeep; the data-file form is left alone.
    void CreateTextures();
    void FreeTextures();
    void CreatePageEntries();
    // Reads every frame back from its texture page into a bitmap; false
    // for other kinds or when a page cannot be read.
    bool BitmapsFromPages();

    // Masks (CollisionMask.cpp).
    void ExpandMasks();
    void FreeMasks();
    void BuildMasks();
    void SetCollisionMask(bool separate, int32_t mode, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t kind, uint32_t threshold);
    void BuildMaskFrame(const SpriteMask* first, SpriteMask* mask, const CBitmap32* bitmap, int32_t kind,
                        uint32_t threshold) const;

    // Pixel tests after the bounding boxes overlap (CollisionMask.cpp).
    // Positions are whole room pixels, the angle in degrees counter-clockwise.
    bool PreciseCollision(int32_t frame1, const SpriteRect& box1, int32_t x1, int32_t y1, float xscale1,
                          float yscale1, float angle1, CSprite* sprite2, int32_t frame2, const SpriteRect& box2,
                          int32_t x2, int32_t y2, float xscale2, float yscale2, float angle2);
    bool CollisionPoint(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale, float yscale,
                        float angle, float qx, float qy);
    bool CollisionRectangle(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale,
                            float yscale, float angle, const SpriteRect& rectangle);
    bool CollisionEllipse(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale,
                          float yscale, float angle, const SpriteRect& rectangle);
    // The caller passes the end points ordered with x1 <= x2.
    bool CollisionLine(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale, float yscale,
                       float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // The mask a frame uses (frame taken modulo the mask count); null when
    // masks are not built.
    const SpriteMask* MaskForFrame(int32_t frame) const;
    bool HasPageEntries() const { return !pageEntries.empty(); }

    // Run-time frames, owned.
    std::vector<std::unique_ptr<CBitmap32>> bitmaps;
    // Texture ids of run-time frames; -1 for none.
    std::vector<int32_t> textures;
    // One per frame (null for a frame without one); data-file entries
    // unless `entriesOwned`. Empty when the sprite has none.
    std::vector<TexturePageEntry*> pageEntries;
    // Expanded masks (`masksBuilt`).
    std::vector<SpriteMask> masks;
    // The record's packed masks in the data image, and how many.
    const uint8_t* packedMasks = nullptr;
    int32_t packedMaskCount = 0;

    CSkeletonSprite* skeleton = nullptr;  // kind 2, owned
    void* vectorData = nullptr;           // kind 1, owned by the vector layer
    const char* name = nullptr;           // owned by the sprite table

    int32_t bboxMode = SpriteBBox_Automatic;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t frameCount = 0;
    int32_t width = 1, height = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t cullRadius = 0;
    int32_t index = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;  // 0 frames per second, 1 frames per game frame
    int32_t kind = SpriteKind_Bitmap;

    bool fromDataFile = false;  // vector data came from a SPRT record
    bool precise = true;
    bool rotatedBox = false;
    bool masksBuilt = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool separateMasks = true;
    bool entriesOwned = false;

private:
    bool LoadBitmapBody(const uint8_t* body, uint32_t size);
    bool LoadVectorBody(const uint8_t* body, uint32_t size);
    bool LoadSkeletonBody(const uint8_t* body, uint32_t size);
    bool ReadEntryList(const uint8_t* at, uint32_t count);
    void FreeOwnedEntries();
    void FreeKindData();
    void ReportSkeletonError();
};
