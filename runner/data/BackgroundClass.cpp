// One background: its size and flags, where its pixels live, its tile set,
// and the drawing the room and the built-ins call.
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/Background.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/Image.h"
#include "runner/data/TextureDataLink.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/support/LoadSave.h"

namespace {

// DrawExt and DrawGeneral take degrees but hand radians to the page-entry and texture draw calls;
// 90 degrees becomes about 1.5708.
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

bool HasSignature(const uint8_t* data, uint32_t size, const char* prefix, uint32_t length)
{
    // A match needs a non-null buffer of at least `length` bytes that begins with the prefix, so a
    // short buffer is never compared past its end.
    return data != nullptr && size >= length && std::memcmp(data, prefix, length) == 0;
}

// Decoded RGBA pixels as a plain 32-bit bitmap (B, G, R, A bytes).
std::unique_ptr<TBitmap> BackgroundBitmapFromRGBA(const uint8_t* rgba, int32_t width, int32_t height)
{
    auto bitmap = std::unique_ptr<TBitmap>(TBitmap_Create());
    bitmap->SetFormat(BitmapFormat_32Bit);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    int32_t pitch = 0;
    // The pitch is the locked row's byte width, which may exceed width*4, so output rows are
    // addressed through it while the input rows are tightly packed at width*4.
    uint8_t* out = bitmap->Lock(0, nullptr, &pitch);
    if (out == nullptr)
        return nullptr;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* in = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
            uint8_t* o = out + size_t(y) * size_t(pitch) + size_t(x) * 4;
            // The first and third bytes are swapped: input R,G,B,A is written as B,G,R,A, with
            // alpha kept in place.
            o[0] = in[2];
            o[1] = in[1];
            o[2] = in[0];
            o[3] = in[3];
        }
    bitmap->Unlock();
    return bitmap;
}

}  // namespace

// The constructor and the destructor both go through Clear, so a background ends with no bitmap,
// texture, owned page entry or tile set.
CBackground::CBackground() { Clear(); }

CBackground::~CBackground() { Clear(); }

void CBackground::FreeOwnedEntry()
{
    // Only an entry made by EnsurePageEntry is released and deleted. An entry handed in by
    // LoadFromData belongs to the texture page data and is only forgotten.
    if (m_entryOwned && m_entry != nullptr) {
        TexturePage_ReleaseHandle(m_entry);
        delete m_entry;
    }
    m_entry = nullptr;
    m_entryOwned = false;
}

void CBackground::Clear()
{
    m_bitmap.reset();
    m_width = m_height = 0;
    m_transparent = m_smooth = m_preload = false;
    FreeOwnedEntry();
    FreeTexture();
    m_tiles = BackgroundTileSet{};
}

void CBackground::LoadFromData(TexturePageEntry* entry, bool transparent, bool smooth, bool preload,
                               const BackgroundTileSet& tiles)
{
    // Clear runs first so that an earlier texture and owned entry are released. The given entry is
    // then kept as shared, not owned.
    Clear();
    m_entry = entry;
    m_entryOwned = false;
    if (entry != nullptr) {
        // The size is the entry's bounding size; with a null entry it stays 0 by 0.
        m_width = entry->boundingWidth;
        m_height = entry->boundingHeight;
    }
    m_transparent = transparent;
    m_smooth = smooth;
    m_preload = preload;
    m_tiles = tiles;
}

bool CBackground::LoadFromFile(const char* path, bool removeBackground, bool smooth, bool preload, bool keepAlpha)
{
    uint32_t size = 0;
    char* data = path != nullptr ? LoadSave_LoadWholeFile(path, &size) : nullptr;
    // The old texture is freed before decoding, whatever the outcome. The result is true in every
    // case, so callers such as Background_ReplaceFromFile get true even when nothing was read.
    FreeTexture();
    if (data != nullptr && size > 0)
        LoadFromImageData(path, reinterpret_cast<const uint8_t*>(data), size, removeBackground, smooth, preload,
                          keepAlpha);
    MemoryManager_Free(data);
    return true;
}

bool CBackground::LoadFromImageData(const char* name, const uint8_t* data, uint32_t size, bool removeBackground,
                                    bool smooth, bool preload, bool keepAlpha)
{
    int32_t w = 0, h = 0;
    uint8_t* pixels = nullptr;
    bool png = false;
    // Formats are recognised by their leading bytes and tried in a fixed order: JPEG, then GIF,
    // then PNG. A later decoder runs only if no pixels came back from an earlier one.
    if (HasSignature(data, size, "\xFF\xD8\xFF", 3))
        pixels = Image_DecodeJPEG(data, size, &w, &h);
    if (pixels == nullptr && HasSignature(data, size, "GIF8", 4))
        pixels = Image_DecodeGIF(data, size, &w, &h);
    if (pixels == nullptr && HasSignature(data, size, "\x89PNG", 4)) {
        pixels = Image_DecodePNG(data, size, &w, &h, false);
        png = true;
    }
    std::unique_ptr<TBitmap> image = pixels != nullptr ? BackgroundBitmapFromRGBA(pixels, w, h) : nullptr;
    // PNG output is released through Image_FreeDecoded and the other decoders' output through
    // MemoryManager_Free; `png` records which decoder was last tried.
    if (png)
        Image_FreeDecoded();
    else
        MemoryManager_Free(pixels);
    // A null image covers three cases: no known signature, a failed decode, or a failed bitmap
    // lock. A null name prints as an empty string.
    if (image == nullptr) {
        DebugConsole->Output("Failed to decode background data in %s\n", name != nullptr ? name : "");
        return false;
    }
    CreateFromBitmap(*image, removeBackground, smooth, preload, keepAlpha);
    return true;
}

void CBackground::CreateFromBitmap(TBitmap& image, bool removeBackground, bool smooth, bool preload, bool keepAlpha)
{
    Clear();
    m_transparent = removeBackground;
    m_smooth = smooth;
    m_preload = preload;
    m_width = image.GetWidth();
    m_height = image.GetHeight();
    const int32_t most = Graphics_GetMaxTextureSize();
    // An image wider or taller than the texture limit is not used. The size is clipped to the
    // limit and a single-colour bitmap of that size takes its place; for example, with a limit of
    // 4096, a 5000×300 image becomes a 4096×300 plain bitmap.
    if (m_width > most || m_height > most) {
        DebugConsole->Output(
            "Error creating background: image width or height exceeds maximum texture size of %d\n", most);
        m_width = std::min(m_width, most);
        m_height = std::min(m_height, most);
        CBitmap32 red(m_width, m_height, 0x0000FFu);
        std::unique_ptr<TBitmap> stand(red.ToTBitmap());
        if (stand != nullptr)
            m_bitmap = std::make_unique<CBitmap32>(static_cast<IBitmap&>(*stand), removeBackground, smooth);
    } else if (keepAlpha) {
        m_bitmap = std::make_unique<CBitmap32>(static_cast<IBitmap&>(image), removeBackground, smooth);
    } else {
        m_bitmap = std::make_unique<CBitmap32>(image, removeBackground, smooth);
    }
    // An invalid bitmap is dropped, so TextureSteps then makes no texture (-1) and no owned entry.
    if (m_bitmap != nullptr && !m_bitmap->IsValid())
        m_bitmap.reset();
    TextureSteps();
}

void CBackground::CreateColour(int32_t width, int32_t height, uint32_t colour, bool preload)
{
    Clear();
    m_preload = preload;
    m_bitmap = std::make_unique<CBitmap32>(width, height, colour);
    if (!m_bitmap->IsValid())
        m_bitmap.reset();
    // The size is read back from the bitmap, and becomes 0 by 0 when it was invalid.
    m_width = m_bitmap != nullptr ? m_bitmap->GetWidth() : 0;
    m_height = m_bitmap != nullptr ? m_bitmap->GetHeight() : 0;
    TextureSteps();
}

void CBackground::CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind,
                                 bool preload)
{
    Clear();
    m_preload = preload;
    m_bitmap = std::make_unique<CBitmap32>(width, height, colour1, colour2, kind);
    if (!m_bitmap->IsValid())
        m_bitmap.reset();
    m_width = m_bitmap != nullptr ? m_bitmap->GetWidth() : 0;
    m_height = m_bitmap != nullptr ? m_bitmap->GetHeight() : 0;
    TextureSteps();
}

void CBackground::TextureSteps()
{
    // The texture is rebuilt before the entry, because EnsurePageEntry stores the current texture
    // id in the entry it makes.
    FreeTexture();
    m_texture = m_bitmap != nullptr ? Texture_CreateFromBitmap(m_bitmap.get()) : -1;
    if (m_preload && m_texture >= 0)
        Texture_Preload(m_texture);
    EnsurePageEntry();
}

void CBackground::EnsurePageEntry()
{
    // An entry shared from the file data is left alone; only an owned entry is replaced.
    if (m_entry != nullptr && !m_entryOwned)
        return;
    FreeOwnedEntry();
    if (m_bitmap == nullptr)
        return;
    // Page entry fields are 16-bit, so sides are clamped. For example, a width of 40000 is stored
    // as 32767.
    const int16_t w = int16_t(std::min(m_bitmap->GetWidth(), int32_t(INT16_MAX)));
    const int16_t h = int16_t(std::min(m_bitmap->GetHeight(), int32_t(INT16_MAX)));
    // The entry covers the whole bitmap at the origin with no trimming. The last field keeps the
    // texture id's low 16 bits, so id -1 (no texture) is stored as -1 again.
    m_entry = new TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(uint16_t(uint32_t(m_texture) & 0xFFFF))};
    m_entryOwned = true;
}

void CBackground::InitTexture()
{
    // Unlike TextureSteps, no entry is made here; only an owned entry has its texture page
    // updated. Background_InitTextures calls EnsurePageEntry afterwards.
    FreeTexture();
    m_texture = m_bitmap != nullptr ? Texture_CreateFromBitmap(m_bitmap.get()) : -1;
    if (m_preload && m_texture >= 0)
        Texture_Preload(m_texture);
    if (m_entryOwned && m_entry != nullptr)
        m_entry->texturePage = int16_t(uint16_t(uint32_t(m_texture) & 0xFFFF));
}

void CBackground::FreeTexture()
{
    // -1 marks no texture, so calling this twice frees only once.
    if (m_texture >= 0)
        Texture_Free(m_texture);
    m_texture = -1;
}

void CBackground::Assign(const CBackground& source)
{
    // Self-assignment is skipped because Clear would first empty the source.
    if (&source == this)
        return;
    Clear();
    m_width = source.m_width;
    m_height = source.m_height;
    m_transparent = source.m_transparent;
    m_smooth = source.m_smooth;
    m_preload = source.m_preload;
    // A shared entry is taken over by pointer, while an owned entry is not taken. Instead, a new
    // one is built at the end from this background's own bitmap and texture. The tile set is not
    // carried over, so Clear leaves it empty.
    const bool shared = source.m_entry != nullptr && !source.m_entryOwned;
    if (shared)
        m_entry = source.m_entry;
    if (source.m_bitmap != nullptr)
        m_bitmap = std::make_unique<CBitmap32>(*source.m_bitmap);
    m_texture = m_bitmap != nullptr ? Texture_CreateFromBitmap(m_bitmap.get()) : -1;
    if (m_preload && m_texture >= 0)
        Texture_Preload(m_texture);
    if (!shared)
        EnsurePageEntry();
}

bool CBackground::MakeOwnBitmap()
{
    // This runs only for a background that has a page entry but no bitmap yet, such as one loaded
    // from the file. A second call returns false.
    if (m_bitmap != nullptr || m_entry == nullptr)
        return false;
    const TexturePageEntry e = *m_entry;
    if (e.sourceWidth <= 0 || e.sourceHeight <= 0)
        return false;
    // The entry's source rectangle is read back from its texture page as RGBA.
    uint8_t* rgba = Texture_GrabRect(e.texturePage, e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight);
    if (rgba == nullptr)
        return false;
    // The ratio is the page's scale between target and source. For example, source width 50 with
    // target width 100 gives 2, so bounding width 100 becomes 50 pixels and targetX 10 becomes
    // left 5. The image is rebuilt at the page's resolution, with trimmed margins restored.
    float ratio = float(e.targetWidth) / float(e.sourceWidth);
    // A zero target width, or one that makes the ratio non-positive or NaN, falls back to 1.
    // sourceWidth is known to be positive here.
    if (!(ratio > 0.0f))
        ratio = 1.0f;
    const int32_t w = int32_t(float(e.boundingWidth) / ratio), h = int32_t(float(e.boundingHeight) / ratio);
    const int32_t left = int32_t(float(e.targetX) / ratio), top = int32_t(float(e.targetY) / ratio);
    // Pixels outside the copied rectangle stay 0, which is fully transparent.
    std::vector<uint8_t> whole(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4, 0);
    for (int32_t y = 0; y < e.sourceHeight; ++y)
        for (int32_t x = 0; x < e.sourceWidth; ++x) {
            const int32_t tx = left + x, ty = top + y;
            // Source pixels landing outside the bounding box are dropped rather than written past
            // the buffer.
            if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                continue;
            std::memcpy(&whole[(size_t(ty) * size_t(w) + size_t(tx)) * 4],
                        rgba + (size_t(y) * size_t(e.sourceWidth) + size_t(x)) * 4, 4);
        }
    MemoryManager_Free(rgba);
    std::unique_ptr<TBitmap> image = w > 0 && h > 0 ? BackgroundBitmapFromRGBA(whole.data(), w, h) : nullptr;
    if (image == nullptr)
        return false;
    auto bitmap = std::make_unique<CBitmap32>(static_cast<IBitmap&>(*image), false, false);
    if (!bitmap->IsValid())
        return false;
    m_bitmap = std::move(bitmap);
    m_width = m_bitmap->GetWidth();
    m_height = m_bitmap->GetHeight();
    // The shared entry is forgotten, and TextureSteps then makes an owned entry for the new
    // texture.
    FreeOwnedEntry();
    TextureSteps();
    // Drawn at the size of the background it came from.
    const int32_t scale = int32_t(ratio);
    // Only the integer part of the ratio is applied. A ratio of 1.5 gives scale 1 and leaves the
    // entry as built, while 2 doubles its target and bounding sizes.
    if (scale > 1 && m_entry != nullptr) {
        m_entry->targetWidth = int16_t(std::min<int32_t>(m_entry->targetWidth * scale, INT16_MAX));
        m_entry->targetHeight = int16_t(std::min<int32_t>(m_entry->targetHeight * scale, INT16_MAX));
        m_entry->boundingWidth = m_entry->targetWidth;
        m_entry->boundingHeight = m_entry->targetHeight;
        m_width = m_entry->boundingWidth;
        m_height = m_entry->boundingHeight;
    }
    return true;
}

void CBackground::SetAlphaFromBackground(const CBackground& source)
{
    // Backgrounds loaded from the file hold only a page entry, so both need a bitmap of their own
    // first (Background_Duplicate makes one).
    if (m_bitmap == nullptr || source.m_bitmap == nullptr) {
        DebugConsole->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    m_bitmap->SetAlphaFrom(*source.m_bitmap);
    // The texture and owned entry are rebuilt so that drawing shows the new alpha.
    TextureSteps();
}

int32_t CBackground::GetTexture() const
{
    // A page entry wins over the bare texture, including a shared entry.
    return m_entry != nullptr ? TexturePage_GetHandle(m_entry) : m_texture;
}

void CBackground::DrawSimple(float x, float y)
{
    // Each draw uses the page entry if there is one, else the texture, and draws nothing when
    // neither exists.
    if (m_entry != nullptr)
        PageEntry_DrawSimple(m_entry, x, y);
    else if (m_texture >= 0)
        Texture_DrawSimple(m_texture, x, y);
}

void CBackground::DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    const float radians = angle * kRadiansPerDegree;
    if (m_entry != nullptr)
        PageEntry_DrawExt(m_entry, 0, 0, x, y, xscale, yscale, radians, colour, alpha);
    else if (m_texture >= 0)
        Texture_DrawExt(m_texture, 0, 0, x, y, xscale, yscale, radians, colour, alpha);
}

void CBackground::DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha)
{
    // Non-positive or NaN sizes, and a background of zero size, draw nothing. Otherwise the scale
    // maps the background onto the box; for example, 64 wide into 128 gives xscale 2.
    if (!(width > 0) || !(height > 0) || m_width == 0 || m_height == 0)
        return;
    DrawExt(x, y, width / float(m_width), height / float(m_height), 0, colour, alpha);
}

void CBackground::DrawPart(float left, float top, float width, float height, float x, float y, float xscale,
                           float yscale, uint32_t colour, float alpha)
{
    // Parts are drawn unrotated (angle 0).
    if (m_entry != nullptr)
        PageEntry_DrawPart(m_entry, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
    else if (m_texture >= 0)
        Texture_DrawPart(m_texture, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
}

void CBackground::DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                              float yscale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                              uint32_t colour4, float alpha)
{
    const float radians = angle * kRadiansPerDegree;
    if (m_entry != nullptr)
        PageEntry_DrawGeneral(m_entry, left, top, width, height, x, y, xscale, yscale, radians, colour1, colour2,
                              colour3, colour4, alpha);
    else if (m_texture >= 0)
        Texture_DrawGeneral(m_texture, left, top, width, height, x, y, xscale, yscale, radians, colour1, colour2,
                            colour3, colour4, alpha);
}

void CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float viewLeft,
                            float viewTop, float viewWidth, float viewHeight, uint32_t colour, float alpha)
{
    // Tiling starts from the image's own origin (offsets 0, 0).
    if (m_entry != nullptr)
        PageEntry_DrawTiled(m_entry, 0, 0, x, y, xscale, yscale, htiled, vtiled, viewLeft, viewTop, viewWidth,
                            viewHeight, colour, alpha);
    else if (m_texture >= 0)
        Texture_DrawTiled(m_texture, 0, 0, x, y, xscale, yscale, htiled, vtiled, viewLeft, viewTop, viewWidth,
                          viewHeight, colour, alpha);
}
