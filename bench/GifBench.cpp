// GIF capture of 60 frames at 569 x 320 from a surface on the headless GL
// device (a colour gradient over the whole surface), through the
// built-ins: gif_open, 60 x gif_add_surface, gif_save_buffer. Once with a
// palette trained per frame (the default) and once on the fixed palette
// (quality 0). Times are for the whole capture; the GIF's size is shown.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/functions/DebugBuiltins.h"
#include "runner/functions/GifBuiltins.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Transform.h"
#include "runner/support/BufferManager.h"

namespace {

// One size serves the window, the device, the surface and the GIF.
constexpr int kWidth = 569, kHeight = 320, kFrames = 60;

struct Screen {
    SDL_Window* window = nullptr;
    bool Open()
    {
        // An overwrite flag of 0 keeps any SDL_VIDEODRIVER that is already set.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0)
            return false;
        window = SDL_CreateWindow("gif", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return window != nullptr && Graphics_Init(window, kWidth, kHeight, 0);
    }
    // Gifs, buffers and surfaces are freed before the graphics shut down. Being a destructor, it
    // also runs on Capture's early returns.
    ~Screen()
    {
        Gif_FreeAll();
        Buffer_FreeAll();
        Surface_FreeAll();
        Graphics_Shutdown();
        if (window != nullptr)
            SDL_DestroyWindow(window);
    }
};

// 12 bytes of position plus 4 of colour make 16, the stride passed to VertexBatchReserve.
struct Vertex {
    float x, y, z;
    uint32_t colour;  // ABGR
};

// A surface whose corners are red, green, blue and white, blended between.
int32_t GradientSurface()
{
    const int32_t id = Surface_Create(kWidth, kHeight, -1);
    if (id < 0 || !Surface_SetTarget(id))
        return -1;
    const float w = kWidth, h = kHeight;
    // Two triangles cover the surface. In ABGR, 0xFF0000FF is red at (0,0), 0xFF00FF00 is green at
    // (w,0), 0xFFFF0000 is blue at (0,h) and white is at (w,h).
    const Vertex quad[6] = {{0, 0, 0, 0xFF0000FFu}, {w, 0, 0, 0xFF00FF00u}, {0, h, 0, 0xFFFF0000u},
                            {w, 0, 0, 0xFF00FF00u}, {w, h, 0, 0xFFFFFFFFu}, {0, h, 0, 0xFFFF0000u}};
    // If no space is reserved, nothing is drawn, but the surface id is still returned.
    if (void* out = VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 6))
        std::memcpy(out, quad, sizeof quad);
    Surface_ResetTarget();
    return id;
}

RValue Number(double x)
{
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return v;
}

// Looks the built-in up on every call and calls it with no self or other. Any result that is not a
// number becomes -1.
double Call(const char* name, std::vector<RValue> args)
{
    int32_t index = -1;
    Function_Find(name, &index);
    RValue result;
    result.kind = VALUE_UNDEFINED;
    Function_Table[index].function(result, nullptr, nullptr, int(args.size()), args.data());
    return Value_Kind(&result) == VALUE_NUMBER ? result.val : -1;
}

void Capture(benchmark::State& state, bool quantise)
{
    Screen screen;
    if (!screen.Open()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    Function_ClearTable();
    Function_Misc_Register();
    Start_Frame();
    const int32_t surface = GradientSurface();
    if (surface < 0) {
        state.SkipWithError("no surface");
        return;
    }
    double bytes = 0;
    for (auto _ : state) {
        const double gif = Call("gif_open", {Number(kWidth), Number(kHeight)});
        for (int frame = 0; frame < kFrames; ++frame) {
            // The quantised run uses the three-argument default; the fixed run adds three zeros,
            // which select the fixed palette.
            if (quantise)
                Call("gif_add_surface", {Number(gif), Number(surface), Number(3)});
            else
                Call("gif_add_surface", {Number(gif), Number(surface), Number(3), Number(0), Number(0), Number(0)});
        }
        // The saved buffer is measured and then freed on every iteration, so gif_bytes reports the
        // last capture.
        const int32_t buffer = int32_t(Call("gif_save_buffer", {Number(gif)}));
        uint32_t size = 0;
        Buffer_Bytes(buffer, &size);
        bytes = size;
        Buffer_Free(buffer);
    }
    // The rate is iterations x 60 frames over the measured time; UseRealTime makes that wall time.
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
    state.counters["gif_bytes"] = bytes;
    Function_ClearTable();
}

void BM_GifCapture60QuantisedPalettes(benchmark::State& state) { Capture(state, true); }
void BM_GifCapture60FixedPalette(benchmark::State& state) { Capture(state, false); }

BENCHMARK(BM_GifCapture60QuantisedPalettes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifCapture60FixedPalette)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
