#pragma once
// The background assets (the BGND chunk): images that rooms tile and
// stretch, and the tile sets of tilemap layers; and backgrounds that
// scripts make at run time. A background's pixels live either on a texture
// page of the data file (an entry it does not own) or in a bitmap of its
// own with a texture and an owned entry made from it. Slots never move; a
// deleted background leaves its slot empty. Main thread only.

#include <cstdint>
#include <memory>

class CBitmap32;
class TBitmap;
struct TexturePageEntry;
struct WadChunk;

// The tile set of a new-object-model background (tile set version 2).
struct BackgroundTileSet {
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t borderX = 0, borderY = 0;
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int64_t frameTime = 0;                 // microseconds per animation frame
    const uint8_t* tileIds = nullptr;      // tileCount x framesPerTile u32, in the data image
};

class CBackground {
public:
    CBackground();
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    void Clear();
    // A BGND record (already checked by the reader).
    void LoadFromData(TexturePageEntry* entry, bool transparent, bool smooth, bool preload,
                      const BackgroundTileSet& tiles);
    // Reads the file at a resolved path and decodes it; true even when the
    // file cannot be read or decoded (the background is then empty).
    bool LoadFromFile(const char* path, bool removeBackground, bool smooth, bool preload, bool keepAlpha);
    // JPEG, GIF or PNG by the first bytes; false (logged with `name`) when
    // none decodes.
    bool LoadFromImageData(const char* name, const uint8_t* data, uint32_t size, bool removeBackground,
                           bool smooth, bool preload, bool keepAlpha);
    void CreateFromBitmap(TBitmap& image, bool removeBackground, bool smooth, bool preload, bool keepAlpha);
    void CreateColour(int32_t width, int32_t height, uint32_t colour, bool preload);
    void CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind,
                        bool preload);
    void Assign(const CBackground& source);
    bool MakeOwnBitmap();
    void SetAlphaFromBackground(const CBackground& source);
    void EnsurePageEntry();
    void InitTexture();
    void FreeTexture();

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool GetTransparent() const { return m_transparent; }
    bool GetSmooth() const { return m_smooth; }
    bool GetPreload() const { return m_preload; }
    // The page entry's handle when there is an entry, else the texture id.
    int32_t GetTexture() const;
    const CBitmap32* GetBitmap() const { return m_bitmap.get(); }
    TexturePageEntry* GetPageEntry() const { return m_entry; }
    bool OwnsPageEntry() const { return m_entryOwned; }
    int32_t GetTextureId() const { return m_texture; }
    const BackgroundTileSet& GetTileSet() const { return m_tiles; }

    void DrawSimple(float x, float y);
    void DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  uint32_t colour, float alpha);
    // A part of the image, scaled and turned (degrees), corner colours
    // top-left, top-right, bottom-right, bottom-left.
    void DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                     float alpha);
    void DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float viewLeft,
                   float viewTop, float viewWidth, float viewHeight, uint32_t colour, float alpha);

private:
    // The texture from the bitmap (none without one), preloaded when asked,
    // and the owned entry over it.
    void TextureSteps();
    void FreeOwnedEntry();

    int32_t m_width = 0, m_height = 0;
    bool m_transparent = false, m_smooth = false, m_preload = false;
    int32_t m_texture = -1;
    std::unique_ptr<CBitmap32> m_bitmap;
    TexturePageEntry* m_entry = nullptr;
    bool m_entryOwned = false;
    BackgroundTileSet m_tiles;
};

// The table.
void Background_Init();
// The BGND reader; false, with the load error set, for a damaged chunk.
bool Background_Load(const WadChunk& chunk);
CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);
// The lowest index whose name is exactly `name`; -1 for none.
int32_t Background_FindByName(const char* name);
const char* Background_GetName(int32_t index);
int32_t Background_Count();
// Appends an empty background named "__newbackground<index>".
int32_t Background_Create();
// Files are looked for in the save area, then beside the game (addresses
// are fetched by runner/net/BackgroundAdd.h).
int32_t Background_AddFromFile(const char* name, bool removeBackground, bool smooth, bool preload);
int32_t Background_AddAlpha(const char* name, bool preload);
bool Background_ReplaceFromFile(int32_t index, const char* name, bool removeBackground, bool smooth,
                                bool preload);
// The slot's background, made empty when the slot has none; null for an
// index outside the table.
CBackground* Background_Fill(int32_t index);
bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload);
bool Background_Assign(int32_t destination, int32_t source);
int32_t Background_Duplicate(int32_t index);
bool Background_Delete(int32_t index);
// Makes the textures of every background (graphics start).
void Background_InitTextures();
// Shut-down: every background is freed.
void Background_FreeAll();

// The size of the background with the index; false when there is none.
bool Background_GetSize(int32_t index, int32_t* width, int32_t* height);
// The animation of a tile set: frames per tile and microseconds per frame;
// false when the tile set does not exist.
bool Tileset_GetAnimation(int32_t background, int32_t* framesPerTile, int64_t* frameTime);
// Tiled over the view rectangle, and a part of it, both at the current
// draw depth.
void Background_DrawTiled(int32_t index, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                          float left, float top, float width, float height, uint32_t colour, float alpha);
void Background_DrawPart(int32_t index, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, uint32_t colour, float alpha);
