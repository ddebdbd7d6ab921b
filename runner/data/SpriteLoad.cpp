// Sprites made from image files and decoded image data: a strip of frames
// side by side, cut into owned bitmaps with their own textures.
#include <cstring>
#include <memory>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/Skeleton.h"
#include "runner/data/Sprite.h"
#include "runner/data/VectorSprite.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/Image.h"
#include "runner/support/LoadSave.h"

namespace {

// True only when the buffer is non-null, holds at least `length` bytes and begins with exactly
// those bytes; a buffer shorter than the signature fails without being read.
bool HasImageSignature(const uint8_t* data, uint32_t size, const char* prefix, uint32_t length)
{
    return data != nullptr && size >= length && std::memcmp(data, prefix, length) == 0;
}

// The whole file at a resolved path, in a memory-manager block.
struct FileBytes {
    // A null path skips the read and leaves data null and size 0; callers treat a null data as a
    // failed load.
    explicit FileBytes(const char* path) { data = path != nullptr ? LoadSave_LoadWholeFile(path, &size) : nullptr; }
    // Runs on every return path of the loaders that hold a FileBytes, so the block is freed after
    // failures as well as after success.
    ~FileBytes() { MemoryManager_Free(data); }
    // Copying is deleted so that two objects never free the same block.
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(data); }
    uint32_t size = 0;
    char* data = nullptr;
};

}  // namespace

// With keepAlpha the image is passed as an IBitmap, which picks the other CBitmap32 constructor. A
// converted bitmap that reports itself invalid is dropped, so callers only have to test for null.
std::unique_ptr<CBitmap32> Sprite_ConvertImage(TBitmap& image, bool removeBackground, bool smoothEdges,
                                               bool keepAlpha)
{
    std::unique_ptr<CBitmap32> bitmap =
        keepAlpha ? std::make_unique<CBitmap32>(static_cast<IBitmap&>(image), removeBackground, smoothEdges)
                  : std::make_unique<CBitmap32>(image, removeBackground, smoothEdges);
    return bitmap->IsValid() ? std::move(bitmap) : nullptr;
}

// Files that Skeleton_IsFile recognises are handed whole to the skeleton loader with the options'
// origin; any other file is read into memory and identified by its first bytes.
bool CSprite::LoadFromFile(const SpriteLoadOptions& options)
{
    if (Skeleton_IsFile(options.fileName))
        return Skeleton_LoadFile(this, options.fileName, options.xOrigin, options.yOrigin);
    FileBytes file(options.fileName);
    if (file.data == nullptr)
        return false;
    return LoadFromImageData(file.bytes(), file.size, options);
}

// Each decoder runs only when its signature matches, tried in the order JPEG, GIF, PNG. A failed
// decode falls through to the next check, and data matching none of the three returns false.
bool CSprite::LoadFromImageData(const uint8_t* data, uint32_t size, const SpriteLoadOptions& options)
{
    if (HasImageSignature(data, size, "\xFF\xD8\xFF", 3) && LoadJPEG(data, size, options))
        return true;
    if (HasImageSignature(data, size, "GIF8", 4) && LoadGIF(data, size, options))
        return true;
    return HasImageSignature(data, size, "\x89PNG", 4) && LoadPNG(data, size, options);
}

// The decoded pixels are freed here whether or not the strip could be cut from them.
bool CSprite::LoadJPEG(const uint8_t* data, uint32_t size, const SpriteLoadOptions& options)
{
    int32_t w = 0, h = 0;
    uint8_t* pixels = Image_DecodeJPEG(data, size, &w, &h);
    if (pixels == nullptr)
        return false;
    const bool loaded = LoadFromPixels(pixels, w, h, options);
    MemoryManager_Free(pixels);
    return loaded;
}

bool CSprite::LoadGIF(const uint8_t* data, uint32_t size, const SpriteLoadOptions& options)
{
    int32_t w = 0, h = 0;
    uint8_t* pixels = Image_DecodeGIF(data, size, &w, &h);
    if (pixels == nullptr)
        return false;
    const bool loaded = LoadFromPixels(pixels, w, h, options);
    MemoryManager_Free(pixels);
    return loaded;
}

// PNG pixels are released through Image_FreeDecoded rather than MemoryManager_Free, on the failure
// path as well as after use.
bool CSprite::LoadPNG(const uint8_t* data, uint32_t size, const SpriteLoadOptions& options)
{
    int32_t w = 0, h = 0;
    uint8_t* pixels = Image_DecodePNG(data, size, &w, &h, false);
    if (pixels == nullptr) {
        Image_FreeDecoded();
        return false;
    }
    const bool loaded = LoadFromPixels(pixels, w, h, options);
    Image_FreeDecoded();
    return loaded;
}

// Cuts the decoded pixels into frames, then sets placement from the options and builds textures,
// page entries, bounding box and masks in that order. Any failure before that clears the sprite.
bool CSprite::LoadFromPixels(const uint8_t* rgba, int32_t w, int32_t h, const SpriteLoadOptions& options)
{
    // The decoders give R, G, B, A bytes; the bitmap loader keeps 4-byte
    // pixels as they are and bitmaps read them as B, G, R, A.
    const size_t count = size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0);
    // Negative sizes count as 0, so no pixel is read; the 4 spare bytes keep the buffer non-empty
    // even then. Example: 3 x 2 pixels give a count of 6 and a 28-byte buffer.
    std::unique_ptr<uint8_t[]> bgra(new uint8_t[count * 4 + 4]);
    for (size_t i = 0; i < count; ++i) {
        // Bytes 0 and 2 trade places, turning R, G, B, A into B, G, R, A; green and alpha stay
        // where they are.
        bgra[i * 4 + 0] = rgba[i * 4 + 2];
        bgra[i * 4 + 1] = rgba[i * 4 + 1];
        bgra[i * 4 + 2] = rgba[i * 4 + 0];
        bgra[i * 4 + 3] = rgba[i * 4 + 3];
    }
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(bgra.get(), w, h));
    bgra.reset();
    const bool cut = loader != nullptr &&
                     LoadStrip(*loader, options.removeBackground, options.smooth, options.frames, options.keepAlpha);
    // A missing loader or a failed cut clears whatever LoadStrip left behind.
    if (!cut) {
        Clear();
        return false;
    }
    precise = options.precise;
    xOrigin = options.xOrigin;
    yOrigin = options.yOrigin;
    bboxMode = SpriteBBox_Automatic;
    // Textures of images loaded at run time are always sent at once.
    preload = true;
    CreateTextures();
    CreatePageEntries();
    ComputeBoundingBox();
    BuildMasks();
    return true;
}

// Only the loader's first image is used. The sprite is cleared but keeps its table name and index,
// and its transparent and smooth flags are set before any check, so they stand even when loading
// fails.
bool CSprite::LoadStrip(const IBitmapLoader& loader, bool removeBackground, bool smoothEdges, int32_t frames,
                        bool keepAlpha)
{
    std::unique_ptr<TBitmap> image(loader.GetCount() > 0 ? loader.CreateBitmap(0) : nullptr);
    const char* savedName = name;
    const int32_t savedIndex = index;
    Clear();
    name = savedName;
    index = savedIndex;
    transparent = removeBackground;
    smooth = smoothEdges;
    if (image == nullptr) {
        MainConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return false;
    }
    // A frame count below 1 is read as one frame covering the whole image.
    if (frames < 1)
        frames = 1;
    // A frame count past the image's width would cut frames of no pixels.
    if (frames > image->GetWidth()) {
        MainConsole->Output("CSprite::LoadStrip :: %d frames do not fit an image %d pixels wide\n", frames,
                            image->GetWidth());
        return false;
    }
    std::unique_ptr<CBitmap32> whole = Sprite_ConvertImage(*image, removeBackground, smoothEdges, keepAlpha);
    image.reset();
    if (whole == nullptr)
        return false;
    // Integer division drops the leftover columns: a 100-pixel strip cut into 3 frames gives
    // frames 33 pixels wide at x 0, 33 and 66, and column 99 is never used.
    const int32_t frameWidth = whole->GetWidth() / frames;
    width = frameWidth;
    height = whole->GetHeight();
    for (int32_t i = 0; i < frames; ++i) {
        auto frame = std::make_unique<CBitmap32>(*whole, i * frameWidth, 0, frameWidth, height);
        if (!frame->IsValid()) {
            // A bad frame clears the frames already kept, then puts back the name and index saved
            // at the start.
            Clear();
            name = savedName;
            index = savedIndex;
            return false;
        }
        bitmaps.push_back(std::move(frame));
    }
    // frameCount is set only once every frame is in place.
    frameCount = frames;
    return true;
}

// The kind becomes vector only when VectorSprite_Load succeeds; the file's block is freed on every
// return.
bool CSprite::LoadVectorFile(const char* path, int32_t x, int32_t y)
{
    FileBytes file(path);
    if (file.data == nullptr)
        return false;
    if (!VectorSprite_Load(this, file.bytes(), file.size, x, y))
        return false;
    kind = SpriteKind_Vector;
    return true;
}
