// Whole frames of text on the headless GL device: a 2,000-character
// paragraph wrapped to 780 pixels, drawn with draw_text_ext's routine every
// frame into an 800 x 600 frame that is then presented, in DejaVu Sans at
// 12 points (16 pixels) from its font file and in the builtin font. Draw
// calls per frame are counted through the batcher. bench/text/run.py runs
// it beside LOVE drawing the same paragraph.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <string>

#include "runner/data/Font.h"
#include "runner/data/FontTable.h"
#include "runner/data/GameHeader.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawState.h"
#include "runner/data/Text.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/gl/GLDevice.h"
#include "runner/support/SaveSandbox.h"

namespace {

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kWidth = 800, kHeight = 600;

// The sentence repeated and cut to 2,000 characters (bench/text/main.lua
// makes the same).
std::string Paragraph()
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog. ";
    std::string text;
    while (text.size() < 2000)
        text += sentence;
    text.resize(2000);
    return text;
}

struct Screen {
    SDL_Window* window = nullptr;
    bool Open()
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0)
            return false;
        window = SDL_CreateWindow("text", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return window != nullptr && Graphics_Init(window, kWidth, kHeight, 0);
    }
    ~Screen()
    {
        Text_Free();
        Font_FreeAll();
        Graphics_Shutdown();
        if (window != nullptr)
            SDL_DestroyWindow(window);
    }
};

void DrawFrames(benchmark::State& state, bool fromFile)
{
    Screen screen;
    if (!screen.Open()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    GameHeader.newObjectModel = true;
    int32_t font = -1;
    if (fromFile) {
        File_AllowRead(kFace, false);
        font = Font_Add(kFace, 12, false, false, 32, 127);
    }
    Text_SetFont(font);
    Draw_SetColour(0xFFFFFF);
    // Uncapped, as LOVE with vsync off: present without waiting for a blank.
    DisplayFrameTiming timing;
    timing.vblanksPerFrame = 0;
    Display_SetFrameTiming(timing);
    const std::string text = Paragraph();
    uint64_t batches = 0;
    for (auto _ : state) {
        Start_Frame();
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetView(0, 0, kWidth, kHeight, 0);
        Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour);
        Text_Draw(10, 10, text.c_str(), -1, 780);
        VertexBatchFlush();
        batches += g_VertexBatch.frameBatches;
        End_Frame(true);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls_per_frame"] = double(batches) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["lines"] = Text_GetHeight(text.c_str(), -1, 780) / std::max(Text_GetHeight("M", -1, -1), 1);
}

void BM_WrappedParagraphFontFile(benchmark::State& state) { DrawFrames(state, true); }
void BM_WrappedParagraphBuiltinFont(benchmark::State& state) { DrawFrames(state, false); }

BENCHMARK(BM_WrappedParagraphFontFile)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrappedParagraphBuiltinFont)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
