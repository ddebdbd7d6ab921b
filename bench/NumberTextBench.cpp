// Number text of the script runtime: JS_FormatNumber (shortest round-trip
// digits in the script shapes) against std::to_chars on the same 1e6
// random doubles. Before timing, every text is checked to read back as its
// double, so a fast but wrong formatter cannot pass.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "runner/script/NumberText.h"

namespace {

constexpr size_t kCount = 1000000;

// Doubles spread over every exponent (finite, non-zero), from fixed seeds.
const std::vector<double>& Numbers()
{
    static std::vector<double> numbers = [] {
        std::vector<double> out;
        out.reserve(kCount);
        std::mt19937_64 rng(20261215);
        while (out.size() < kCount) {
            uint64_t bits = rng();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            if (std::isfinite(value) && value != 0.0)
                out.push_back(value);
        }
        return out;
    }();
    return numbers;
}

bool FormatsRoundTrip()
{
    char buffer[256];
    for (double value : Numbers()) {
        if (JS_FormatNumber(buffer, value, 0, sizeof buffer) == nullptr || std::strtod(buffer, nullptr) != value)
            return false;
    }
    return true;
}

void BM_JS_FormatNumber(benchmark::State& state)
{
    if (!FormatsRoundTrip()) {
        state.SkipWithError("a formatted number does not read back as itself");
        return;
    }
    char buffer[256];
    for (auto _ : state) {
        for (double value : Numbers())
            benchmark::DoNotOptimize(JS_FormatNumber(buffer, value, 0, sizeof buffer));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
BENCHMARK(BM_JS_FormatNumber)->Unit(benchmark::kMillisecond);

void BM_ToChars(benchmark::State& state)
{
    char buffer[256];
    for (auto _ : state) {
        for (double value : Numbers())
            benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
BENCHMARK(BM_ToChars)->Unit(benchmark::kMillisecond);

}  // namespace
