// Vertex buffers against the 16.7 ms frame budget: 10,000 triangles
// (30,000 vertices of position and colour) a frame, either written through
// the built-ins as a script writes them (begin, a position and a colour per
// vertex, end) and submitted, or built once and frozen and then only
// submitted. Run on a device that only counts draw calls (the engine's own
// cost) and on the headless GL device with the frame finished on the GPU
// (what a frame costs in all, software rasteriser included).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/functions/VertexBufferBuiltins.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuffer.h"
#include "runner/graphics/VertexFormat.h"

#include <vector>

namespace {

constexpr int kTriangles = 10000;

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

RValue Real(double x)
{
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return v;
}

BuiltinFunctionPtr Builtin(const char* name)
{
    int32_t index = -1;
    BuiltinFunctionPtr function = nullptr;
    if (Function_Find(name, &index))
        Function_GetEntry(index, nullptr, &function, nullptr);
    return function;
}

// The built-ins a script's frame calls, looked up once as the interpreter
// binds them.
struct Script {
    Script()
    {
        Function_ClearTable();
        VertexBuffer_RegisterBuiltins();
        begin = Builtin("vertex_begin");
        end = Builtin("vertex_end");
        position = Builtin("vertex_position");
        colour = Builtin("vertex_colour");
        submit = Builtin("vertex_submit");
        VertexFormat_Begin();
        VertexFormat_Add(VertexType_Float2, VertexUsage_Position);
        VertexFormat_Add(VertexType_Colour, VertexUsage_Colour);
        format = VertexFormat_End();
        buffer = VertexBuffer_Create(VertexBuffer_DefaultBytes);
    }
    ~Script()
    {
        VertexBuffer_DeleteAll();
        VertexFormat_Delete(format);
        Function_ClearTable();
    }
    void Call(BuiltinFunctionPtr f, std::vector<RValue>& args)
    {
        RValue result = Real(0);
        f(result, nullptr, nullptr, int(args.size()), args.data());
    }
    // Small triangles spread over an 800 x 600 room.
    void Fill()
    {
        std::vector<RValue> two{Real(buffer), Real(format)}, one{Real(buffer)};
        Call(begin, two);
        std::vector<RValue> at{Real(buffer), Real(0), Real(0)}, tint{Real(buffer), Real(0x00FF00), Real(1)};
        for (int i = 0; i < kTriangles; ++i) {
            const double x = (i * 37) % 790, y = (i * 53) % 590;
            const double corners[3][2] = {{x, y}, {x + 8, y}, {x, y + 8}};
            for (const auto& c : corners) {
                at[1].val = c[0];
                at[2].val = c[1];
                Call(position, at);
                Call(colour, tint);
            }
        }
        Call(end, one);
    }
    void Submit()
    {
        std::vector<RValue> args{Real(buffer), Real(Primitive_TriangleList), Real(-1)};
        Call(submit, args);
    }
    BuiltinFunctionPtr begin, end, position, colour, submit;
    int32_t format = -1, buffer = -1;
};

void CountingFrames(benchmark::State& state, bool fill)
{
    CountingDevice device;
    Graphics_SetDevice(&device);
    RenderState_Init();
    RenderState_Apply();
    {
        Script script;
        script.Fill();
        uint64_t frames = 0;
        for (auto _ : state) {
            if (fill)
                script.Fill();
            script.Submit();
            VertexBatchFlush();
            VertexBatch_EndFrame();
            ++frames;
        }
        state.counters["draw_calls_per_frame"] = double(device.draws) / double(frames);
    }
    VertexBatch_Release();
    Graphics_SetDevice(nullptr);
}

void FillAndSubmit_EngineOnly(benchmark::State& state) { CountingFrames(state, true); }
BENCHMARK(FillAndSubmit_EngineOnly)->Unit(benchmark::kMillisecond);

void SubmitClosed_EngineOnly(benchmark::State& state) { CountingFrames(state, false); }
BENCHMARK(SubmitClosed_EngineOnly)->Unit(benchmark::kMillisecond);

// Frames on the headless GL device: fill and submit, or submit a buffer
// frozen once; each frame is cleared and ends with the GPU done.
void GLFrames(benchmark::State& state, bool frozen)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("vb", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr || !Graphics_Init(window, 800, 600, 0)) {
        state.SkipWithError("no GL device");
        return;
    }
    Graphics_SetViewport(0, 0, 800, 600);
    Graphics_SetView(0, 0, 800, 600, 0);
    {
        Script script;
        script.Fill();
        if (frozen)
            VertexBuffer_Freeze(*VertexBuffer_Get(script.buffer));
        // One scene for the whole run: ending a frame would wait for the
        // next vertical blank, which is not what is measured here.
        Start_Frame();
        for (auto _ : state) {
            Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour);
            if (!frozen)
                script.Fill();
            script.Submit();
            VertexBatchFlush();
            VertexBatch_EndFrame();
            glFinish();
        }
        End_Frame(false);
    }
    Graphics_Shutdown();
    SDL_DestroyWindow(window);
}

void FillAndSubmit_GL(benchmark::State& state) { GLFrames(state, false); }
BENCHMARK(FillAndSubmit_GL)->Unit(benchmark::kMillisecond);

void FrozenSubmit_GL(benchmark::State& state) { GLFrames(state, true); }
BENCHMARK(FrozenSubmit_GL)->Unit(benchmark::kMillisecond);

}  // namespace
