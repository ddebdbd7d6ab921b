// Code the debugger compiles for watches and breakpoint conditions, run on
// a loaded byte-code game: fix-ups name the game's functions, the verifier
// sees every fragment before it runs, and whatever is refused or fails
// answers "Unable to evaluate" (a condition then stops).
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/Error.h"
#include "runner/debugger/BreakpointTable.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/debugger/DebuggerEvaluation.h"
#include "runner/debugger/DebuggerFrames.h"
#include "runner/debugger/DebuggerHandles.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/vm/VMDebug.h"
#include "vm/VmTestSupport.h"

namespace {

// Fragments assembled with the game, so their constant strings are the
// game's; their bytes are sent as the debugger would send them.
const std::vector<std::pair<std::string, std::string>> kFragments = {
    {"seven", "push.i 7\nconv.i.v\nret.v"},
    {"absolute", "push.i -3\nconv.i.v\ncall.i abs 1\nret.v"},  // call at 12
    {"failing", "push.d 1\npush.s \"ab\"\nmul.s.d\nexit.i"},
    {"half", "push.d 0.5\nret.d"},
    {"over_half", "push.d 0.51\nret.d"},
};
constexpr uint32_t kAbsCallAt = 12;

struct Fragment {
    std::vector<uint8_t> code;
    std::vector<std::pair<std::string, uint32_t>> functions;  // name, instruction offset
    uint32_t stringFixups = 0;
};

void WriteFragment(DebugWriter& out, const std::string& name, const Fragment& f)
{
    out.String(name.c_str());
    out.U32(uint32_t(f.code.size()));
    out.Bytes(f.code.data(), f.code.size());
    out.U32(0);  // no variable fix-ups
    out.U32(uint32_t(f.functions.size()));
    for (const auto& [function, offset] : f.functions) {
        out.String(function.c_str());
        out.U32(1);
        out.U32(offset);
    }
    out.U32(f.stringFixups > 0 ? 1 : 0);
    if (f.stringFixups > 0)
        out.String("text");
    out.U32(f.stringFixups);
    for (uint32_t i = 0; i < f.stringFixups; ++i)
        out.U32(4);
}

class EvaluationTest : public vm_test::VmTest {
protected:
    void SetUp() override
    {
        VmTest::SetUp();
        Debug_ClearBreakpoints();
        desc_ = vm_test::ScriptGame(kFragments);
        ASSERT_TRUE(Load(desc_));
        Error_Suppressed = false;
    }
    void TearDown() override
    {
        Debug_DisarmLinkBreakpoints();
        Debug_ClearBreakpoints();
        Debug_FreeEvaluationInstance();
        VmTest::TearDown();
    }

    Fragment Code(const std::string& name) const
    {
        for (size_t i = 0; i < kFragments.size(); ++i)
            if (kFragments[i].first == name)
                return Fragment{desc_.code[i].byteCode, {}, 0};
        ADD_FAILURE() << name;
        return {};
    }

    datafile::DataFileDesc desc_;
};

TEST_F(EvaluationTest, WatchesAnswerTheirValueOrUnableToEvaluate)
{
    Fragment absolute = Code("absolute");
    absolute.functions = {{"abs", kAbsCallAt}};
    Fragment unknownFunction = absolute;
    unknownFunction.functions = {{"no_such_function", kAbsCallAt}};
    Fragment patchOutside = absolute;
    patchOutside.functions = {{"abs", 400}};
    Fragment ownStrings = Code("seven");
    ownStrings.stringFixups = 1;
    Fragment unverifiable = Code("seven");
    unverifiable.code.insert(unverifiable.code.begin(), {0xFF, 0xFF, 0xFF, 0xFF});  // a break word
    struct Case {
        const char* what;
        Fragment fragment;
        double value;  // NaN: "Unable to evaluate"
    };
    const double refused = std::nan("");
    const Case cases[] = {
        {"a plain value", Code("seven"), 7.0},
        {"a built-in call patched to the game's number", absolute, 3.0},
        {"an unknown function", unknownFunction, refused},
        {"a fix-up outside the fragment", patchOutside, refused},
        {"strings of its own", ownStrings, refused},
        {"byte code the verifier refuses", unverifiable, refused},
        {"a run-time error", Code("failing"), refused},
        {"no byte code", Fragment{}, refused},
    };
    DebugWriter request;
    for (uint32_t word : {0xBE11C0DEu, 44u, 0u, 10u, uint32_t(std::size(cases))})
        request.U32(word);
    for (size_t i = 0; i < std::size(cases); ++i) {
        request.U32(uint32_t(100 + i));
        WriteFragment(request, cases[i].what, cases[i].fragment);
    }
    request.PatchU32(8, uint32_t(request.Position()));
    std::vector<uint8_t> reply;
    Debug_ProcessFrame(request.Bytes().data(), uint32_t(request.Bytes().size()), &reply);
    DebugReader r(reply.data(), reply.size());
    uint32_t word = 0;
    r.Skip(12);
    ASSERT_TRUE(r.U32(&word));
    ASSERT_EQ(word, std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        uint32_t id = 0;
        uint32_t kind = 0;
        ASSERT_TRUE(r.U32(&id) && r.U32(&kind)) << cases[i].what;
        EXPECT_EQ(id, 100 + i);
        if (std::isnan(cases[i].value)) {
            std::string text;
            EXPECT_EQ(kind, uint32_t(VALUE_STRING)) << cases[i].what;
            ASSERT_TRUE(r.String(&text)) << cases[i].what;
            EXPECT_EQ(text, "Unable to evaluate") << cases[i].what;
        } else {
            double value = 0;
            EXPECT_EQ(kind, uint32_t(VALUE_NUMBER)) << cases[i].what;
            ASSERT_TRUE(r.F64(&value)) << cases[i].what;
            EXPECT_EQ(value, cases[i].value) << cases[i].what;
        }
    }
    EXPECT_EQ(r.Left(), 0u);
    // The failing fragment was stopped quietly: errors report again after.
    EXPECT_FALSE(Error_Suppressed);
    EXPECT_FALSE(Error_CodeFailed);
}

TEST_F(EvaluationTest, AConditionalBreakpointStopsOnlyWhenItsConditionHolds)
{
    CCode* code = Script_GetByIndex(0)->code;
    auto* word = reinterpret_cast<uint32_t*>(code->byteCode->code);
    Fragment garbage;
    garbage.code = {0xFF, 0xFF, 0xFF, 0xFF};
    struct Case {
        const char* what;
        Fragment condition;
        bool stops;
    };
    const Case cases[] = {
        {"0.5", Code("half"), false},
        {"0.51", Code("over_half"), true},
        {"a run-time error", Code("failing"), true},
        {"a refused fragment", garbage, true},
    };
    for (const Case& c : cases) {
        Debug_ClearBreakpoints();
        DebugWriter condition;
        WriteFragment(condition, c.what, c.condition);
        Debug_AddBreakpoint(word, condition.Bytes());
        EXPECT_EQ(Debug_BreakpointStops(word), c.stops) << c.what;
    }
    Debug_ClearBreakpoints();
    Debug_AddBreakpoint(word, {});
    EXPECT_TRUE(Debug_BreakpointStops(word));
}

}  // namespace
