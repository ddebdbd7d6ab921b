// Global RegExp replace on 1 MB of text through String.prototype.replace,
// as a script calls it; bench/script/regexp_reference.py does the same with
// Python's `re`. Prints the best of several runs in milliseconds.
//
// A global replace replaces the first 100 matches and finds the rest (the
// runtime's documented rule); the search over the whole text is what is
// timed, and the reference runs `re.sub` over the same text.
#include <algorithm>
#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/RegExpObject.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/StringObject.h"
#include "runner/script/TypeConversion.h"
#include "tests/common/StandaloneScriptRuntime.h"

namespace {

// The CPU time of this thread: other programs on a shared machine do not
// stretch it as they stretch wall time.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The same text the reference builds: words cycled to 1 MB.
std::string BenchText()
{
    const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
                                 "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                                 "magna", "aliqua"};
    std::string text;
    for (size_t i = 0; text.size() < (1u << 20); ++i) {
        text += words[i % (sizeof words / sizeof words[0])];
        text += (i % 11 == 10) ? ".\n" : " ";
    }
    text.resize(1u << 20);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    DummyConsole quiet;
    MainConsole = &quiet;
    Error_Suppressed = true;
    StandaloneScript_Start();

    const std::string text = BenchText();
    RValue subject;
    Value_SetString(&subject, text.c_str());
    // The this of the call: a plain object whose text is the subject, so
    // that the timing is the replace's, not the making of a String object's
    // million index names.
    VXObjectBase* self = JS_NewPlainObject();
    self->m_className = "String";
    self->m_prototype = JS_Prototypes.string;
    JS_AddProperty(self, "[[PrimitiveValue]]", &subject, 0);
    RValue pattern;
    Value_SetString(&pattern, "\\b(\\w+)or\\b");
    RValue flags;
    Value_SetString(&flags, "g");
    RValue args[2];
    if (!JS_RegExp_New(&args[0], &pattern, &flags)) {
        std::fprintf(stderr, "the pattern did not compile\n");
        return 1;
    }
    Value_SetString(&args[1], "<$1>");
    double best = 1e300;
    size_t length = 0;
    for (int i = 0; i < runs; ++i) {
        RValue result;
        const auto start = ThreadMilliseconds();
        JS_String_Replace(&result, self, nullptr, 2, args);
        const auto stop = ThreadMilliseconds();
        best = std::min(best, (stop - start));
        length = Value_GetCString(&result) != nullptr ? std::string(Value_GetCString(&result)).size() : 0;
        Value_Release(&result);
    }
    std::printf("regexp_global_replace_1mb %.3f ms (result %zu bytes)\n", best, length);
    return 0;
}
