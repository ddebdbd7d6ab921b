// JSON.parse and JSON.stringify of the script runtime on a 1 MB document
// (objects, numbers, strings, true/false/null; no arrays);
// bench/script/json_reference.py does the same with Python's `json`.
// Prints the best of several runs of each in milliseconds.
//
// Before timing, the document is parsed, written and parsed again and the
// two texts compared, so a fast but wrong run cannot pass. Each parse
// starts from a fresh runtime, so its keys are named anew, as a game's
// first parse of a document does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "runner/script/JsonObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "tests/common/StandaloneScriptRuntime.h"

namespace {

// The document the reference builds too: records of a few fields each
// until the text passes 1 MB.
std::string Document()
{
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

double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    DummyConsole quiet;
    MainConsole = &quiet;
    DebugConsole = &quiet;
    Error_Suppressed = true;
    const std::string document = Document();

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
        const auto start = std::chrono::steady_clock::now();
        RValue written;
        JS_JSON_Stringify(&written, nullptr, nullptr, 1, &first);
        bestStringify = std::min(bestStringify, Milliseconds(start));
        Value_Release(&written);
    }
    Value_Release(&first);
    StandaloneScript_Stop();

    double bestParse = 1e300;
    for (int i = 0; i < runs; ++i) {
        StandaloneScript_Start();
        const auto start = std::chrono::steady_clock::now();
        RValue parsed = ParseText(document);
        bestParse = std::min(bestParse, Milliseconds(start));
        Value_Release(&parsed);
        StandaloneScript_Stop();
    }
    std::printf("json_parse_1mb %.3f ms (%zu bytes)\n", bestParse, document.size());
    std::printf("json_stringify_1mb %.3f ms (%zu bytes)\n", bestStringify, once.size());
    return 0;
}
