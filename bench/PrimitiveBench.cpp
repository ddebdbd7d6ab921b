// The 2-D shapes' CPU side: 10,000 filled circles (precision 24) or
// rectangles a frame turned into batch vertices and handed to a device
// that only counts its draw calls, so the figure is the engine's own cost
// per frame and the draw calls it makes. The whole-program comparison with
// LOVE is bench/shapes/run.py.

#include <benchmark/benchmark.h>

#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Primitive.h"
#include "runner/graphics/RenderState.h"

namespace {

// The device seam with nothing behind it but a count.
struct CountingDevice : IGraphicsDevice {
    void StateManager_SetRenderState(int, uint32_t) override {}
    void StateManager_SetSamplerState(int, int, uint32_t) override {}
    void StateManager_SetDefaults() override {}
    void StateManager_MatricesChanged() override {}
    void DrawBatch(int, const void*, uint32_t, int32_t, uint32_t, GraphicsTexture*) override { ++draws; }
    void SetViewport(int, int, int, int) override {}
    void Clear(uint32_t, float, int, int) override {}
    int FrameMaxWidth() const override { return 8192; }
    int FrameMaxHeight() const override { return 8192; }
    bool InterpolationDefault() const override { return false; }
    uint64_t draws = 0;
};

template <typename Draw>
void Frames(benchmark::State& state, Draw draw)
{
    CountingDevice device;
    Graphics_SetDevice(&device);
    RenderState_Init();
    RenderState_Apply();
    Draw_ResetCirclePrecision();
    Draw_SetColour(0x0000FF);
    uint64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            draw(float((i * 37) % 788 + 6), float((i * 53) % 588 + 6));
        VertexBatchFlush();
        VertexBatch_EndFrame();
        ++frames;
    }
    state.counters["draw_calls_per_frame"] = double(device.draws) / double(frames);
    VertexBatch_Release();
    Graphics_SetDevice(nullptr);
}

void FilledCircles(benchmark::State& state)
{
    Frames(state, [](float x, float y) { Draw_Circle(x, y, 6, false); });
}
BENCHMARK(FilledCircles)->Unit(benchmark::kMillisecond);

void FilledRectangles(benchmark::State& state)
{
    Frames(state, [](float x, float y) { Draw_Rectangle(x, y, x + 9, y + 7, false); });
}
BENCHMARK(FilledRectangles)->Unit(benchmark::kMillisecond);

}  // namespace
