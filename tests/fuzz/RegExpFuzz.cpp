// libFuzzer target: RegExp patterns and subjects as scripts hand them in.
// The first byte picks the flags (bits 0-2: g, i, m; bit 3 a malformed
// flag text); the rest is the pattern up to the first zero byte and the
// subject after it. Every pattern compiles or is refused with a
// SyntaxError; exec, test, match, search, replace and split then run on
// the subject. Nothing may crash, read past a text or run away: PCRE's
// limits end a pathological search as no match.
#include <cstdint>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/object/GarbageCollector.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/RegExpObject.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/StringObject.h"
#include "runner/script/TypeConversion.h"
#include "tests/common/StandaloneScriptRuntime.h"

namespace {

DummyConsole g_quiet;

void StartRuntime()
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    OutputConsole = &g_quiet;
    Error_Suppressed = true;
    StandaloneScript_Start();
}

// Calls `name` on `self` with `args`; whatever it answers or throws is
// dropped.
void CallMethod(VXObjectBase* self, const char* name, RValue* args, int argc)
{
    RValue method;
    JS_GetPropertyValue(self, &method, name);
    if (CScriptRef* function = JS_FunctionOf(&method)) {
        RValue result;
        JS_CallFunctionObject(self, &result, function, argc, args);
        Value_Release(&result);
    }
    Value_Release(&method);
    JS_ClearException();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    StartRuntime();
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = rest.find('\0');
    const std::string pattern = rest.substr(0, cut);
    const std::string subject = cut == std::string::npos ? std::string() : rest.substr(cut + 1).c_str();
    std::string flags;
    if ((data[0] & 1) != 0)
        flags += 'g';
    if ((data[0] & 2) != 0)
        flags += 'i';
    if ((data[0] & 4) != 0)
        flags += 'm';
    if ((data[0] & 8) != 0)
        flags += 'g';

    RValue source;
    Value_SetString(&source, pattern.c_str());
    RValue flagText;
    Value_SetString(&flagText, flags.c_str());
    RValue regexp;
    if (JS_RegExp_New(&regexp, &source, &flagText)) {
        RValue text;
        Value_SetString(&text, subject.c_str());
        RValue stringObject;
        F_JS_ToObject(&stringObject, &text);
        CallMethod(regexp.pObject, "exec", &text, 1);
        CallMethod(regexp.pObject, "exec", &text, 1);
        CallMethod(regexp.pObject, "test", &text, 1);
        CallMethod(stringObject.pObject, "match", &regexp, 1);
        CallMethod(stringObject.pObject, "search", &regexp, 1);
        RValue replaceArgs[2];
        replaceArgs[0] = regexp;
        Value_SetString(&replaceArgs[1], "<$1|$&|$`|$'|$12|$$>");
        CallMethod(stringObject.pObject, "replace", replaceArgs, 2);
        CallMethod(stringObject.pObject, "split", &regexp, 1);
        Value_Release(&replaceArgs[0]);
        Value_Release(&replaceArgs[1]);
        Value_Release(&stringObject);
        Value_Release(&text);
    }
    JS_ClearException();
    Value_Release(&regexp);
    Value_Release(&source);
    Value_Release(&flagText);
    StandaloneScript_Stop();
    return 0;
}
