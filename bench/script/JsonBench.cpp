// JSON.parse and JSON.stringify of the script runtime, and json_decode and
// json_encode of maps and lists, on the documents that
// bench/script/json_reference.py gives Python's `json`: a ~6 MB object of
// records of a few fields each (objects, arrays, numbers, strings,
// true/false/null) and ~1 MB of arrays and objects nested 500 deep.
// Prints the best of several runs of each, the CPU time of this thread in
// milliseconds.
//
// Before timing, the records are parsed, written and parsed again and the
// two texts compared, so a fast but wrong run cannot pass. Each parse
// starts from a fresh runtime, so its keys are named anew, as a game's
// first parse of a document does.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/object/GarbageCollector.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/JsonObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/support/DSMap.h"
#include "runner/support/Json.h"
#include "tests/common/StandaloneScriptRuntime.h"

namespace {

constexpr size_t kRecordsSize = 6 * 1024 * 1024;
constexpr int kNestedDepth = 500;
constexpr size_t kNestedSize = 1024 * 1024;

// The documents the reference builds too.
std::string Records()
{
    std::string out = "{";
    char record[320];
    for (int i = 0; out.size() < kRecordsSize; ++i) {
        std::snprintf(record, sizeof record,
                      "%s\"item%d\": {\"id\": %d, \"name\": \"text %d \\u00e9\", \"score\": %d.25, "
                      "\"flags\": {\"on\": true, \"off\": false, \"none\": null}, \"tags\": [%d, \"t\", 0.5]}",
                      i == 0 ? "" : ", ", i, i, i, i, i);
        out += record;
    }
    return out + "}";
}

std::string Nested()
{
    std::string one;
    for (int level = 0; level < kNestedDepth; ++level)
        one += level % 2 == 0 ? "{\"n\": " : "[";
    one += "1";
    for (int level = kNestedDepth - 1; level >= 0; --level)
        one += level % 2 == 0 ? "}" : "]";
    const size_t count = std::max<size_t>(1, kNestedSize / (one.size() + 2));
    std::string out = "[";
    for (size_t i = 0; i < count; ++i)
        out += (i == 0 ? "" : ", ") + one;
    return out + "]";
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

double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The best time of `runs` parses of `text`, each in a fresh runtime.
double BestParse(const std::string& text, int runs, bool* failed)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        StandaloneScript_Start();
        const double start = ThreadMilliseconds();
        RValue parsed = ParseText(text);
        best = std::min(best, ThreadMilliseconds() - start);
        *failed = *failed || Value_Kind(&parsed) != VALUE_OBJECT;
        Value_Release(&parsed);
        StandaloneScript_Stop();
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    DummyConsole quiet;
    MainConsole = &quiet;
    DebugConsole = &quiet;
    Error_Suppressed = true;
    const std::string document = Records();
    const std::string nested = Nested();

    StandaloneScript_Start();
    RValue first = ParseText(document);
    const std::string once = StringifyValue(&first);
    RValue second = ParseText(once);
    const std::string twice = StringifyValue(&second);
    Value_Release(&second);
    if (Value_Kind(&first) != VALUE_OBJECT || once != twice || once.size() < document.size() / 2) {
        std::fprintf(stderr, "the document does not survive parse and stringify\n");
        return 1;
    }
    double bestStringify = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double start = ThreadMilliseconds();
        RValue written;
        JS_JSON_Stringify(&written, nullptr, nullptr, 1, &first);
        bestStringify = std::min(bestStringify, ThreadMilliseconds() - start);
        Value_Release(&written);
    }
    Value_Release(&first);
    StandaloneScript_Stop();

    bool failed = false;
    const double bestParse = BestParse(document, runs, &failed);
    if (failed) {
        std::fprintf(stderr, "the document did not parse\n");
        return 1;
    }
    bool nestedRefused = false;
    const double bestNested = BestParse(nested, runs, &nestedRefused);

    // The same documents through json_decode and json_encode: maps and
    // lists (the nested one under a key, as json_decode wraps an array).
    const std::string wrapped = "{\"default\": " + nested + "}";
    double bestDecode = 1e300, bestDecodeNested = 1e300, bestEncode = 1e300;
    size_t encodedSize = 0;
    for (int i = 0; i < runs; ++i) {
        double start = ThreadMilliseconds();
        const int32_t map = Json_ParseToMap(document.c_str(), -1);
        bestDecode = std::min(bestDecode, ThreadMilliseconds() - start);
        start = ThreadMilliseconds();
        char* text = nullptr;
        DsMap_ToJsonString(map, &text);
        bestEncode = std::min(bestEncode, ThreadMilliseconds() - start);
        encodedSize = text != nullptr ? std::string(text).size() : 0;
        MemoryManager_Free(text);
        start = ThreadMilliseconds();
        const int32_t deep = Json_ParseToMap(wrapped.c_str(), -1);
        bestDecodeNested = std::min(bestDecodeNested, ThreadMilliseconds() - start);
        failed = failed || map < 0;
        nestedRefused = nestedRefused || deep < 0;
        DsMap_Destroy(map);
        DsMap_Destroy(deep);
    }
    if (failed) {
        std::fprintf(stderr, "json_decode refused the records\n");
        return 1;
    }
    std::printf("json_parse_records %.3f ms (%zu bytes)\n", bestParse, document.size());
    std::printf("json_stringify_records %.3f ms (%zu bytes)\n", bestStringify, once.size());
    std::printf("json_parse_nested %.3f ms (%zu bytes)%s\n", bestNested, nested.size(),
                nestedRefused ? " (refused)" : "");
    std::printf("json_decode_records %.3f ms\n", bestDecode);
    std::printf("json_encode_records %.3f ms (%zu bytes)\n", bestEncode, encodedSize);
    std::printf("json_decode_nested %.3f ms%s\n", bestDecodeNested, nestedRefused ? " (refused)" : "");
    return 0;
}
