// Fonts read from font files with FreeType: the file's bytes stay with the
// font (the face reads them), every character's metrics are taken at once,
// and the images are rendered on demand into the font's glyph cache.
#include "runner/data/Font.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "runner/core/Console.h"
#include "runner/data/FontTable.h"
#include "runner/data/GlyphCache.h"
#include "runner/graphics/TextureObject.h"
#include "runner/support/FileSystem.h"
#include "runner/support/SaveSandbox.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace font_file {
namespace {

constexpr int32_t kDpi = 96;
// A font file larger than this is refused rather than held in memory.
constexpr long kLargestFile = 64L * 1024 * 1024;
// Sizes above this many points would make single glyph images of tens of
// megabytes; FreeType is not asked for them.
constexpr float kLargestSize = 1000.0f;
// Cells are this much larger than a glyph, padding included.
constexpr int32_t kCellMargin = 4;

// 26.6 fixed point to whole pixels, rounded up.
int32_t Rounded(FT_Pos v)
{
    return int32_t((v + 63) >> 6);
}

int16_t Field(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// The whole file, or false when it does not open, cannot be read or is too
// large to keep.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    // Opened beneath its folder and never waiting on a pipe, as every file
    // a game reads.
    const int fd = path.empty() ? -1 : File_OpenRegular(path);
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= kLargestFile && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(size_t(size));
        ok = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
    }
    std::fclose(file);
    return ok;
}

// The save area first, then the game's folder.
bool FindFontFile(const char* name, std::vector<uint8_t>* bytes)
{
    const std::string saved = SaveSandbox_WritePathQuiet(name);
    if (!saved.empty() && File_CanOpen(saved))
        return ReadWholeFile(saved, bytes);
    const std::string read = SaveSandbox_ReadPath(name);
    return !read.empty() && File_CanOpen(read) && ReadWholeFile(read, bytes);
}

}  // namespace
}  // namespace font_file

using namespace font_file;

void CFontKW::InitFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last)
{
    Clear();
    m_faceName = fileName != nullptr ? fileName : "";
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    m_charset = 0;
    m_first = std::max(first, 0);
    m_last = std::min(last, 255);
    m_antialias = Font_AddAntialias ? 3 : 0;
    LoadFreeType();
    if (m_textureId < 0)
        CreateAlphaTexture();
}

void CFontKW::LoadFreeType()
{
    const char* name = m_faceName.c_str();
    if (!FindFontFile(name, &m_fileBytes)) {
        m_fileBytes.clear();
        DebugConsole->Output("FreeType :: unable to find font file %s\n", name);
        return;
    }
    FT_Library library = Font_FreeTypeLibrary();
    FT_Face face = nullptr;
    FT_Error error = library != nullptr ? FT_New_Memory_Face(library, m_fileBytes.data(), FT_Long(m_fileBytes.size()),
                                                             0, &face)
                                        : FT_Err_Invalid_Library_Handle;
    if (error != 0) {
        MainConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", unsigned(error),
                            int(error), name);
        return;
    }
    m_face = face;
    // The size is the script's: anything FreeType could not hold in 26.6
    // units, or would render into huge images, is refused like a size
    // FreeType refuses.
    error = m_size > 0.0f && m_size <= kLargestSize
                ? FT_Set_Char_Size(face, 0, FT_F26Dot6(m_size * 64.0f), kDpi, kDpi)
                : FT_Err_Invalid_Pixel_Size;
    if (error != 0) {
        MainConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", unsigned(error),
                            int(error));
        return;
    }
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) {
        MainConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n",
                            unsigned(error), int(error));
        return;
    }
    const FT_Size_Metrics& metrics = face->size->metrics;
    FontGlyph space{};
    space.character = 32;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), FT_LOAD_DEFAULT) == 0)
        space.shift = Field(Rounded(face->glyph->metrics.horiAdvance));
    m_ownedGlyphs.push_back(space);
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
        // A glyph record holds 16-bit characters; the rest cannot be asked
        // for and would only take the place of other characters.
        if (c > 0xFFFF || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
            continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        FontGlyph glyph{};
        glyph.character = uint16_t(c);
        glyph.x = glyph.y = -1;
        glyph.width = Field(Rounded(m.width));
        glyph.height = Field(Rounded(metrics.ascender + m.height - m.horiBearingY));
        glyph.shift = Field(Rounded(m.horiAdvance));
        glyph.offset = Field(Rounded(m.horiBearingX));
        m_ownedGlyphs.push_back(glyph);
    }
    SortGlyphs();
    m_lineHeight = Rounded(metrics.height);

    const int64_t count = int64_t(m_glyphs.size());
    const int64_t wanted = m_last > m_first ? std::min<int64_t>(m_last - m_first + 1, count) : count;
    // The size is the script's: kept to what a texture can be.
    const int32_t start = std::clamp<int32_t>(Font_TexturePageSize, 1, Graphics_GetMaxTextureSize());
    const int32_t side = GlyphCache_FitSide(start, Rounded(metrics.max_advance) + kCellMargin,
                                            m_lineHeight + kCellMargin, wanted);
    auto cache = std::make_unique<GlyphCache>();
    if (!cache->Init(side, side, face, int32_t(std::max<int64_t>(wanted, 1))))
        return;
    m_cache = std::move(cache);
    m_cells.assign(m_glyphs.size(), nullptr);
    m_textureId = m_cache->TextureId();
    m_textureWidth = m_cache->TextureWidth();
    m_textureHeight = m_cache->TextureHeight();
    m_texelInset = 0.0f;
}
