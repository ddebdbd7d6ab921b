// libFuzzer target: JSON.parse of the script runtime on any text, then
// JSON.stringify of what it made and JSON.parse of that text again. Bad
// text may only throw one of the two SyntaxErrors; what parses must write
// out as text that parses again. Nothing may crash, leak or recurse without
// bound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/object/GarbageCollector.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/JsonObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "tests/common/StandaloneScriptRuntime.h"

namespace {

DummyConsole g_quiet;

bool Install()
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    OutputConsole = &g_quiet;
    Error_Suppressed = true;
    return true;
}

bool Threw() { return Value_Kind(&JS_Exception.pending) != VALUE_UNSET && Value_Kind(&JS_Exception.pending) != VALUE_UNDEFINED; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = Install();
    (void)installed;
    StandaloneScript_Start();
    RValue text;
    Value_SetString(&text, std::string(reinterpret_cast<const char*>(data), size).c_str());
    RValue parsed;
    JS_ClearException();
    JS_JSON_Parse(&parsed, nullptr, nullptr, 1, &text);
    if (!Threw()) {
        RValue written;
        JS_JSON_Stringify(&written, nullptr, nullptr, 1, &parsed);
        if (Threw() || Value_Kind(&written) != VALUE_STRING)
            std::abort();  // a parsed tree holds no cycle and nests within bounds
        RValue again;
        JS_JSON_Parse(&again, nullptr, nullptr, 1, &written);
        if (Threw())
            std::abort();  // what stringify writes parses
        Value_Release(&again);
        Value_Release(&written);
    }
    JS_ClearException();
    Value_Release(&parsed);
    Value_Release(&text);
    StandaloneScript_Stop();
    return 0;
}
