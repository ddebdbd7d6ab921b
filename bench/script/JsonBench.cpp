// JSON.parse and JSON.stringify of the script runtime on a 1 MB document
// (objects, numbers, strings, true/false/null; no arrays), against the
// figures bench/script/json_reference.py takes of Python's json on the
// same text. Before timing, the document is parsed, written and parsed
// again and the two texts compared, so a fast but wrong run cannot pass.
// Each parse starts from a fresh runtime, so its names are interned anew,
// as a game's first parse of a document does.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/core/GarbageCollector.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/JsonObject.h"
#include "runner/script/ScriptPrototypes.h"

namespace {

// The document json_reference.py builds too: records of a few fields each
// until the text passes 1 MB.
const std::string& Document()
{
    static const std::string text = [] {
        std::string out = "{";
        char record[256];
        for (int i = 0; out.size() < 1024 * 1024; ++i) {
            std::snprintf(record, sizeof record,
                          "%s\"item%d\": {\"id\": %d, \"name\": \"text %d \\u00e9\", \"score\": %d.25, "
                          "\"flags\": {\"on\": true, \"off\": false, \"none\": null}}",
                          i == 0 ? "" : ", ", i, i, i, i);
            out += record;
        }
        return out + "}";
    }();
    return text;
}

void StartRuntime()
{
    Variable_ResetNames();
    Variable_ConfigureNames(true, true);
    Variable_InitTables(0, 2, 0);
    Variable_DefineName("\x01proto", VARSCOPE_INSTANCE, 0);
    Variable_DefineName("\x01store", VARSCOPE_INSTANCE, 1);
    JS_BuildStandardObjects();
}

void StopRuntime()
{
    ScriptRuntime_ForgetObjects();
    GC_FreeAll();
    VXObjectBase_DrainPool();
    GC_Reset();
    GCContext_Clear();
    ObjectSlotTable_Clear();
    Variable_ResetNames();
}

bool Quiet()
{
    static DummyConsole quiet;
    MainConsole = &quiet;
    DebugConsole = &quiet;
    Error_Suppressed = true;
    return true;
}

RValue ParseText(const std::string& text)
{
    RValue argument;
    Value_SetString(&argument, text.c_str());
    RValue parsed;
    JS_JSON_Parse(&parsed, nullptr, nullptr, 1, &argument);
    Value_Release(&argument);
    return parsed;
}

std::string StringifyValue(RValue* value)
{
    RValue written;
    JS_JSON_Stringify(&written, nullptr, nullptr, 1, value);
    std::string text = Value_GetCString(&written) != nullptr ? Value_GetCString(&written) : "";
    Value_Release(&written);
    return text;
}

// Parse, write, parse, write: both texts the same and about as long.
bool RoundTrips()
{
    StartRuntime();
    RValue first = ParseText(Document());
    const std::string once = StringifyValue(&first);
    RValue second = ParseText(once);
    const std::string twice = StringifyValue(&second);
    const bool ok = Value_Kind(&first) == VALUE_OBJECT && once == twice && once.size() > Document().size() / 2;
    Value_Release(&first);
    Value_Release(&second);
    StopRuntime();
    return ok;
}

void BM_JsonParse1MB(benchmark::State& state)
{
    static bool quiet = Quiet();
    (void)quiet;
    if (!RoundTrips()) {
        state.SkipWithError("the document does not survive parse and stringify");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        StartRuntime();
        state.ResumeTiming();
        RValue parsed = ParseText(Document());
        benchmark::DoNotOptimize(parsed.pObject);
        state.PauseTiming();
        Value_Release(&parsed);
        StopRuntime();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}
BENCHMARK(BM_JsonParse1MB)->Unit(benchmark::kMillisecond);

void BM_JsonStringify1MB(benchmark::State& state)
{
    static bool quiet = Quiet();
    (void)quiet;
    if (!RoundTrips()) {
        state.SkipWithError("the document does not survive parse and stringify");
        return;
    }
    StartRuntime();
    RValue parsed = ParseText(Document());
    for (auto _ : state) {
        RValue written;
        JS_JSON_Stringify(&written, nullptr, nullptr, 1, &parsed);
        benchmark::DoNotOptimize(written.pString);
        Value_Release(&written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
    Value_Release(&parsed);
    StopRuntime();
}
BENCHMARK(BM_JsonStringify1MB)->Unit(benchmark::kMillisecond);

}  // namespace
