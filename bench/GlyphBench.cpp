// Glyphs of a font file: lines drawn into the vertex batch with every glyph
// in the cache, lines with more distinct characters than cells (every glyph
// rendered again, batch flushes counted), FreeType's own load-and-render of
// the same glyphs as the anchor, measuring a 1,000-character line, and
// reading a face (font_add). CPU only: no device, the batch is emptied per
// line.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runner/data/Font.h"
#include "runner/data/FontTable.h"
#include "runner/graphics/Batcher.h"
#include "runner/data/GlyphCache.h"
#include "runner/graphics/TextureTable.h"
#include "runner/support/SaveSandbox.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The 95 printable ASCII characters, ended by 0.
std::vector<uint32_t> Printable()
{
    std::vector<uint32_t> text;
    for (uint32_t c = 32; c < 127; ++c)
        text.push_back(c);
    text.push_back(0);
    return text;
}

CFontKW* AddFont(int32_t first, int32_t last)
{
    File_AllowRead(kFace, false);
    CFontKW* font = Font_Get(Font_Add(kFace, 16, false, false, first, last));
    return font != nullptr && font->GetGlyphCount() > 0 ? font : nullptr;
}

void DrawLines(benchmark::State& state, CFontKW* font)
{
    const std::vector<uint32_t> text = Printable();
    const GlyphCache* cache = font->GetGlyphCache();
    const uint64_t flushesBefore = cache->Flushes();
    for (auto _ : state) {
        font->Draw(0, 0, text.data(), 0xFFFFFF, 1.0f);
        VertexBatch_EndFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size() - 1));
    state.counters["flushes_per_line"] =
        benchmark::Counter(double(cache->Flushes() - flushesBefore) / double(state.iterations()));
    state.counters["cells"] = cache->CellCount();
}

// Every printable character has a cell: lookups and vertices only.
void BM_GlyphsWarmCache(benchmark::State& state)
{
    CFontKW* font = AddFont(32, 126);
    if (font == nullptr) {
        state.SkipWithError("DejaVu Sans is missing (fonts-dejavu-core)");
        return;
    }
    const std::vector<uint32_t> text = Printable();
    font->Draw(0, 0, text.data(), 0xFFFFFF, 1.0f);
    VertexBatch_EndFrame();
    DrawLines(state, font);
    Font_FreeAll();
}
BENCHMARK(BM_GlyphsWarmCache);

// 32 cells for 95 distinct characters in every line: every glyph is
// rendered again, and a line overwrites cells it used itself.
void BM_GlyphsMoreCharactersThanCells(benchmark::State& state)
{
    CFontKW* font = AddFont(32, 63);
    if (font == nullptr) {
        state.SkipWithError("DejaVu Sans is missing (fonts-dejavu-core)");
        return;
    }
    DrawLines(state, font);
    Font_FreeAll();
}
BENCHMARK(BM_GlyphsMoreCharactersThanCells);

// The anchor: FreeType loading and rendering the same 95 glyphs.
void BM_FreeTypeLoadAndRender(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFace, 0, &face) != 0) {
        state.SkipWithError("DejaVu Sans is missing (fonts-dejavu-core)");
        return;
    }
    FT_Set_Char_Size(face, 0, 16 * 64, 96, 96);
    const std::vector<uint32_t> text = Printable();
    for (auto _ : state)
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            FT_Load_Glyph(face, FT_Get_Char_Index(face, text[i]), FT_LOAD_DEFAULT);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size() - 1));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoadAndRender);

// One call measuring a line of 1,000 characters (printable ASCII over and
// over) in the file font.
void BM_MeasureThousandCharacters(benchmark::State& state)
{
    CFontKW* font = AddFont(32, 126);
    if (font == nullptr) {
        state.SkipWithError("DejaVu Sans is missing (fonts-dejavu-core)");
        return;
    }
    std::vector<uint32_t> text;
    for (int i = 0; i < 1000; ++i)
        text.push_back(32 + uint32_t(i % 95));
    text.push_back(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(font->GetTextWidth(text.data()));
    Font_FreeAll();
}
BENCHMARK(BM_MeasureThousandCharacters);

// font_add of the face: every character's metrics are read at once.
void BM_FontAddFromFile(benchmark::State& state)
{
    File_AllowRead(kFace, false);
    for (auto _ : state) {
        const int32_t index = Font_Add(kFace, 16, false, false, 32, 127);
        benchmark::DoNotOptimize(index);
        Font_Delete(index);
    }
    Font_FreeAll();
}
BENCHMARK(BM_FontAddFromFile)->Unit(benchmark::kMillisecond);

}  // namespace
