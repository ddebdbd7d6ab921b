// One step of a particle system of 10,000 or 100,000 particles: the update
// (ageing, gravity re-deriving direction and speed, direction and speed
// wiggles, the three-colour blend by age and the alpha stages) and the
// drawing (size and orientation wiggles, six batch vertices a particle,
// handed to a device that only counts its draw calls), alone and together,
// against the 16.7 ms of a frame at 60 steps a second.

#include <benchmark/benchmark.h>

#include <chrono>

#include "runner/core/Random.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/RenderState.h"
#include "runner/particles/Particles.h"
#include "runner/particles/ParticleSystem.h"
#include "runner/particles/ParticleType.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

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

// A system of `count` long-lived particles in three types of one shape,
// each falling under gravity with every wiggle on and blending three
// colours by age.
int32_t MakeSystem(int32_t count)
{
    Particle_ResetTables();
    Random_Seed(1);
    const int32_t system = ParticleSystem_Create(-1, true);
    const uint32_t colours[3][3] = {{0x0000FF, 0x00FFFF, 0xFFFFFF}, {0x00FF00, 0xFF0000, 0x000000},
                                    {0xFF00FF, 0x808080, 0x00FFFF}};
    for (int i = 0; i < 3; ++i) {
        const int32_t type = ParticleType_Create();
        ParticleType_Shape(type, 1);
        ParticleType_Life(type, 10000000, 10000000);
        ParticleType_Speed(type, 1, 3, 0.01f, 0.5f);
        ParticleType_Direction(type, 0, 360, 1, 15);
        ParticleType_Gravity(type, 0.05f, 270);
        ParticleType_Size(type, 0.1f, 0.3f, 0, 0.05f);
        ParticleType_Orientation(type, 0, 360, 2, 10, true);
        ParticleType_Colour3(type, colours[i][0], colours[i][1], colours[i][2]);
        ParticleType_Alpha3(type, 1, 0.8f, 0);
    }
    for (int32_t n = 0; n < count; ++n)
        ParticleSystem_CreateParticles(system, float(n % 800), float(n % 600), n % 3, 1);
    return system;
}

// Milliseconds per step and the share of a 60 Hz frame they take.
void Report(benchmark::State& state, const CountingDevice* device, uint64_t steps, double seconds)
{
    const double ms = seconds * 1000.0 / double(steps);
    state.counters["ms_per_step"] = ms;
    state.counters["budget_share"] = ms / kFrameBudgetMs;
    if (device != nullptr)
        state.counters["draw_calls_per_step"] = double(device->draws) / double(steps);
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Update(benchmark::State& state)
{
    const int32_t system = MakeSystem(int32_t(state.range(0)));
    uint64_t steps = 0;
    const double start = Now();
    for (auto _ : state) {
        ParticleSystem_Update(system);
        ++steps;
    }
    Report(state, nullptr, steps, Now() - start);
    Particle_ResetTables();
}
BENCHMARK(Update)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// `update` also advances the system before each draw.
void Steps(benchmark::State& state, bool update)
{
    const int32_t system = MakeSystem(int32_t(state.range(0)));
    CountingDevice device;
    Graphics_SetDevice(&device);
    RenderState_Init();
    RenderState_Apply();
    uint64_t steps = 0;
    const double start = Now();
    for (auto _ : state) {
        if (update)
            ParticleSystem_Update(system);
        ParticleSystem_Draw(system);
        VertexBatchFlush();
        VertexBatch_EndFrame();
        ++steps;
    }
    Report(state, &device, steps, Now() - start);
    VertexBatch_Release();
    Graphics_SetDevice(nullptr);
    Particle_ResetTables();
}

void Draw(benchmark::State& state) { Steps(state, false); }
BENCHMARK(Draw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void UpdateAndDraw(benchmark::State& state) { Steps(state, true); }
BENCHMARK(UpdateAndDraw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
