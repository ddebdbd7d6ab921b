#pragma once
// CFontKW: one font, the glyphs text is measured and drawn with. A font
// comes from a FONT record (glyph rectangles on a texture-page entry that
// live in the data image), from a sprite (one frame per glyph), from a font
// file read with FreeType (glyphs rendered on demand into a glyph cache
// texture), or from the tables of the two fallback fonts of text drawing.
//
// Text reaches a font as a code-point text: 32-bit code points ended by 0.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GlyphCache;
struct GlyphCacheCell;
struct TexturePageEntry;
struct FT_FaceRec_;
struct BuiltinFontRecord;

// One glyph; 16 bytes, then `kerningCount` pairs of (other character,
// amount), i16 each. Records of the data file are used in place. For a
// sprite font `width` is the sprite frame; for a font file, x and y are -1
// while the glyph has no cell in the glyph cache.
struct FontGlyph {
    uint16_t character;
    int16_t x, y;
    int16_t width, height;
    int16_t shift;   // advance to the next glyph, before scaling
    int16_t offset;  // image left of the pen, before scaling
    uint16_t kerningCount;
};
static_assert(sizeof(FontGlyph) == 16, "glyph records are read in place from the data image");

// The glyph whose character stands for one the font lacks.
inline constexpr uint32_t Font_MissingGlyphCharacter = 0x25AF;

// Number of code points before the terminating 0; 0 for null.
int32_t CodePointText_Length(const uint32_t* text);

class CFontKW {
public:
    CFontKW();
    virtual ~CFontKW();
    CFontKW(const CFontKW&) = delete;
    CFontKW& operator=(const CFontKW&) = delete;

    // Frees what the font owns (face name, file bytes, FreeType face, owned
    // glyphs, cells, texture) and goes back to the empty font: size 12,
    // characters 32 to 128, scales 1, no texture.
    void Clear();

    // Fills the font from a FONT record that lies in the current data image
    // (the caller has checked every offset, count and string of it).
    bool LoadFromData(const uint8_t* record, int32_t bytecodeVersion);
    // A font file read with FreeType: characters clamped to 0..255, the
    // antialias setting of the font table. A file that cannot be found or
    // read leaves a font without glyphs.
    void InitFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
    // One glyph per frame of the sprite, for the characters of the UTF-8
    // map; a sprite without frames (or none) leaves the font empty.
    void InitFromSprite(int32_t sprite, const char* characterMap, bool proportional, int32_t separation);
    // The "debug" fallback font: one 4-byte entry (x, y, width, height) per
    // character first..last, on a texture of 256 x 128 pixels.
    void InitFromGlyphTable(const uint8_t* table, int32_t first, int32_t last, int32_t textureId);
    // The "builtin" fallback font from the record the program carries: its
    // PNG becomes the font's own texture (freed with the font), covered by
    // a page entry of its own. A PNG that does not decode leaves the
    // glyphs without a texture: text measures but draws nothing.
    void InitFromBuiltin(const BuiltinFontRecord& record);

    // The glyph of a character, the missing-glyph character's when there is
    // none, or null. A font file's glyph is rendered into the cache first.
    const FontGlyph* GetGlyph(uint32_t character);
    // The glyph's shift, unscaled; 0 without a glyph.
    int32_t GetCharShift(uint32_t character);
    // Truncated after every glyph: 1.5 x three shifts of 5 is 21.
    int32_t GetTextWidth(const uint32_t* text);
    int32_t GetTextHeight(const uint32_t* text) const;

    // One line with its top-left pen position at (x, y); colours 0xBBGGRR,
    // alpha 0..1, angles in degrees counter-clockwise. Colour 1 is the top
    // left corner of the line, 2 top right, 3 bottom right, 4 bottom left.
    void Draw(float x, float y, const uint32_t* text, uint32_t colour, float alpha);
    void DrawColour(float x, float y, const uint32_t* text, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                    uint32_t colour4, float alpha);
    void DrawTransformed(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                         uint32_t colour, float alpha);
    void DrawTransformedColour(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                               uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);

    // The texture-page entry when the font has one, else null and the
    // texture id through `GetTextureId`.
    TexturePageEntry* GetTexturePageEntry() const { return m_entry; }
    int32_t GetTextureId() const { return m_textureId; }
    void FreeTexture();

    const char* GetFontName() const { return m_faceName.c_str(); }
    float GetSize() const { return m_size; }
    bool IsBold() const { return m_bold; }
    bool IsItalic() const { return m_italic; }
    int32_t GetFirst() const { return m_first; }
    int32_t GetLast() const { return m_last; }
    int32_t GetCharset() const { return m_charset; }
    int32_t GetAntialias() const { return m_antialias; }
    int32_t GetAscenderOffset() const { return m_ascenderOffset; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    int32_t GetSpriteIndex() const { return m_sprite; }
    float GetXScale() const { return m_xscale; }
    float GetYScale() const { return m_yscale; }
    int32_t GetGlyphCount() const { return int32_t(m_glyphs.size()); }
    const FontGlyph* GetGlyphAt(int32_t index) const { return m_glyphs[size_t(index)]; }
    const GlyphCache* GetGlyphCache() const { return m_cache.get(); }

private:
    // The glyph table and glyph cache from the file bytes (font files).
    void LoadFreeType();
    // A texture from the (empty) alpha bitmap, for a font left without one.
    void CreateAlphaTexture();
    const FontGlyph* FindGlyph(uint32_t character) const;
    // Sorts the pointer table by character and sets the line height to the
    // tallest glyph.
    void SortGlyphs();
    void DrawSprite(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                    const uint32_t colours[4], float alpha, bool general);
    void DrawGlyphQuads(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                        uint32_t colour, float alpha);

    std::string m_faceName;
    float m_size = 12.0f;
    int32_t m_ascenderOffset = 0;
    bool m_bold = false;
    bool m_italic = false;
    int32_t m_charset = 0;
    int32_t m_antialias = 0;
    int32_t m_first = 32;
    int32_t m_last = 128;
    int32_t m_sprite = -1;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    int32_t m_lineHeight = 0;
    std::vector<uint8_t> m_alpha;  // coverage bitmap, texture width x height
    int32_t m_textureId = -1;
    TexturePageEntry* m_entry = nullptr;
    bool m_ownsEntry = false;
    std::vector<const FontGlyph*> m_glyphs;  // sorted by character
    std::vector<FontGlyph> m_ownedGlyphs;    // sprite, table and file fonts
    float m_xscale = 1.0f;
    float m_yscale = 1.0f;
    float m_texelInset = 0.0f;
    std::vector<uint8_t> m_fileBytes;  // the FreeType face reads them
    FT_FaceRec_* m_face = nullptr;
    std::unique_ptr<GlyphCache> m_cache;
    std::vector<GlyphCacheCell*> m_cells;  // per glyph, null while uncached
};
