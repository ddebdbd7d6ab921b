// Array.prototype.sort of 100,000 random whole numbers in a game with script
// objects: without a comparefn (the elements' texts, byte by byte), with a
// byte-code comparefn (a - b, run by the interpreter) and with a built-in
// one (the same in C++, the sort and call machinery alone). Every run
// sorts a fresh copy of the same numbers (made outside the timing); before
// timing, each order is checked against std::sort on the same values.
// Prints the median of BENCH_RUNS runs (default 5) of each case in
// milliseconds; bench/script/array_sort.py prints the same lines for
// Python's sort.

#include <algorithm>
#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
#include "runner/data/WadImage.h"
#include "runner/startup/GameLoad.h"
#include "runner/startup/Startup.h"
#include "runner/script/ArrayMethods.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/TypeConversion.h"
#include "runner/vm/OperatorBuiltins.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

// The CPU time of this thread: other programs on a shared machine do not
// stretch it as they stretch wall time.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr size_t kCount = 100000;

const std::vector<double>& Numbers()
{
    static std::vector<double> numbers = [] {
        std::vector<double> out(kCount);
        std::mt19937_64 rng(20261215);
        std::uniform_int_distribution<int> whole(0, 999999);
        for (double& x : out)
            x = whole(rng);  // whole: a comparefn's answer counts by its integer part
        return out;
    }();
    return numbers;
}

std::vector<uint8_t> g_image;
char g_saveArea[] = "/tmp/array-sort-bench-XXXXXX";

// A game with script objects and one script, the comparefn a - b.
bool LoadGame()
{
    static bool loaded = false;
    if (loaded)
        return true;
    if (mkdtemp(g_saveArea) == nullptr || setenv("XDG_DATA_HOME", g_saveArea, 1) != 0 || !Runner_InitSubsystems())
        return false;
    datafile::DataFileDesc desc;
    desc.header.gameName = "arraysortbench";
    desc.header.infoFlags |= 0x8000;
    // Slots 0 and 1 under names no script can spell ("\x01" apart: a hex
    // escape would swallow the "e" that follows).
    desc.variables.push_back(datafile::VariableDesc{.name = "\x01" "prototype", .scope = -1, .id = 0});
    desc.variables.push_back(datafile::VariableDesc{.name = "\x01" "elements", .scope = -1, .id = 1});
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Script_ascending"});
    desc.scripts.push_back(datafile::ScriptDesc{"ascending", 0});
    datafile::Asm_AssembleAll(desc, {{0, "push.v argument.0\npush.v argument.1\nsub.v.v\nret.v\n", "ascending"}},
                              [](const std::string&) { return -1; });
    g_image = datafile::DataFile_Build(desc);
    ScriptPrepareInputs inputs;
    loaded = Wad_PrescanChunks(g_image.data(), uint32_t(g_image.size())) && LoadGameData() && Script_Prepare(inputs);
    return loaded;
}

void Ascending(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue* args)
{
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = args[0].val - args[1].val;
}

// A new array of the numbers, held by `holder`.
VXObjectBase* FreshArray()
{
    const std::vector<double>& numbers = Numbers();
    std::vector<RValue> values(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        values[i].kind = VALUE_NUMBER;
        values[i].val = numbers[i];
    }
    RValue made;
    JS_ArrayFromValues(&made, int32_t(values.size()), values.data());
    return made.pObject;
}

std::string Text(double x)
{
    char buffer[64];
    JS_NumberToText(x, buffer, sizeof buffer);
    return buffer;
}

// The order the sort must give: by text without a comparefn, else by value.
bool Sorted(VXObjectBase* array, bool byText)
{
    std::vector<double> expected = Numbers();
    if (byText)
        std::sort(expected.begin(), expected.end(), [](double a, double b) { return Text(a) < Text(b); });
    else
        std::sort(expected.begin(), expected.end());
    VXObjectBase* store = JS_ElementStore(array);
    for (uint32_t k = 0; k < expected.size(); ++k) {
        const RValue* slot = JS_ElementSlot(store, k);
        if (slot == nullptr || slot->val != expected[k])
            return byText && slot != nullptr && Text(slot->val) == Text(expected[k]);
    }
    return true;
}

enum class Comparefn { kNone, kByteCode, kBuiltIn };

// The median time of `runs` sorts of fresh arrays, in milliseconds; a
// negative answer when the order is wrong or the comparefn cannot be made.
double TimeSort(Comparefn kind, int runs)
{
    RValue function;
    if (kind == Comparefn::kByteCode && !JS_MakeScriptFunction(&function, 0))
        return -1.0;
    if (kind == Comparefn::kBuiltIn) {
        function.kind = VALUE_OBJECT;
        function.pObject = JS_NewBuiltinFunction(Ascending, 2);
    }
    const int argc = kind == Comparefn::kNone ? 0 : 1;
    RValue result;
    VXObjectBase* check = FreshArray();
    JS_Array_Sort(&result, check, nullptr, argc, &function);
    if (!Sorted(check, kind == Comparefn::kNone))
        return -1.0;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        VXObjectBase* array = FreshArray();
        const auto start = ThreadMilliseconds();
        JS_Array_Sort(&result, array, nullptr, argc, &function);
        const auto stop = ThreadMilliseconds();
        times.push_back((stop - start));
        // The arrays are the collector's (at frame ends, never here): their
        // elements are given back now.
        RValue zero;
        zero.kind = VALUE_NUMBER;
        zero.val = 0.0;
        JS_Array_SetLength(&result, array, nullptr, 1, &zero);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main()
{
    if (!LoadGame()) {
        std::fprintf(stderr, "the game did not load: %s\n", Wad_LoadFailed() ? Wad_LoadError() : "start-up failed");
        return 1;
    }
    const char* runsText = std::getenv("BENCH_RUNS");
    const int runs = runsText != nullptr && std::atoi(runsText) > 0 ? std::atoi(runsText) : 5;
    const struct {
        const char* name;
        Comparefn kind;
    } cases[] = {
        {"array_sort_100k_without_comparefn", Comparefn::kNone},
        {"array_sort_100k_bytecode_comparefn", Comparefn::kByteCode},
        {"array_sort_100k_builtin_comparefn", Comparefn::kBuiltIn},
    };
    for (const auto& c : cases) {
        const double ms = TimeSort(c.kind, runs);
        if (ms < 0.0) {
            std::fprintf(stderr, "%s: the sorted order is wrong\n", c.name);
            return 1;
        }
        std::printf("%s %.3f ms\n", c.name, ms);
    }
    return 0;
}
