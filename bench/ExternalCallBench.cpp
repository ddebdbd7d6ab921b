// One native call through the external-call path (script values in, libffi
// call, script value out) against a direct C call of the same function
// through its address, for 0 arguments, 4 mixed arguments and 16 numbers.
// The functions are the probe library's, built beside this program.

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "runner/core/Value.h"
#include "runner/net/ExternalLibrary.h"
#include "runner/core/ProgramPaths.h"

namespace {

constexpr const char* kProbe = "libextension_probe.so";

RValue Number(double x)
{
    RValue v;
    v.kind = VALUE_NUMBER;
    v.flags = 0;
    v.val = x;
    return v;
}

RValue Text(const char* text)
{
    RValue v;
    v.kind = VALUE_UNDEFINED;
    Value_SetString(&v, text);
    return v;
}

// The probe's own address of `name`, loaded the way the engine finds it.
void* Direct(const char* name)
{
    static void* module = nullptr;
    if (module == nullptr) {
        const std::string& program = GetExecutablePath();
        module = dlopen((program.substr(0, program.find_last_of('/') + 1) + kProbe).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return module != nullptr ? dlsym(module, name) : nullptr;
}

void Through(benchmark::State& state, const char* name, const std::vector<int32_t>& kinds, std::vector<RValue> args)
{
    const int32_t index = DLL_Define(kProbe, name, 0, int32_t(kinds.size()), kinds.data(), 0);
    if (index < 0) {
        state.SkipWithError("the probe library did not load");
        return;
    }
    RValue result;
    for (auto _ : state) {
        DLL_Call(index, int32_t(args.size()), args.data(), &result);
        benchmark::DoNotOptimize(result.val);
    }
    for (RValue& v : args)
        Value_Release(&v);
}

void BM_External0(benchmark::State& state)
{
    Through(state, "shape_1", {}, {});
}

void BM_Direct0(benchmark::State& state)
{
    auto function = reinterpret_cast<double (*)()>(Direct("shape_1"));
    for (auto _ : state)
        benchmark::DoNotOptimize(function());
}

// (number, text, number, text) answering a number.
void BM_External4Mixed(benchmark::State& state)
{
    Through(state, "shape_21211", {0, 1, 0, 1}, {Number(1.5), Text("ab"), Number(2.5), Text("cd")});
}

void BM_Direct4Mixed(benchmark::State& state)
{
    auto function = reinterpret_cast<double (*)(double, const char*, double, const char*)>(Direct("shape_21211"));
    double a = 1.5, c = 2.5;
    const char* b = "ab";
    const char* d = "cd";
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(function(a, b, c, d));
    }
}

void BM_External16Reals(benchmark::State& state)
{
    std::vector<RValue> args;
    for (int i = 0; i < 16; ++i)
        args.push_back(Number(i * 0.25));
    Through(state, "reals16_1", std::vector<int32_t>(16, 0), std::move(args));
}

void BM_Direct16Reals(benchmark::State& state)
{
    using Reals16 = double (*)(double, double, double, double, double, double, double, double, double, double, double,
                               double, double, double, double, double);
    auto function = reinterpret_cast<Reals16>(Direct("reals16_1"));
    double x = 0.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(function(0, x, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75));
    }
}

BENCHMARK(BM_External0);
BENCHMARK(BM_Direct0);
BENCHMARK(BM_External4Mixed);
BENCHMARK(BM_Direct4Mixed);
BENCHMARK(BM_External16Reals);
BENCHMARK(BM_Direct16Reals);

}  // namespace
